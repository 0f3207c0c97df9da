#include "screen_layer.h"

namespace game {

void ScreenLayer::initLayout() {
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

core::Sprite& ScreenLayer::addSprite(std::string_view image, core::Vec2 position, int z) {
    auto sprite = core::Sprite::fromImage(image);
    sprite->setPosition(position);
    sprite->setScale(scaleX, scaleY);
    return addChild(std::move(sprite), z);
}

}  // namespace game
