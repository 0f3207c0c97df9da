#pragma once
// When the window's next frame may start: on a grid of the frame interval, reached with one
// sleep per frame and never a spin. Kept apart from SDL so it can run on a made-up clock.

#include <functional>

namespace host {

class FramePacer {
public:
    // `now` reads a monotonic clock in seconds; `sleep` sleeps about that many seconds. Both
    // must outlive the pacer.
    FramePacer(std::function<double()> now, std::function<void(double)> sleep)
        : now_(std::move(now)), sleep_(std::move(sleep)) {}

    // After a frame was handed over, presented or not: returns when the next one is due.
    // When the frame (or a swap waiting for the display) took up to about the due time
    // already, the grid starts again from now: vsync at the display's rate is pacing us.
    void waitForNextFrame(double interval);
    // For a next frame that would show nothing new unless input comes: `waitForInput(seconds)`
    // waits up to that long and says whether input came. Without input, the wait runs on to
    // the frame after the next, which is then due, and this returns true: the host steps the
    // next frame, undrawn, before it. With input, or when the next frame is due already, this
    // returns false at the next frame's time as waitForNextFrame does. One wake-up either way.
    bool waitPastNextFrame(double interval, const std::function<bool(double)>& waitForInput);
    // The grid is unknown again (after the background): the next wait starts a new one.
    void restart() { due_ = 0; known_ = false; }

    // Closer than this to the due time counts as on time.
    static constexpr double kTolerance = 0.001;

private:
    std::function<double()> now_;
    std::function<void(double)> sleep_;
    double due_ = 0;
    bool known_ = false;
};

}  // namespace host
