#include "window_input.h"

#include <algorithm>

namespace host {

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
            if (e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK: engine_.backKey(); break;
                case SDLK_F11: return WindowRequest::ToggleFullscreen;
                default: break;
            }
            break;

        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK: engine_.backKeyReleased(); break;
                default: break;
            }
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
