#pragma once
// What every screen shares: the layout factors read once at start, and the one touch point a
// handler works on. Positions are design units (1024 × 768, origin bottom-left); a design
// position (X, Y) is placed at (X · scaleX, Y · scaleY).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "play_rules.h"

namespace game {

class ScreenLayer : public core::Layer {
public:
    core::Size windowSize{};
    float scaleX = 0;
    float scaleY = 0;
    core::Vec2 touchPoint{};
    // Read from the parents' options when the screen is built.
    PlayRules rules;

protected:
    // Reads the window size and the scale factors, and turns on touch and the Back key.
    void initLayout();
    // Keeps the first touch of `touches`, in design units with the origin bottom-left.
    void reduceTouch(core::TouchSet touches);

    core::Vec2 place(float x, float y) const { return {x * scaleX, y * scaleY}; }
    core::Vec2 windowCentre() const { return {windowSize.width * 0.5f, windowSize.height * 0.5f}; }
    // A sprite from `image` at `position`, scaled by (scaleX, scaleY), added at `z`.
    core::Sprite& addSprite(std::string_view image, core::Vec2 position, int z);

    static core::Engine& engine() { return core::Engine::current(); }

    // Stops the effects still playing, then plays `click`. The other way round the click is
    // cut off in the instant it starts and never heard.
    static void silenceThenClick(const std::string& click);

    // Spoken lines, by key of the voice table, in rules.voiceLanguage; nothing with Voice off.
    // say() speaks now; sayAfter() speaks in `seconds` unless another line comes first. One
    // line waits at most, and the screen's end drops it: a fast child never hears a backlog.
    void say(std::string_view key);
    void sayAfter(double seconds, std::string_view key);

    // Runs `then` now when every asset file is in, else at the first frame after they are,
    // having told the host the player waits at the button at `where` (design units). Screens
    // that lead to another go through it: only the main screen's files may come first.
    void onceAssetsIn(core::Vec2 where, std::function<void()> then);

    // Back buttons and the Back key go through these. Without the child lock `leave` runs at
    // once. With it, a finger must stay on `button` for rules.backHold seconds while a ring
    // fills around it (around `near` for the Back key). The Back key is held the same way where
    // the host reports its release; where it does not, its first press starts the ring and a
    // second press while the ring fills leaves.
    void pressBack(core::Node& button, std::function<void()> leave);
    void backKeyThen(core::Node& near, std::function<void()> leave);
    // The finger lifted or was cancelled; a move that left the button's box also ends a hold.
    void releaseBack();
    void moveDuringBack(core::Vec2 point);

public:
    void backKeyReleased() override;

public:
    // The ring of a back press being held, while there is one.
    core::Sprite* backRing() const { return backRing_; }

private:
    void showBackRing(core::Node& near, std::function<void()> atEnd);

    core::Sprite* backRing_ = nullptr;
    int speechTurn_ = 0;  // bumped by every line, so a waiting one knows it was overtaken
    core::Node* backRingButton_ = nullptr;
    bool backRingByKey_ = false;
};

// Builds a screen the way every screen is built: a new object, initialised, or nothing if its
// initialisation fails.
template <class Screen>
std::unique_ptr<Screen> createScreen() {
    auto screen = std::make_unique<Screen>();
    if (!screen->init()) return nullptr;
    return screen;
}

// A new scene holding one new screen of the given class.
template <class Screen>
std::unique_ptr<core::Scene> sceneWith() {
    return core::Scene::holding(createScreen<Screen>());
}

}  // namespace game
