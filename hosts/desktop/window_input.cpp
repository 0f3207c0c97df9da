#include "window_input.h"

#include <algorithm>

namespace host {

std::string_view buttonName(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return "A";
        case SDL_CONTROLLER_BUTTON_B: return "B";
        case SDL_CONTROLLER_BUTTON_X: return "X";
        case SDL_CONTROLLER_BUTTON_Y: return "Y";
        case SDL_CONTROLLER_BUTTON_BACK: return "Back";
        case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
        case SDL_CONTROLLER_BUTTON_START: return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "DPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "DPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "DPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "DPadRight";
        default: return "";
    }
}

WindowInput::~WindowInput() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
}

void WindowInput::touch(core::TouchPhase phase, const std::optional<core::TouchInput>& finger) {
    if (finger) engine_.touches(phase, {&*finger, 1});
}

void WindowInput::cancelTouches() {
    for (const auto& finger : fingers_.cancelAll()) touch(core::TouchPhase::Cancelled, finger);
}

void WindowInput::enterBackground() {
    std::vector<core::TouchInput> cancelled;
    if (!fingers_.enterBackground(cancelled)) return;
    for (const auto& finger : cancelled) touch(core::TouchPhase::Cancelled, finger);
    engine_.enterBackground();
}

void WindowInput::enterForeground() {
    if (fingers_.enterForeground()) engine_.enterForeground();
}

WindowRequest WindowInput::handle(const SDL_Event& e, const WindowGeometry& g) {
    // Mouse events come in window units; on a high-density display the surface has more pixels.
    auto mousePixel = [&](int x, int y) {
        return core::Vec2{float(x) * float(g.drawableWidth) / float(std::max(g.windowWidth, 1)),
                          float(y) * float(g.drawableHeight) / float(std::max(g.windowHeight, 1))};
    };
    auto fingerPixel = [&](const SDL_TouchFingerEvent& f) {
        return core::Vec2{f.x * float(g.drawableWidth), f.y * float(g.drawableHeight)};
    };

    switch (e.type) {
        case SDL_QUIT: return WindowRequest::Quit;

        case SDL_MOUSEBUTTONDOWN:
            // SDL's copies of touch events: the fingers arrive on their own.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            touch(core::TouchPhase::Began, fingers_.mouse(core::TouchPhase::Began, mousePixel(e.button.x, e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            touch(core::TouchPhase::Moved, fingers_.mouse(core::TouchPhase::Moved, mousePixel(e.motion.x, e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            touch(core::TouchPhase::Ended, fingers_.mouse(core::TouchPhase::Ended, mousePixel(e.button.x, e.button.y)));
            break;

        case SDL_FINGERDOWN:
            touch(core::TouchPhase::Began, fingers_.down(e.tfinger.fingerId, fingerPixel(e.tfinger)));
            break;
        case SDL_FINGERMOTION:
            touch(core::TouchPhase::Moved, fingers_.moved(e.tfinger.fingerId, fingerPixel(e.tfinger)));
            break;
        case SDL_FINGERUP:
            touch(core::TouchPhase::Ended, fingers_.lifted(e.tfinger.fingerId, fingerPixel(e.tfinger)));
            break;

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) break;
            if (down && e.key.keysym.sym == SDLK_F11) return WindowRequest::ToggleFullscreen;
            // Android's Back arrives under a name of its own.
            const auto key = e.key.keysym.sym == SDLK_AC_BACK ? keyNamed("Escape") : keyNamed(SDL_GetKeyName(e.key.keysym.sym));
            if (key) sendKey(engine_, *key, down);
            break;
        }

        case SDL_CONTROLLERDEVICEADDED:
            // Every pad plugged in plays; SDL sends this for those present at start too.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const auto key = buttonNamed(buttonName(e.cbutton.button)))
                sendKey(engine_, *key, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;

        case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;

        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: return WindowRequest::Resized;
                case SDL_WINDOWEVENT_CLOSE: return WindowRequest::Quit;
                default: break;
            }
            break;
        default: break;
    }
    return WindowRequest::None;
}

}  // namespace host
