/*
 * Checks how measured time becomes the step the game advances by, using made-up times so that no
 * test waits for a real clock. FrameClock measures between the time points handed to tick and
 * holds the result to the same upper limit as clampFrameTime. frameStep then decides whether a
 * measured time counts as the display's interval or stands as it is.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "hosts/common/frame_step.h"

namespace {

using namespace std::chrono_literals;
using host::FrameClock;

// Results are compared exactly, because each is either the input itself or one of the two limits.
TEST(FrameTime, IsClampedToWhatTheGameCanStepBy) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {1.0 / 60, 1.0 / 60},
        {0.05, 0.05},
        {host::kMaxFrameTime, host::kMaxFrameTime},
        {2.5, host::kMaxFrameTime},
        {0, 0},
        {-0.02, 0},
        {std::nan(""), 0},
        {INFINITY, host::kMaxFrameTime},
    };
    for (const Case& c : cases) EXPECT_EQ(host::clampFrameTime(c.in), c.out) << "in " << c.in;
}

TEST(FrameClock, MeasuresBetweenTicksAndStartsAgainAfterReset) {
    FrameClock clock(1.0 / 60);
    const FrameClock::TimePoint t0{};
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 5s), 1.0 / 60) << "the first frame has nothing to measure against";
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 5s + 20ms), 0.02);
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 5s + 20ms), 0.0);
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 9s), host::kMaxFrameTime) << "a stall is clamped";
    clock.reset();  // e.g. back from the background
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 60s), 1.0 / 60) << "time away is not game time";
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 60s + 10ms), 0.01);
}

// At 60 Hz the interval is about 0.0167 s: 0.0160 and 0.0175 are less than 1 ms off and become the
// interval, while 1/48, about 0.0208, is 4 ms off and is kept.
TEST(FrameStep, SteadyNearTheIntervalAndMeasuredFarFromIt) {
    struct Case {
        double measured, expected;
    };
    constexpr double k = 1.0 / 60;
    const Case cases[] = {
        {k, k},           {0.0160, k},   {0.0175, k},  // vsync at 60 Hz, with jitter
        {1.0 / 48, 1.0 / 48},                           // a display it cannot keep up with
        {0.005, 0.005},                                  // no vsync and no wait
        {2.0, 0.1},                                      // a stall
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(host::frameStep(c.measured, k), c.expected) << c.measured;
}

}  // namespace
