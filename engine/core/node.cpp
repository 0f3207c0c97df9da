/*
 * Keeps the tree of nodes and steps their actions while letting those actions change both. Removal
 * detaches a subtree, stops its actions and timers and parks it in a shared list, so pointers held
 * by a walk stay valid until destroyRetiredNodes runs. Actions started during a step or an update
 * pass wait in incoming_ and join in a later stepActions. Children are put in order lazily, when
 * children() is read.
 */
#include "node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace core {
namespace {

std::vector<std::unique_ptr<Node>>& retiredNodes() {
    static std::vector<std::unique_ptr<Node>> nodes;
    return nodes;
}

uint64_t gArrivals = 0;
// Includes retired nodes until they are destroyed.
size_t gLiveNodes = 0;

}  // namespace

Node::Node() { ++gLiveNodes; }
Node::~Node() { --gLiveNodes; }

void Node::adopt(std::unique_ptr<Node> child, int z) {
    assert(child && !child->parent_ && "a node can have only one parent");
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++gArrivals;
    if (!children_.empty()) {
        const Node& last = *children_.back();
        // arrival_ only grows, so appending at an equal or higher z keeps the order; only a lower
        // z needs a sort.
        if (z < last.z_) childrenDirty_ = true;
    }
    children_.push_back(std::move(child));
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // Arrival numbers are unique, so no two children tie and the unstable sort still keeps
    // insertion order within one z.
    std::sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<std::unique_ptr<Node>>& Node::children() const {
    sortChildren();
    return children_;
}

void Node::setZ(int z) {
    if (z == z_) return;
    z_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

// With duplicate tags the lowest z wins, then the earliest arrival.
Node* Node::childByTag(int tag) const {
    for (const auto& c : children()) if (c->tag_ == tag) return c.get();
    return nullptr;
}

size_t Node::treeSize() const {
    size_t n = 1;
    for (const auto& c : children_) n += c->treeSize();
    return n;
}

// Marks every descendant too, because a walk's snapshot holds them individually and checks each
// one's own flag.
void Node::retireTree() {
    retired_ = true;
    stopAllActions();
    timers_.cancelAll();
    for (auto& c : children_) c->retireTree();
}

void Node::removeFromParent() {
    // A root, or a node already removed, has no parent, so a repeated call does nothing.
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    assert(it != siblings.end());
    // Ownership is taken before the erase, which would otherwise destroy this node inside its own
    // method.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    retireTree();
    retiredNodes().push_back(std::move(self));
}

Affine Node::localToParent() const {
    // Content box centred on the position, scaled, then turned clockwise.
    const float w = contentSize_.width, h = contentSize_.height;
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        const double rad = double(rotation_) * std::numbers::pi / 180.0;
        cs = float(std::cos(rad));
        sn = float(std::sin(rad));
    }
    // Clockwise in a y-up frame: (x, y) -> (x cos + y sin, -x sin + y cos).
    Affine m;
    m.a = cs * scaleX_;
    m.b = -sn * scaleX_;
    m.c = sn * scaleY_;
    m.d = cs * scaleY_;
    // Example: a 100 by 50 box at scale 2, unrotated, at (10, 20) gets tx = -100 + 10 = -90 and ty
    // = -50 + 20 = -30, so its middle (50, 25) maps to (10, 20).
    const Vec2 centre = {-w * 0.5f, -h * 0.5f};
    m.tx = m.a * centre.x + m.c * centre.y + position_.x;
    m.ty = m.b * centre.x + m.d * centre.y + position_.y;
    return m;
}

Rect Node::boundingBox() const {
    const float hw = contentSize_.width * 0.5f, hh = contentSize_.height * 0.5f;
    if (rotation_ == 0) {
        // Exact arithmetic for the common case, so a box at scale 0 is exactly its centre.
        const float ex = std::fabs(hw * scaleX_), ey = std::fabs(hh * scaleY_);
        return {position_.x - ex, position_.y - ey, position_.x + ex, position_.y + ey};
    }
    const Affine m = localToParent();
    const Vec2 corners[4] = {m.apply({0, 0}), m.apply({2 * hw, 0}), m.apply({0, 2 * hh}), m.apply({2 * hw, 2 * hh})};
    Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& p : corners) {
        r.minX = std::min(r.minX, p.x), r.maxX = std::max(r.maxX, p.x);
        r.minY = std::min(r.minY, p.y), r.maxY = std::max(r.maxY, p.y);
    }
    return r;
}

void Node::run(ActionPtr action) {
    assert(action && "running a null action");
    // The recorded pass lets stepActions hold the action back when this node's turn comes later in
    // the same walk.
    if (steppingActions_ || UpdatePass::active()) incoming_.push_back({std::move(action), UpdatePass::current()});
    else actions_.push_back(std::move(action));
}

void Node::stopAllActions() {
    ++actionEpoch_;
    if (steppingActions_) {
        // The action being stepped is still on the stack: drop them all after the step.
        incoming_.clear();
        // An action run after this point in the same step goes to incoming_ and survives, since
        // only actions_ is cleared afterwards.
        stopRequested_ = true;
        return;
    }
    actions_.clear();
    incoming_.clear();
}

// Actions still waiting to join have changed nothing yet, so only the running ones count.
bool Node::inIdleMotion() const {
    if (!children_.empty() || stopRequested_) return false;
    // all_of is true for an empty list, so a node without actions must be answered by its flag
    // first.
    if (actions_.empty()) return idleMotion_;
    return std::all_of(actions_.begin(), actions_.end(), [](const ActionPtr& a) { return a->idleMotion(); });
}

size_t Node::actionCount() const {
    // The running actions are already due to be dropped: three running, then a stop and one new
    // start, count as 1.
    if (stopRequested_) return incoming_.size();
    return actions_.size() + incoming_.size();
}

void Node::stepActions(double dt) {
    // Actions started since the last step join now, except those started during this very walk.
    if (!incoming_.empty()) {
        const bool inPass = UpdatePass::active();
        for (auto& in : incoming_)
            if (!inPass || in.pass != UpdatePass::current()) actions_.push_back(std::move(in.action));
        // Moving an action out leaves its pointer null, which marks the entry as joined; those
        // held back stay.
        std::erase_if(incoming_, [](const Incoming& in) { return !in.action; });
    }
    if (actions_.empty()) return;
    steppingActions_ = true;
    stopRequested_ = false;
    // run() diverts new actions to incoming_ while the flag is set, so actions_ cannot grow or
    // reallocate under the running step.
    for (size_t i = 0; i < actions_.size() && !stopRequested_; ++i) {
        if (actions_[i]->finished()) continue;
        actions_[i]->step(*this, dt);
    }
    steppingActions_ = false;
    if (stopRequested_) {
        actions_.clear();
        stopRequested_ = false;
    } else {
        std::erase_if(actions_, [](const ActionPtr& a) { return a->finished(); });
    }
}

void destroyRetiredNodes() {
    // Destroying a node can retire more (its destructor is plain, but be safe): loop until empty.
    auto& nodes = retiredNodes();
    while (!nodes.empty()) {
        // The list is emptied before anything is destroyed, so a node retired by a destructor
        // joins a fresh list, not the one being cleared.
        auto batch = std::move(nodes);
        nodes.clear();
        batch.clear();
    }
}

size_t retiredNodeCount() { return retiredNodes().size(); }
size_t liveNodeCount() { return gLiveNodes; }

}  // namespace core
