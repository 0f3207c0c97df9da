// The window's frame pacing on a made-up clock: frames start on a grid of the frame interval,
// each reached with one sleep, never a spin.

#include "hosts/desktop/frame_pacer.h"

#include <gtest/gtest.h>

#include <optional>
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

// A frame with nothing new to show is waited through to the one after it, in one wait that
// input ends; the grid is the same as if each frame had had its own wait.
TEST(FramePacer, AFramePassedOverTakesOneWaitThatInputCutsShort) {
    struct Case {
        const char* name;
        double work;                  // seconds the frame took before the wait
        std::optional<double> input;  // when input comes, after the wait begins
        bool passedOver;
        double wokenAt;               // since the frame began, on the grid
        size_t inputWaits;
    };
    const Case cases[] = {
        {"no input: woken at the frame after the next", 0.004, std::nullopt, true, 2 * kInterval, 1},
        {"input before the next frame: woken at it", 0.004, 0.005, false, kInterval, 1},
        {"input after the next frame's time: woken by it, the grid starts there", 0.004, 0.015, false, 0.019, 1},
        {"the next frame is due already: no wait for input", kInterval - 0.0002, std::nullopt, false, kInterval - 0.0002, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.pacer.waitForNextFrame(kInterval);
        clock.now += 0.001;
        clock.pacer.waitForNextFrame(kInterval);  // on the grid
        const double frame = clock.now;
        clock.now += c.work;
        size_t waits = 0;
        const bool passed = clock.pacer.waitPastNextFrame(kInterval, [&](double seconds) {
            ++waits;
            EXPECT_NEAR(clock.now + seconds, frame + 2 * kInterval, 1e-9) << "waits up to the frame after the next";
            if (c.input && *c.input < seconds) {
                clock.now += *c.input;
                return true;
            }
            clock.now += seconds;
            return false;
        });
        EXPECT_EQ(passed, c.passedOver);
        EXPECT_EQ(waits, c.inputWaits);
        EXPECT_NEAR(clock.now, frame + c.wokenAt, 1e-9);
        // The next frame follows one interval on, on the same grid.
        const double woken = clock.now;
        clock.now += 0.002;
        clock.pacer.waitForNextFrame(kInterval);
        EXPECT_NEAR(clock.now, woken + kInterval, 1e-9);
    }
}

}  // namespace
