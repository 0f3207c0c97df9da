#include "frame_step.h"

namespace host {

double clampFrameTime(double seconds) {
    if (!(seconds > 0)) return 0;  // also NaN
    return seconds < kMaxFrameTime ? seconds : kMaxFrameTime;
}

double frameStep(double measuredSeconds, double interval) {
    if (measuredSeconds >= interval * 0.8 && measuredSeconds <= interval * 1.2) return interval;
    return clampFrameTime(measuredSeconds);
}

double FrameClock::tick(TimePoint now) {
    const std::optional<TimePoint> last = last_;
    last_ = now;
    if (!last) return nominal_;
    return clampFrameTime(std::chrono::duration<double>(now - *last).count());
}

}  // namespace host
