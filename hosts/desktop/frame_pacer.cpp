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

bool FramePacer::waitPastNextFrame(double interval, const std::function<bool(double)>& waitForInput) {
    const double now = now_();
    if (!known_ || now + kTolerance >= due_ || waitForInput(due_ + interval - now)) {
        waitForNextFrame(interval);
        return false;
    }
    // The frame after the next is due now; the grid goes on from it.
    due_ += 2 * interval;
    return true;
}

}  // namespace host
