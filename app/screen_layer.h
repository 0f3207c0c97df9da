#pragma once
// What every screen shares: the layout factors read once at start, and the one touch point a
// handler works on. Positions are design units (1024 × 768, origin bottom-left); a design
// position (X, Y) is placed at (X · scaleX, Y · scaleY).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layer.h"
#include "engine/core/sprite.h"
#include "play_rules.h"

namespace game {

// One place the highlight of play without dragging can stand on: a centre and the size of the
// thing there, in the screen's units.
struct FocusSpot {
    core::Vec2 at;
    core::Size size;
};
// The spot the highlight goes to from `from` for `key`: an arrow takes the nearest spot that
// way, or the next (Right, Down) or previous (Left, Up) one when none lies that way; Tab and
// the switch's own steps take the next one, round to the first.
int stepFocus(const std::vector<FocusSpot>& spots, int from, core::Key key);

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
    // `localized` where the pack has it, else `plain` (a build may ship one language's words only).
    std::string pictureOr(const std::string& localized, std::string_view plain) const;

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

    // A finger held on `node`: a ring fills around it (or at `ringAt`, in layer coordinates,
    // `ringScale` times its size) over `seconds`, then `done` runs. Only
    // that finger (the one reduceTouch kept last) ends the hold early, by lifting, by being
    // cancelled or by leaving the node's box; other fingers change nothing. One hold at a time:
    // a new one replaces the old.
    void startHold(core::Node& node, double seconds, std::function<void()> done,
                   std::optional<core::Vec2> ringAt = std::nullopt, float ringScale = 1);
    // Ends the hold, if any, without running its action.
    void endHold();
    // The holding finger among `touches` lifted or was cancelled: the hold ends.
    void releaseHold(core::TouchSet touches);
    // The holding finger among `touches` moved out of the held node's box: the hold ends.
    void moveDuringHold(core::TouchSet touches);

    // Back buttons and the Back key go through these. Without the child lock `leave` runs at
    // once. With it, a finger must stay on `button` for rules.backHold seconds while a ring
    // fills around it (around `near` for the Back key): a hold as above. The Back key is held
    // the same way where the host reports its release; where it does not, its first press
    // starts the ring and a second press while the ring fills leaves.
    void pressBack(core::Node& button, std::function<void()> leave);
    void backKeyThen(core::Node& near, std::function<void()> leave);
    void releaseBack(core::TouchSet touches) { releaseHold(touches); }
    void moveDuringBack(core::TouchSet touches) { moveDuringHold(touches); }

public:
    void backKeyReleased() override;

public:
    // The ring of a hold (a back press, a padlock, a row) while there is one.
    core::Sprite* holdRing() const { return holdRing_; }
    core::Sprite* backRing() const { return holdRing_; }
    const core::Node* heldNode() const { return holdRing_ ? heldNode_ : nullptr; }

    // ---- play without dragging (rules.keyPlay) ----
    // Arrows and Tab move the highlight; Select (or, under one switch, any button) presses the
    // spot under it. Without rules.keyPlay keys do nothing.
    void keyPressed(core::Key key) override;
    // The highlight ring, once play without dragging has started on this screen.
    core::Sprite* focusRing() const { return focusRing_; }
    int focusIndex() const { return focusIndex_; }
    // What the highlight steps over now, in order; none hides it.
    virtual std::vector<FocusSpot> focusSpots() const { return {}; }
    // A screen's own timers are its flow (a delayed screen change, the celebration): it rests
    // only once they have run.
    bool settled() const override { return timers().size() == 0; }
    // The host wrote more asset files in (game::onAssetsAdded): a screen that took a stand-in
    // for a picture (pictureOr) shows the real one.
    virtual void assetsAdded() {}

protected:
    // Select on spot `index`: by default a tap on its centre, through the screen's own touches.
    virtual void pressFocus(int index);
    // Builds the ring (with keyPlay on) and, under one switch, its steps; init calls it last.
    void startFocus();
    // The spots changed: the highlight goes to `index` (the last one when fewer are left).
    void refreshFocus(int index);
    // One step of the switch's own.
    virtual void switchStep();
    // The highlight has just moved onto spot `index`.
    virtual void focusShown(int) {}
    // The spot of `node` at its own size, whatever its actions do to it now.
    FocusSpot spotOf(const core::Node& node, core::Vec2 at) const;

private:
    void showHoldRing(core::Node& near, core::Vec2 at, float scale, double seconds, std::function<void()> atEnd);

    int speechTurn_ = 0;  // bumped by every line, so a waiting one knows it was overtaken
    core::Sprite* holdRing_ = nullptr;
    core::Node* heldNode_ = nullptr;
    bool holdByKey_ = false;
    int holdFinger_ = 0;
    int touchFinger_ = 0;  // the finger of the last reduced touch
    core::Sprite* focusRing_ = nullptr;
    int focusIndex_ = 0;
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
