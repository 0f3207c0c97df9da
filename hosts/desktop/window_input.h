#pragma once
// Turns SDL events into what the engine hears from a host: fingers in surface pixels, the
// Back key, background and foreground. Kept apart from the window so it can be fed made-up
// events in tests.

#include <SDL.h>

#include "engine/core/engine.h"
#include "hosts/common/finger_tracker.h"

namespace host {

// Window size in SDL's window units (mouse events) and drawable size in pixels (the surface).
struct WindowGeometry {
    int windowWidth = 1024, windowHeight = 768;
    int drawableWidth = 1024, drawableHeight = 768;
};

enum class WindowRequest { None, Quit, ToggleFullscreen, Resized };

class WindowInput {
public:
    // `engine` must outlive this.
    // A window sees the Back key come up as well as go down.
    explicit WindowInput(core::Engine& engine) : engine_(engine) { engine_.setBackKeyUps(true); }

    // Handles one event; what is left for the window itself comes back as a request.
    WindowRequest handle(const SDL_Event& event, const WindowGeometry& geometry);
    bool inBackground() const { return fingers_.inBackground(); }
    // Ends every finger and the mouse press still down, as cancelled.
    void cancelTouches();

private:
    void touch(core::TouchPhase phase, const std::optional<core::TouchInput>& finger);
    void enterBackground();
    void enterForeground();

    core::Engine& engine_;
    FingerTracker fingers_;
};

}  // namespace host
