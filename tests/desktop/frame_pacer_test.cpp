// The window's frame pacing on a made-up clock: frames start on a grid of the frame interval,
// each reached with one sleep, never a spin.

#include "hosts/desktop/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kInterval = 1.0 / 60;

struct FakeClock {
    double now = 100;
    std::vector<double> sleeps;
    host::FramePacer pacer{[this] { return now; }, [this](double s) { sleeps.push_back(s), now += s; }};
};

TEST(FramePacer, FramesStartOnTheGridWithOneSleepEachAndNoSpin) {
    struct Case {
        const char* name;
        double work;  // seconds each frame takes before the wait
        size_t sleepsPerFrame;
    };
    const Case cases[] = {
        {"a still screen: nothing drawn, nothing presented", 0.0001, 1},
        {"a frame drawn in a few milliseconds", 0.004, 1},
        {"a swap that waits for the display until the frame is due", kInterval - 0.0005, 0},
        {"a frame too slow for the grid", 0.03, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.pacer.waitForNextFrame(kInterval);  // the first frame sets the grid
        const double start = clock.now;
        for (int frame = 1; frame <= 120; ++frame) {
            clock.now += c.work;
            const size_t before = clock.sleeps.size();
            clock.pacer.waitForNextFrame(kInterval);
            ASSERT_EQ(clock.sleeps.size() - before, c.sleepsPerFrame) << "frame " << frame;
            for (size_t i = before; i < clock.sleeps.size(); ++i) EXPECT_GT(clock.sleeps[i], 0);
            if (c.sleepsPerFrame) {
                EXPECT_NEAR(clock.now, start + frame * kInterval, 1e-9) << "on the grid";
            }
        }
    }
}

TEST(FramePacer, AfterARestartTheGridStartsAgainFromTheNextFrame) {
    FakeClock clock;
    clock.pacer.waitForNextFrame(kInterval);
    clock.now += 0.001;
    clock.pacer.waitForNextFrame(kInterval);
    clock.pacer.restart();
    clock.now += 5;  // the window was away
    const size_t sleeps = clock.sleeps.size();
    clock.pacer.waitForNextFrame(kInterval);
    EXPECT_EQ(clock.sleeps.size(), sleeps) << "no sleep to catch up with the old grid";
    const double start = clock.now;
    clock.now += 0.002;
    clock.pacer.waitForNextFrame(kInterval);
    EXPECT_NEAR(clock.now, start + kInterval, 1e-9);
}

}  // namespace
