#pragma once
// How long a frame steps the game, the same on every host: the host measures, this decides.

#include <chrono>
#include <optional>

namespace host {

// The longest frame the game is stepped by. A host that stalls (a debugger, a slow surface
// recreation) would otherwise make every timer and animation jump at once.
inline constexpr double kMaxFrameTime = 0.1;

// Clamps a host's frame time to [0, kMaxFrameTime]; NaN counts as 0.
double clampFrameTime(double seconds);

// Frame time for one displayed frame. Near the frame interval (within a fifth) it is exactly
// the interval, so a 60 Hz display with vsync steps the game by the same 1/60 s as the script
// driver, jitter and all; far off it (no vsync, another refresh rate, a stall) it is the time
// measured, clamped.
double frameStep(double measuredSeconds, double interval);

// Measures frame times from a monotonic clock. The first frame after a start or a reset takes
// the nominal interval, so a frame after a pause does not carry the time spent away.
class FrameClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    explicit FrameClock(double nominal = 1.0 / 60) : nominal_(nominal) {}
    // The clamped time since the previous tick.
    double tick(TimePoint now);
    void reset() { last_.reset(); }

private:
    double nominal_;
    std::optional<TimePoint> last_;
};

}  // namespace host
