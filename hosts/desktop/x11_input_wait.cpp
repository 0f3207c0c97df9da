#include "x11_input_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cmath>
#include <ctime>

namespace host {

struct X11InputWait::X11 {
    Display* display;
};

X11InputWait::X11InputWait(std::unique_ptr<X11> x11) : x11_(std::move(x11)) {}

X11InputWait::~X11InputWait() = default;

std::unique_ptr<X11InputWait> X11InputWait::make(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return std::unique_ptr<X11InputWait>(new X11InputWait(std::make_unique<X11>(X11{info.info.x11.display})));
}

bool X11InputWait::waitForInput(double seconds) const {
    // A gamepad's input comes from its own device, which only SDL's next look would see.
    if (SDL_NumJoysticks() > 0) return true;
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    // Sends what is buffered (the server answers nothing it has not had) and reads what came.
    Display* display = x11_->display;
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return true;
    if (!(seconds > 0)) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    const double whole = std::floor(seconds);
    const timespec timeout{time_t(whole), long((seconds - whole) * 1e9)};
    // Ready, or a signal (SDL turns SIGINT into a quit): the host's next look decides.
    return ppoll(&fd, 1, &timeout, nullptr) != 0;
}

}  // namespace host
