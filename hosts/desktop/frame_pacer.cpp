#include "frame_pacer.h"

namespace host {

void FramePacer::waitForNextFrame(double interval) {
    const double now = now_();
    if (!known_ || now + kTolerance >= due_) {
        due_ = now + interval;
        known_ = true;
        return;
    }
    // One sleep to the due time; the system's timer slack (tens of microseconds) is the only
    // error, and the grid does not drift with it.
    sleep_(due_ - now);
    due_ += interval;
}

}  // namespace host
