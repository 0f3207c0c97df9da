/*
 * Gives screens their shared layout, speech, holds and keyboard play. initLayout has to run first,
 * since the other methods read the rules and scales it sets. A touch goes through reduceTouch,
 * which keeps the point and the finger that startHold then takes as the holder. One ring serves
 * finger holds and Back key holds alike, and its action is the clock that ends them. Key play
 * moves a second ring over focusSpots() and turns a selection into a made-up touch, so the
 * screen's own touch handlers do the work.
 */
#include "screen_layer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/voice_lines.h"
#include "engine/core/action.h"
#include "engine/core/sound_engine.h"

namespace game {

void ScreenLayer::initLayout() {
    const ParentOptions options = currentParentOptions();
    applyViewFit(engine(), options);
    rules = PlayRules::from(options);
    windowSize = engine().windowSize();
    // The factor is 1/1024, so a window 2048 wide gives scaleX 2. The two scales are independent
    // and may differ.
    scaleX = windowSize.width * 0.0009765625f;
    scaleY = windowSize.height / 768.0f;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
}

void ScreenLayer::reduceTouch(core::TouchSet touches) {
    // With no touches the previous point and finger stay as they were.
    if (touches.empty()) return;
    touchPoint = engine().viewToDesign(touches.front().location);
    touchFinger_ = touches.front().id;
}

void ScreenLayer::silenceThenClick(const std::string& click) {
    auto& sound = engine().sound();
    sound.stopAllEffects();
    sound.playEffect(click);
}

void ScreenLayer::say(std::string_view key) {
    if (rules.voiceLanguage < 0) return;
    // Taking a new turn is what silences a line still waiting in sayAfter.
    ++speechTurn_;
    engine().sound().speak(content::voiceFile(rules.voiceLanguage, key));
}

void ScreenLayer::sayAfter(double seconds, std::string_view key) {
    if (rules.voiceLanguage < 0) return;
    const int turn = ++speechTurn_;
    // If this line took turn 5 and another came since, speechTurn_ is 6 and it stays silent. The
    // key is copied into a string because the view may not outlive the delay.
    run(core::sequence(core::delay(seconds), core::call([this, turn, line = std::string(key)] {
                           if (turn == speechTurn_) say(line);
                       })));
}

void ScreenLayer::onceAssetsIn(core::Vec2 where, std::function<void()> then) {
    auto& host = engine().host();
    if (host.assetsArrived()) {
        then();
        return;
    }
    host.waitingForAssets(where);
    // While this timer waits, settled() is false, so the screen does not count as at rest.
    timers().every("assetsIn", 0, [this, then = std::move(then)](double) {
        if (!engine().host().assetsArrived()) return;
        timers().cancel("assetsIn");
        then();
    });
}

std::string ScreenLayer::pictureOr(const std::string& localized, std::string_view plain) const {
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing, so the plain
    // picture is used.
    return std::filesystem::exists(engine().textures().root() / localized, ec) ? localized : std::string(plain);
}

core::Sprite& ScreenLayer::addSprite(std::string_view image, core::Vec2 position, int z) {
    auto sprite = core::Sprite::fromImage(image);
    sprite->setPosition(position);
    sprite->setScale(scaleX, scaleY);
    return addChild(std::move(sprite), z);
}

// ---- holds: back buttons under the child lock, the padlock, a row ----

namespace {
constexpr int kRingFrames = 12;  // holdRing1.png … holdRing12.png, a twelfth more each
}

void ScreenLayer::showHoldRing(core::Node& near, core::Vec2 at, float scale, double seconds, std::function<void()> atEnd) {
    endHold();
    std::vector<std::string> frames;
    for (int f = 1; f <= kRingFrames; ++f) frames.push_back("holdRing" + std::to_string(f) + ".png");
    auto ring = core::Sprite::fromImage(frames.front());
    ring->setPosition(at);
    ring->setScale(scaleX * scale, scaleY * scale);
    holdRing_ = &addChild(std::move(ring), near.z() + 1);
    heldNode_ = &near;
    // The ring's animation also times the hold: 1.2 seconds over 12 frames shows each for 0.1, and
    // the action follows the last one.
    holdRing_->run(core::sequence(core::animateFrames(std::move(frames), seconds / kRingFrames),
                                  core::call([this, atEnd = std::move(atEnd)] {
                                      // The ring is cleared before atEnd runs; done afterwards,
                                      // this would take down a new hold that atEnd had started.
                                      holdRing_->removeFromParent();
                                      holdRing_ = nullptr;
                                      if (atEnd) atEnd();
                                  })));
}

void ScreenLayer::startHold(core::Node& node, double seconds, std::function<void()> done, std::optional<core::Vec2> ringAt,
                            float ringScale) {
    holdByKey_ = false;
    // Takes the finger of the last reduceTouch, so the handler must reduce its touches before
    // starting a hold.
    holdFinger_ = touchFinger_;
    showHoldRing(node, ringAt.value_or(node.position()), ringScale, seconds, std::move(done));
}

void ScreenLayer::endHold() {
    if (!holdRing_) return;
    holdRing_->removeFromParent();
    holdRing_ = nullptr;
}

void ScreenLayer::pressBack(core::Node& button, std::function<void()> leave) {
    if (rules.backHold <= 0) {
        leave();
        return;
    }
    startHold(button, rules.backHold, std::move(leave));
}

void ScreenLayer::backKeyThen(core::Node& near, std::function<void()> leave) {
    if (rules.backHold <= 0) {
        leave();
        return;
    }
    // Tells whether the host reports key releases, which decides what a second press means below.
    const bool held = engine().backKeyUps();
    if (holdRing_ && holdByKey_) {
        if (held) return;  // a repeat of the press being held
        endHold();
        leave();
        return;
    }
    // Without release reports the ring gets no action: it only marks the time in which a second
    // press leaves, and nothing happens when it fills.
    showHoldRing(near, near.position(), 1, rules.backHold, held ? std::move(leave) : nullptr);
    // Set after the ring is built; it keeps finger events from ending a key hold, as startHold's
    // false keeps a key release from ending a finger's.
    holdByKey_ = true;
}

void ScreenLayer::backKeyReleased() {
    if (!holdRing_ || !holdByKey_ || !engine().backKeyUps()) return;
    endHold();
}

void ScreenLayer::releaseHold(core::TouchSet touches) {
    if (!holdRing_ || holdByKey_) return;
    for (const core::Touch& t : touches)
        if (t.id == holdFinger_) return endHold();
}

void ScreenLayer::moveDuringHold(core::TouchSet touches) {
    // heldNode_ is not cleared when a hold ends, so it may be read only while holdRing_ is set.
    if (!holdRing_ || holdByKey_) return;
    for (const core::Touch& t : touches)
        if (t.id == holdFinger_ && !heldNode_->boundingBox().contains(engine().viewToDesign(t.location))) return endHold();
}

// ---- play without dragging ----

namespace {
constexpr float kFocusRingSide = 128;  // focusRing.png
constexpr float kFocusRingAir = 22;    // design units between the thing and the ring
constexpr int kKeyTouchId = -1;        // no host's finger: hosts number them from 0
}  // namespace

int stepFocus(const std::vector<FocusSpot>& spots, int from, core::Key key) {
    const int n = int(spots.size());
    if (n == 0) return 0;
    // The list may have shrunk since `from` was stored, so it is brought back into range before
    // indexing.
    from = std::clamp(from, 0, n - 1);
    const int next = (from + 1) % n, previous = (from + n - 1) % n;
    core::Vec2 way;
    switch (key) {
        case core::Key::Left: way = {-1, 0}; break;
        case core::Key::Right: way = {1, 0}; break;
        case core::Key::Up: way = {0, 1}; break;
        case core::Key::Down: way = {0, -1}; break;
        default: return next;
    }
    int best = -1;
    float bestScore = 0;
    for (int i = 0; i < n; ++i) {
        const core::Vec2 d = spots[size_t(i)].at - spots[size_t(from)].at;
        const float along = d.x * way.x + d.y * way.y;
        // Drops the starting spot itself, whose distance is 0, and whatever lies behind or level
        // with it.
        if (along < 1) continue;
        // Straight on counts more than off to the side.
        const float score = along + 2 * std::abs(d.x * way.y - d.y * way.x);
        // Lowest score wins, and a tie keeps the earlier spot. Going right, a spot at (100, 0)
        // scores 100 and one at (60, 30) scores 60 + 2 · 30 = 120, so the farther one straight
        // ahead is taken.
        if (best < 0 || score < bestScore) best = i, bestScore = score;
    }
    if (best >= 0) return best;
    return way.x > 0 || way.y < 0 ? next : previous;
}

void ScreenLayer::startFocus() {
    if (!rules.keyPlay) return;
    auto ring = core::Sprite::fromImage("focusRing.png");
    // Above the pieces and buttons, below the balloons.
    focusRing_ = &addChild(std::move(ring), 4);
    if (rules.switchStep > 0)
        focusRing_->run(core::repeatForever(
            core::sequence(core::delay(rules.switchStep), core::call([this] { switchStep(); }))));
    refreshFocus(0);
}

void ScreenLayer::refreshFocus(int index) {
    if (!focusRing_) return;
    const std::vector<FocusSpot> spots = focusSpots();
    if (spots.empty()) {
        focusIndex_ = 0;
        // Hidden rather than removed, so the ring can show again at the next refresh that finds
        // spots.
        focusRing_->setOpacity(0);
        return;
    }
    focusIndex_ = std::clamp(index, 0, int(spots.size()) - 1);
    const FocusSpot& spot = spots[size_t(focusIndex_)];
    focusRing_->setOpacity(255);
    focusRing_->setPosition(spot.at);
    // Stretches the picture to the spot plus air on both sides: at scaleX 1 a spot 212 wide gives
    // (212 + 44) / 128 = 2.
    focusRing_->setScale((spot.size.width + 2 * kFocusRingAir * scaleX) / kFocusRingSide,
                         (spot.size.height + 2 * kFocusRingAir * scaleY) / kFocusRingSide);
    focusShown(focusIndex_);
}

FocusSpot ScreenLayer::spotOf(const core::Node& node, core::Vec2 at) const {
    const core::Size s = node.contentSize();
    return {at, {s.width * scaleX, s.height * scaleY}};
}

// Tab has no direction in stepFocus, so this takes the next spot and wraps after the last.
void ScreenLayer::switchStep() { refreshFocus(stepFocus(focusSpots(), focusIndex_, core::Key::Tab)); }

void ScreenLayer::keyPressed(core::Key key) {
    if (!rules.keyPlay || !focusRing_) return;
    const bool select = key == core::Key::Select || (rules.switchStep > 0 && key == core::Key::OtherButton);
    if (select) {
        // Asks for the spots afresh, since the index stays 0 when there are none and would point
        // at nothing.
        if (!focusSpots().empty()) pressFocus(focusIndex_);
        return;
    }
    if (key == core::Key::OtherButton) return;
    refreshFocus(stepFocus(focusSpots(), focusIndex_, key));
}

void ScreenLayer::pressFocus(int index) {
    const std::vector<FocusSpot> spots = focusSpots();
    if (index < 0 || index >= int(spots.size())) return;
    const core::Vec2 at = spots[size_t(index)].at;
    // Spots count y from the bottom, so it is flipped for the touch: with a window 768 high, 700
    // becomes 68.
    const core::Touch touch{kKeyTouchId, {at.x, windowSize.height - at.y}};
    touchesBegan({&touch, 1});
    // The screen may have been left by the press; this one is still alive until the frame ends.
    touchesEnded({&touch, 1});
}

}  // namespace game
