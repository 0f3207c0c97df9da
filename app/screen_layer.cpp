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

// ---- back buttons under the child lock ----

namespace {
constexpr int kRingFrames = 12;  // holdRing1.png … holdRing12.png, a twelfth more each
}

void ScreenLayer::showBackRing(core::Node& near, std::function<void()> atEnd) {
    if (backRing_) backRing_->removeFromParent();
    std::vector<std::string> frames;
    for (int f = 1; f <= kRingFrames; ++f) frames.push_back("holdRing" + std::to_string(f) + ".png");
    auto ring = core::Sprite::fromImage(frames.front());
    ring->setPosition(near.position());
    ring->setScale(scaleX, scaleY);
    backRing_ = &addChild(std::move(ring), near.z() + 1);
    backRingButton_ = &near;
    backRing_->run(core::sequence(core::animateFrames(std::move(frames), rules.backHold / kRingFrames),
                                  core::call([this, atEnd = std::move(atEnd)] {
                                      backRing_->removeFromParent();
                                      backRing_ = nullptr;
                                      if (atEnd) atEnd();
                                  })));
}

void ScreenLayer::pressBack(core::Node& button, std::function<void()> leave) {
    if (rules.backHold <= 0) {
        leave();
        return;
    }
    backRingByKey_ = false;
    showBackRing(button, std::move(leave));
}

void ScreenLayer::backKeyThen(core::Node& near, std::function<void()> leave) {
    if (rules.backHold <= 0) {
        leave();
        return;
    }
    const bool held = engine().backKeyUps();
    if (backRing_ && backRingByKey_) {
        if (held) return;  // a repeat of the press being held
        backRing_->removeFromParent();
        backRing_ = nullptr;
        leave();
        return;
    }
    backRingByKey_ = true;
    showBackRing(near, held ? std::move(leave) : nullptr);
}

void ScreenLayer::backKeyReleased() {
    if (!backRing_ || !backRingByKey_ || !engine().backKeyUps()) return;
    backRing_->removeFromParent();
    backRing_ = nullptr;
}

void ScreenLayer::releaseBack() {
    if (!backRing_ || backRingByKey_) return;
    backRing_->removeFromParent();
    backRing_ = nullptr;
}

void ScreenLayer::moveDuringBack(core::Vec2 point) {
    if (backRing_ && !backRingByKey_ && !backRingButton_->boundingBox().contains(point)) releaseBack();
}

}  // namespace game
