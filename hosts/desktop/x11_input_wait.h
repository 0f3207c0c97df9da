#pragma once
// Waiting for a window's input on its X connection, for a loop that lets a frame with nothing
// new to show pass without waking for it.
//
// A woken frame costs the game thread about what stepping and drawing a small change does:
// the scheduler, SDL reading its sources, Xlib reading the socket. Everything a window's player
// does on X11 arrives on the X connection, except a gamepad's input, so while none is open a
// wait on that connection (to the nanosecond, as a sleep is) sees every input a sleep would
// have left for the next frame.

#include <memory>

struct SDL_Window;

namespace host {

class X11InputWait {
public:
    // Null unless the window is on X11.
    static std::unique_ptr<X11InputWait> make(SDL_Window* window);
    ~X11InputWait();

    // Waits up to `seconds`; false when that passed with nothing to read. True at once when
    // something waits already (in SDL's queue, in Xlib's, on the socket) or a gamepad is open,
    // and when the connection has something to read or a signal came.
    bool waitForInput(double seconds) const;

private:
    struct X11;
    explicit X11InputWait(std::unique_ptr<X11> x11);
    std::unique_ptr<X11> x11_;
};

}  // namespace host
