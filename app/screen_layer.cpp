#include "screen_layer.h"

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
    scaleX = windowSize.width * 0.0009765625f;
    scaleY = windowSize.height / 768.0f;
    setTouchEnabled(true);
    setBackKeyEnabled(true);
}

void ScreenLayer::reduceTouch(core::TouchSet touches) {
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
    ++speechTurn_;
    engine().sound().speak(content::voiceFile(rules.voiceLanguage, key));
}

void ScreenLayer::sayAfter(double seconds, std::string_view key) {
    if (rules.voiceLanguage < 0) return;
    const int turn = ++speechTurn_;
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
    timers().every("assetsIn", 0, [this, then = std::move(then)](double) {
        if (!engine().host().assetsArrived()) return;
        timers().cancel("assetsIn");
        then();
    });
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
    holdRing_->run(core::sequence(core::animateFrames(std::move(frames), seconds / kRingFrames),
                                  core::call([this, atEnd = std::move(atEnd)] {
                                      holdRing_->removeFromParent();
                                      holdRing_ = nullptr;
                                      if (atEnd) atEnd();
                                  })));
}

void ScreenLayer::startHold(core::Node& node, double seconds, std::function<void()> done, std::optional<core::Vec2> ringAt,
                            float ringScale) {
    holdByKey_ = false;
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
    const bool held = engine().backKeyUps();
    if (holdRing_ && holdByKey_) {
        if (held) return;  // a repeat of the press being held
        endHold();
        leave();
        return;
    }
    showHoldRing(near, near.position(), 1, rules.backHold, held ? std::move(leave) : nullptr);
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
    if (!holdRing_ || holdByKey_) return;
    for (const core::Touch& t : touches)
        if (t.id == holdFinger_ && !heldNode_->boundingBox().contains(engine().viewToDesign(t.location))) return endHold();
}

}  // namespace game
