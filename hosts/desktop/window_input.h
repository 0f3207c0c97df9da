#pragma once
// Turns SDL events into what the engine hears from a host: fingers in surface pixels, the
// Back key, background and foreground. Kept apart from the window so it can be fed made-up
// events in tests.

#include <SDL.h>

#include <cstdint>
#include <map>

#include "engine/core/engine.h"

namespace host {

// Window size in SDL's window units (mouse events) and drawable size in pixels (the surface).
struct WindowGeometry {
    int windowWidth = 1024, windowHeight = 768;
    int drawableWidth = 1024, drawableHeight = 768;
};

enum class WindowRequest { None, Quit, ToggleFullscreen, Resized };

// Frame time for one displayed frame. Near the frame interval it is exactly the interval, so
// a 60 Hz display with vsync steps the game by the same 1/60 s as the script driver, jitter
// and all; far off it (no vsync, another refresh rate, a stall) it is the time measured, at
// most 0.1 s so a stall slows the game instead of leaping it forward.
double frameStep(double measuredSeconds, double interval);

class WindowInput {
public:
    // `engine` must outlive this.
    // A window sees the Back key come up as well as go down.
    explicit WindowInput(core::Engine& engine) : engine_(engine) { engine_.setBackKeyUps(true); }

    // Handles one event; what is left for the window itself comes back as a request.
    WindowRequest handle(const SDL_Event& event, const WindowGeometry& geometry);
    bool inBackground() const { return background_; }
    // Ends every finger and the mouse press still down, as cancelled.
    void cancelTouches();

private:
    void touch(core::TouchPhase phase, int id, core::Vec2 pixel);
    void enterBackground();
    void enterForeground();
    int fingerSlot(SDL_FingerID finger);

    core::Engine& engine_;
    bool mouseDown_ = false;
    core::Vec2 mousePixel_;
    std::map<SDL_FingerID, std::pair<int, core::Vec2>> fingers_;  // SDL finger -> our id, last pixel
    bool background_ = false;
};

}  // namespace host
