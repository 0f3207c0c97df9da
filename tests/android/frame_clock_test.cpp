/*
 * Checks how elapsed time becomes a frame's step: clampFrameTime over a table of inputs, then
 * FrameClock fed time points made by hand, so nothing waits for real time. The ticks of the second
 * test form one sequence, each measured against the tick before it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "hosts/android/host_bridge.h"

namespace {

using namespace std::chrono_literals;
using bridge::FrameClock;

TEST(FrameTime, IsClampedToWhatTheGameCanStepBy) {
    struct Case {
        double in, out;
    };
    // Compared exactly, so a time within the range must come through unchanged; NaN ends at 0,
    // like a negative time.
    const Case cases[] = {
        {1.0 / 60, 1.0 / 60},
        {0.05, 0.05},
        {bridge::kMaxFrameTime, bridge::kMaxFrameTime},
        {2.5, bridge::kMaxFrameTime},
        {0, 0},
        {-0.02, 0},
        {std::nan(""), 0},
        {INFINITY, bridge::kMaxFrameTime},
    };
    for (const Case& c : cases) EXPECT_EQ(bridge::clampFrameTime(c.in), c.out) << "in " << c.in;
}

TEST(FrameClock, MeasuresBetweenTicksAndStartsAgainAfterReset) {
    FrameClock clock(1.0 / 60);
    const FrameClock::TimePoint t0{};
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 5s), 1.0 / 60) << "the first frame has nothing to measure against";
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 5s + 20ms), 0.02);
    // The same time point twice is a step of zero, not the nominal 1/60.
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 5s + 20ms), 0.0);
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 9s), bridge::kMaxFrameTime) << "a stall is clamped";
    clock.reset();  // e.g. back from the background
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 60s), 1.0 / 60) << "time away is not game time";
    EXPECT_DOUBLE_EQ(clock.tick(t0 + 60s + 10ms), 0.01);
}

}  // namespace
