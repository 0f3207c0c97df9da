// What the desktop window makes of SDL's events, fed made-up events: no window, no display.

#include "hosts/desktop/window_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/core_fixture.h"

namespace {

using host::WindowGeometry;
using host::WindowRequest;

class RecordingApp final : public core::Application {
public:
    explicit RecordingApp(std::vector<std::string>& log) : log_(log) {}
    bool launched() override { return true; }
    void enteredBackground() override { log_.push_back("background"); }
    void willEnterForeground() override { log_.push_back("foreground"); }

private:
    std::vector<std::string>& log_;
};

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x, e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}
SDL_Event key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
SDL_Event keyUp(SDL_Keycode sym) {
    SDL_Event e = key(sym);
    e.type = SDL_KEYUP;
    return e;
}
SDL_Event window(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = Uint8(what);
    return e;
}

// A 1024 × 768 design area on a surface of 2048 × 1536 pixels in a window of 1024 × 768
// units, as on a high-density display.
class WindowInputTest : public core_test::EngineTest {
protected:
    WindowInputTest() : screen(runScreen()), input(*engine) {
        engine->setFrameSize({2048, 1536});
        engine->setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
        engine->runApplication(std::make_unique<RecordingApp>(appLog));
    }
    WindowRequest feed(const SDL_Event& e) { return input.handle(e, geometry); }
    // Touches as "phase id x y" in view coordinates (design units from the top left).
    std::vector<std::string> touches;

    void SetUp() override {
        screen.onTouch = [this](const char* phase, core::TouchSet set) {
            for (const auto& t : set)
                touches.push_back(std::string(phase) + " " + std::to_string(t.id) + " " +
                                  std::to_string(int(std::lround(t.location.x))) + " " +
                                  std::to_string(int(std::lround(t.location.y))));
        };
    }

    WindowGeometry geometry{1024, 768, 2048, 1536};
    std::vector<std::string> appLog;
    core_test::RecordingLayer& screen;
    host::WindowInput input;
};

TEST_F(WindowInputTest, TheMouseIsOneFingerThatMovesOnlyWhileTheButtonIsHeld) {
    feed(mouseMotion(10, 10));                             // hovering: nothing
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
    feed(mouseMotion(110, 210));
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 110, 210, SDL_BUTTON_RIGHT));  // other buttons: nothing
    feed(mouseButton(SDL_MOUSEBUTTONUP, 120, 220));
    feed(mouseMotion(130, 230));                           // released: nothing
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // SDL's copy of a finger
    EXPECT_EQ(touches, (std::vector<std::string>{"began 0 100 200", "moved 0 110 210", "ended 0 120 220"}));
}

TEST_F(WindowInputTest, FingersArriveAsFingersWithTheirOwnIds) {
    feed(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    feed(finger(SDL_FINGERDOWN, 1234567, 0.1f, 0.9f));
    feed(finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f));
    feed(finger(SDL_FINGERUP, 77, 0.75f, 0.5f));
    feed(finger(SDL_FINGERMOTION, 99, 0.1f, 0.1f));  // never went down: nothing
    feed(finger(SDL_FINGERDOWN, 88, 0.0f, 0.0f));    // takes the id set free
    feed(finger(SDL_FINGERUP, 1234567, 1.0f, 1.0f));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 1 512 192", "began 2 102 691", "moved 1 768 384",
                                                 "ended 1 768 384", "began 1 0 0", "ended 2 1024 768"}));
}

TEST_F(WindowInputTest, EscapeBackspaceAndTheAndroidBackKeyAreTheBackKey) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK}) feed(key(k));
    feed(key(SDLK_ESCAPE, true));  // held down: once
    feed(key(SDLK_SPACE));
    EXPECT_EQ(screen.events, (std::vector<std::string>{"back", "back", "back"}));
    EXPECT_EQ(feed(key(SDLK_F11)), WindowRequest::ToggleFullscreen);
}

TEST_F(WindowInputTest, TheBackKeyComingUpIsPassedOnSoItCanBeHeld) {
    EXPECT_TRUE(engine->backKeyUps());
    feed(key(SDLK_ESCAPE));
    feed(key(SDLK_ESCAPE, true));
    feed(keyUp(SDLK_ESCAPE));
    feed(keyUp(SDLK_SPACE));
    EXPECT_EQ(screen.events, (std::vector<std::string>{"back", "back up"}));
}

TEST_F(WindowInputTest, HidingAndMinimisingAreBackgroundAndComingBackIsForeground) {
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
    feed(window(SDL_WINDOWEVENT_MINIMIZED));
    feed(window(SDL_WINDOWEVENT_HIDDEN));  // already away: once
    EXPECT_TRUE(input.inBackground());
    feed(window(SDL_WINDOWEVENT_RESTORED));
    feed(window(SDL_WINDOWEVENT_SHOWN));
    feed(window(SDL_WINDOWEVENT_HIDDEN));
    feed(window(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(appLog, (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    // The press under way when the window went is cancelled, and its release is not a touch.
    feed(mouseButton(SDL_MOUSEBUTTONUP, 100, 200));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 0 100 200", "cancelled 0 100 200"}));
}

TEST_F(WindowInputTest, ClosingResizingAndQuittingGoBackToTheWindow) {
    EXPECT_EQ(feed(window(SDL_WINDOWEVENT_SIZE_CHANGED)), WindowRequest::Resized);
    EXPECT_EQ(feed(window(SDL_WINDOWEVENT_CLOSE)), WindowRequest::Quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(feed(quit), WindowRequest::Quit);
}

}  // namespace
