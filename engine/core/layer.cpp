/*
 * Finds a scene's layer by a type check on every call, in z order, so no stored pointer can go
 * stale.
 */
#include "layer.h"

namespace core {

Layer* Scene::screen() const {
    for (const auto& child : children())
        if (auto* layer = dynamic_cast<Layer*>(child.get())) return layer;
    return nullptr;
}

std::unique_ptr<Scene> Scene::holding(std::unique_ptr<Layer> layer) {
    auto scene = std::make_unique<Scene>();
    if (layer) scene->addChild(std::move(layer));
    return scene;
}

}  // namespace core
