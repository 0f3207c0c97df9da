#pragma once
// A node that shows an image, or a plain rectangle when made without one.

#include <memory>
#include <string>
#include <string_view>

#include "node.h"

namespace core {

class Texture;

class Sprite : public Node {
public:
    // From an image file in the current engine's texture cache; content size = image size.
    static std::unique_ptr<Sprite> fromImage(std::string_view imageName);
    // Without an image: a white rectangle of the given size (draws nothing at opacity 0).
    static std::unique_ptr<Sprite> withRect(Rect textureRect);

    void setTexture(std::shared_ptr<Texture> texture, std::string imageName);
    // The file shown now; empty for a sprite made without an image.
    const std::string& imageName() const { return imageName_; }
    const Texture* texture() const { return texture_.get(); }
    Rect textureRect() const { return textureRect_; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    std::string_view kind() const override { return "sprite"; }

private:
    std::shared_ptr<Texture> texture_;
    std::string imageName_;
    Rect textureRect_{};
    Color color_{};
};

}  // namespace core
