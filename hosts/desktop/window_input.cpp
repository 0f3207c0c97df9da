#include "window_input.h"

#include <algorithm>
#include <set>

namespace host {

double frameStep(double measuredSeconds, double interval) {
    if (measuredSeconds >= interval * 0.8 && measuredSeconds <= interval * 1.2) return interval;
    return std::clamp(measuredSeconds, 0.0, 0.1);
}

void WindowInput::touch(core::TouchPhase phase, int id, core::Vec2 pixel) {
    const core::TouchInput finger{id, pixel};
    engine_.touches(phase, {&finger, 1});
}

int WindowInput::fingerSlot(SDL_FingerID finger) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second.first;
    // Small ids, reused once a finger lifts; 0 is the mouse.
    std::set<int> used;
    for (const auto& [sdl, slot] : fingers_) used.insert(slot.first);
    int id = 1;
    while (used.count(id)) ++id;
    return id;
}

void WindowInput::cancelTouches() {
    if (mouseDown_) {
        mouseDown_ = false;
        touch(core::TouchPhase::Cancelled, 0, mousePixel_);
    }
    auto fingers = std::move(fingers_);
    fingers_.clear();
    for (const auto& [sdl, slot] : fingers) touch(core::TouchPhase::Cancelled, slot.first, slot.second);
}

void WindowInput::enterBackground() {
    if (background_) return;
    background_ = true;
    cancelTouches();
    engine_.enterBackground();
}

void WindowInput::enterForeground() {
    if (!background_) return;
    background_ = false;
    engine_.enterForeground();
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
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            mousePixel_ = mousePixel(e.button.x, e.button.y);
            touch(core::TouchPhase::Began, 0, mousePixel_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mousePixel_ = mousePixel(e.motion.x, e.motion.y);
            touch(core::TouchPhase::Moved, 0, mousePixel_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            mousePixel_ = mousePixel(e.button.x, e.button.y);
            touch(core::TouchPhase::Ended, 0, mousePixel_);
            break;

        case SDL_FINGERDOWN: {
            const int id = fingerSlot(e.tfinger.fingerId);
            const core::Vec2 p = fingerPixel(e.tfinger);
            fingers_[e.tfinger.fingerId] = {id, p};
            touch(core::TouchPhase::Began, id, p);
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;  // went down before we were listening
            it->second.second = fingerPixel(e.tfinger);
            touch(core::TouchPhase::Moved, it->second.first, it->second.second);
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            const int id = it->second.first;
            fingers_.erase(it);
            touch(core::TouchPhase::Ended, id, fingerPixel(e.tfinger));
            break;
        }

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
