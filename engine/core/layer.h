#pragma once
// Screens: a scene holds one layer, and the layer receives input while its scene runs.

#include <span>
#include <string_view>

#include "node.h"

namespace core {

// One finger. `location` is in view coordinates: design units from the top-left corner,
// y downwards, with the surface's stretching already undone.
// Keys and gamepad buttons for play without dragging, as every host names them: the arrows or
// the d-pad, Select (Return, Space, the gamepad's A), Tab, and any other gamepad button. The
// Back key (Escape, the gamepad's B) keeps its own path, backKey().
enum class Key { Left, Right, Up, Down, Select, Tab, OtherButton };

struct Touch {
    int id = 0;
    Vec2 location;
};
using TouchSet = std::span<const Touch>;

class Layer : public Node {
public:
    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool touchEnabled() const { return touchEnabled_; }
    void setBackKeyEnabled(bool on) { backKeyEnabled_ = on; }
    bool backKeyEnabled() const { return backKeyEnabled_; }

    virtual void touchesBegan(TouchSet) {}
    virtual void touchesMoved(TouchSet) {}
    virtual void touchesEnded(TouchSet) {}
    virtual void touchesCancelled(TouchSet) {}
    virtual void backKeyPressed() {}
    virtual void backKeyReleased() {}
    // A key or gamepad button for play without dragging (the Back key comes as backKeyPressed).
    virtual void keyPressed(Key) {}
    // False while the screen's own flow still runs something that must not be held still or cut
    // short (an entry fall, a celebration, a pending screen change); the engine rests only when true.
    virtual bool settled() const { return true; }

    // The screen's class name, as dumps and tests see it.
    virtual std::string_view screenName() const { return "Layer"; }
    std::string_view kind() const override { return "layer"; }

private:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
};

class Scene : public Node {
public:
    // The screen layer: the first child that is a layer, or nullptr.
    Layer* screen() const;
    std::string_view kind() const override { return "scene"; }

    // A new scene holding `layer` as its only child.
    static std::unique_ptr<Scene> holding(std::unique_ptr<Layer> layer);
};

}  // namespace core
