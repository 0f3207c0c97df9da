#pragma once
// Turns SDL events into what the engine hears from a host: fingers in surface pixels, the
// Back key, keys and gamepad buttons, background and foreground. Kept apart from the window so it can be fed made-up
// events in tests.

#include <SDL.h>

#include "engine/core/engine.h"
#include "hosts/common/finger_tracker.h"
#include "hosts/common/keys.h"

#include <string_view>
#include <vector>

namespace host {

// Window size in SDL's window units (mouse events) and drawable size in pixels (the surface).
struct WindowGeometry {
    int windowWidth = 1024, windowHeight = 768;
    int drawableWidth = 1024, drawableHeight = 768;
};

enum class WindowRequest { None, Quit, ToggleFullscreen, Resized };

// The shared name of an SDL game controller button, or "" for one the game does not know.
std::string_view buttonName(int sdlButton);

class WindowInput {
public:
    // `engine` must outlive this.
    // A window sees the Back key come up as well as go down.
    explicit WindowInput(core::Engine& engine) : engine_(engine) { engine_.setBackKeyUps(true); }
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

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
    std::vector<SDL_GameController*> pads_;  // opened as they are plugged in, closed with this
};

}  // namespace host
