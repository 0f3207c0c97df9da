/*
 * Makes sprites from the current engine's texture cache or as bare rectangles, setting the texture
 * rectangle and the node's content size together either way.
 */
#include "sprite.h"

#include "engine.h"
#include "texture.h"

namespace core {

std::unique_ptr<Sprite> Sprite::fromImage(std::string_view imageName) {
    auto sprite = std::make_unique<Sprite>();
    sprite->setTexture(Engine::current().textures().get(imageName), std::string(imageName));
    return sprite;
}

std::unique_ptr<Sprite> Sprite::withRect(Rect rect) {
    auto sprite = std::make_unique<Sprite>();
    sprite->textureRect_ = rect;
    sprite->setContentSize({rect.width(), rect.height()});
    return sprite;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture, std::string imageName) {
    texture_ = std::move(texture);
    imageName_ = std::move(imageName);
    // A null texture still replaces the image and its name, but leaves the rectangle and content
    // size as they were.
    if (texture_) {
        textureRect_ = {0, 0, float(texture_->width()), float(texture_->height())};
        setContentSize({float(texture_->width()), float(texture_->height())});
    }
}

}  // namespace core
