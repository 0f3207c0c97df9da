#pragma once
// The scene graph. A parent owns its children; game code keeps plain pointers into the tree.
// Children are drawn in z-order, then in the order they were added. A node's children are
// placed relative to the bottom-left corner of its content box; every position is the
// position of the node's centre (the anchor is always the middle).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "action.h"
#include "geometry.h"
#include "timers.h"

namespace core {

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- tree ----
    // Takes ownership of `child` and returns it. A child added while the engine is stepping
    // runs its actions from the next frame on.
    template <class T>
    T& addChild(std::unique_ptr<T> child, int z = 0) {
        T& ref = *child;
        adopt(std::unique_ptr<Node>(std::move(child)), z);
        return ref;
    }

    // Detaches this node from its parent, stops its and its descendants' actions and timers,
    // and destroys it once the engine's current step is over, so it is safe to call from the
    // node's own call-backs. Pointers to it stay valid until then. No-op without a parent.
    void removeFromParent();

    // First child with `tag`, or nullptr.
    Node* childByTag(int tag) const;
    Node* parent() const { return parent_; }
    // Children in draw order.
    const std::vector<std::unique_ptr<Node>>& children() const;
    // This node and all its descendants.
    size_t treeSize() const;

    // ---- properties ----
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    float x() const { return position_.x; }
    float y() const { return position_.y; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    // Degrees; positive turns clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    int z() const { return z_; }
    // Re-sorts the node among its siblings; it keeps its place among equal z-orders.
    void setZ(int z);
    std::optional<int> tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s) { contentSize_ = s; }

    // Box of the content rectangle after position, centre anchor, scale and rotation, in the
    // parent's coordinates.
    Rect boundingBox() const;
    // Maps this node's local coordinates (origin at its content's bottom-left) to its parent's.
    Affine localToParent() const;

    // ---- actions ----
    // Starts `action` on this node alongside any already running.
    void run(ActionPtr action);
    // Stops and discards every action of this node. Safe from inside one of its call-backs.
    void stopAllActions();
    size_t actionCount() const;
    // Changes whenever stopAllActions runs; a running composite action uses it to notice that
    // it was stopped from one of its own call-backs.
    uint32_t actionEpoch() const { return actionEpoch_; }
    // Whether what moves this node is idle motion only, so a host may show it on a half-rate
    // grid: it has no children and either runs actions that are all idle motions, or is marked
    // (its own update moves it slowly, confetti) and runs no other action.
    bool inIdleMotion() const;
    void setIdleMotion(bool on) { idleMotion_ = on; }
    // Unique among the nodes added to a parent so far (0 for a root).
    uint64_t arrival() const { return arrival_; }

    // ---- timers ----
    Timers& timers() { return timers_; }
    const Timers& timers() const { return timers_; }

    // ---- per frame, called by the engine ----
    void stepActions(double dt);
    virtual void update(double /*dt*/) {}

    // What dumps and draw lists call this node.
    virtual std::string_view kind() const { return "node"; }
    bool retired() const { return retired_; }

private:
    void adopt(std::unique_ptr<Node> child, int z);
    void sortChildren() const;
    void retireTree();

    Node* parent_ = nullptr;
    mutable std::vector<std::unique_ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
    uint64_t arrival_ = 0;

    Vec2 position_{};
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    uint8_t opacity_ = 255;
    int z_ = 0;
    std::optional<int> tag_;
    Size contentSize_{};
    bool retired_ = false;
    bool idleMotion_ = false;

    std::vector<ActionPtr> actions_;
    struct Incoming {
        ActionPtr action;
        uint64_t pass;  // the walk it was started in
    };
    std::vector<Incoming> incoming_;  // started during a walk or a step: join at the next step
    bool steppingActions_ = false;
    bool stopRequested_ = false;
    uint32_t actionEpoch_ = 0;

    Timers timers_;
};

// Destroys the nodes removed since the last call. The engine calls this after each frame and
// after each input event; nothing else needs to.
void destroyRetiredNodes();
size_t retiredNodeCount();
// Nodes alive in the process, for leak checks.
size_t liveNodeCount();

}  // namespace core
