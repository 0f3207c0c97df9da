/*
 * Runs timed changes on nodes by passing a frame's dt down a tree of actions and handing unused
 * time back up. Action::step calls start once, then advance; a result of 0 or more marks the
 * action finished, a negative one means it needs another frame. Timed actions share Interval's
 * clock and supply only the value for a given progress, while Sequence and RepeatForever feed
 * leftover time to the next step or pass. A finished action must be reset before it is stepped
 * again.
 */
#include "action.h"

#include <cassert>

#include "engine.h"
#include "node.h"
#include "sprite.h"
#include "texture.h"

namespace core {
namespace {

// Frames of 1/60 s add up to a hair under a round duration; treat that as reached.
constexpr double kEpsilon = 1e-9;

class Interval : public Action {
public:
    // A negative duration becomes 0, and a duration of 0 finishes on the first step.
    explicit Interval(double seconds) : duration_(seconds < 0 ? 0 : seconds) {}
    void reset() override { Action::reset(), elapsed_ = 0; }

protected:
    // Applies progress t in [0, 1]; t == 1 must land exactly on the end value.
    virtual void apply(Node& target, float t) = 0;

    double advance(Node& target, double dt) override {
        elapsed_ += dt;
        // With a duration of 0.5, elapsed 0.49 and dt 0.02, this applies 1 and returns about 0.01.
        // The max is needed because the epsilon can end the action a hair early, and a tiny
        // negative remainder would read as still running. A zero duration ends here too, so the
        // division below never sees it.
        if (elapsed_ + kEpsilon >= duration_) {
            apply(target, 1.0f);
            return std::max(0.0, elapsed_ - duration_);
        }
        apply(target, float(elapsed_ / duration_));
        return kRunning;
    }

    double duration_;
    double elapsed_ = 0;
};

// Returns `to` itself at the end, since from + (to - from) can miss it by a rounding error.
float lerp(float from, float to, float t) { return t >= 1.0f ? to : from + (to - from) * t; }

class MoveTo final : public Interval {
public:
    MoveTo(double s, Vec2 to) : Interval(s), to_(to) {}
    // The origin is read on the first step, not at construction, so a move inside a sequence sets
    // off from wherever the earlier steps left the node. A reset makes the next step read it
    // again.
    void start(Node& n) override { from_ = n.position(); }
    void apply(Node& n, float t) override { n.setPosition({lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)}); }

private:
    Vec2 from_, to_;
};

class RotateTo final : public Interval {
public:
    RotateTo(double s, float to) : Interval(s), to_(to) {}
    void start(Node& n) override { from_ = n.rotation(); }
    void apply(Node& n, float t) override { n.setRotation(lerp(from_, to_, t)); }

private:
    float from_ = 0, to_;
};

class ScaleTo final : public Interval {
public:
    ScaleTo(double s, float sx, float sy) : Interval(s), toX_(sx), toY_(sy) {}
    void start(Node& n) override { fromX_ = n.scaleX(), fromY_ = n.scaleY(); }
    void apply(Node& n, float t) override { n.setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }

private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class FadeTo final : public Interval {
public:
    FadeTo(double s, int to) : Interval(s), to_(float(to)) {}
    void start(Node& n) override { from_ = float(n.opacity()); }
    // The cast truncates, so adding 0.5 rounds to nearest: halfway from 255 to 0 is 127.5, stored
    // as 128.
    void apply(Node& n, float t) override { n.setOpacity(uint8_t(lerp(from_, to_, t) + 0.5f)); }

private:
    float from_ = 0, to_;
};

class Delay final : public Interval {
public:
    using Interval::Interval;
    void apply(Node&, float) override {}
};

class Animate final : public Interval {
public:
    // The Interval base is initialised before the members, so names.size() is read before names is
    // moved from.
    Animate(std::vector<std::string> names, double perFrame)
        : Interval(perFrame * double(names.size())), names_(std::move(names)), perFrame_(perFrame) {}

    // Textures are looked up again on each start and held until the next one. Setting shown_ to -1
    // makes the first apply set a texture even if the sprite showed that frame before.
    void start(Node& n) override {
        frames_.clear();
        for (const auto& name : names_) frames_.push_back(Engine::current().textures().get(name));
        shown_ = -1;
        (void)n;
    }

    // On a node that is not a Sprite this shows nothing, but the time still runs.
    void apply(Node& n, float t) override {
        auto* sprite = dynamic_cast<Sprite*>(&n);
        if (!sprite || frames_.empty()) return;
        // With 0.1 s per frame, 0.25 s elapsed gives index 2. The epsilon keeps a quotient such as
        // 2.9999999999 from showing the old frame once more. If perFrame_ is 0 the duration is 0
        // as well, so t is 1 and the division is skipped.
        int index = t >= 1.0f ? int(frames_.size()) - 1 : int(elapsed_ / perFrame_ + kEpsilon);
        index = std::clamp(index, 0, int(frames_.size()) - 1);
        if (index != shown_) {
            sprite->setTexture(frames_[size_t(index)], names_[size_t(index)]);
            shown_ = index;
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<std::shared_ptr<Texture>> frames_;
    double perFrame_;
    int shown_ = -1;
};

class Instant final : public Action {
public:
    explicit Instant(std::function<void(Node&)> fn) : fn_(std::move(fn)) {}
    // Takes no time: the whole dt goes on to whatever follows in the same frame.
    double advance(Node& target, double dt) override {
        fn_(target);
        return dt;
    }

private:
    std::function<void(Node&)> fn_;
};

class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {}
    // Resets the steps as well, because step() asserts that an action has not finished.
    void reset() override {
        Action::reset();
        current_ = 0;
        for (auto& s : steps_) s->reset();
    }

protected:
    double advance(Node& target, double dt) override {
        const auto epoch = target.actionEpoch();
        while (current_ < steps_.size()) {
            double left = steps_[current_]->step(target, dt);
            // A call-back stopped this node's actions: this sequence is gone, do nothing more.
            if (target.actionEpoch() != epoch) return kRunning;
            if (left < 0) return kRunning;
            // A delay of 0.1 s stepped by 0.25 s leaves 0.15 s, which the next step receives
            // within this same frame.
            dt = left;
            ++current_;
        }
        // Also reached by an empty sequence, which finishes at once with all its time left.
        return dt;
    }

private:
    std::vector<ActionPtr> steps_;
    size_t current_ = 0;
};

class RepeatForever final : public Action {
public:
    explicit RepeatForever(ActionPtr body) : body_(std::move(body)) {}
    void reset() override { Action::reset(), body_->reset(); }

protected:
    double advance(Node& target, double dt) override {
        const auto epoch = target.actionEpoch();
        for (;;) {
            double left = body_->step(target, dt);
            // Both cases leave before body_ is touched again; the epoch is compared through the
            // target, not through a member.
            if (target.actionEpoch() != epoch || left < 0) return kRunning;
            body_->reset();
            // A body that takes no time would spin for ever within one frame.
            if (left >= dt) return kRunning;
            // A body of 0.4 s given 1 s runs twice, leaving 0.6 and then 0.2, and ends the frame
            // 0.2 s into its third pass.
            dt = left;
        }
    }

private:
    ActionPtr body_;
};

}  // namespace

double Action::step(Node& target, double dt) {
    assert(!finished_ && "stepping a finished action");
    if (!started_) {
        started_ = true;
        start(target);
    }
    double left = advance(target, dt);
    // A remainder of exactly 0 counts as finished.
    if (left >= 0) finished_ = true;
    return left;
}

ActionPtr moveTo(double s, Vec2 to) { return std::make_unique<MoveTo>(s, to); }
ActionPtr rotateTo(double s, float degrees) { return std::make_unique<RotateTo>(s, degrees); }
ActionPtr scaleTo(double s, float sx, float sy) { return std::make_unique<ScaleTo>(s, sx, sy); }
ActionPtr scaleTo(double s, float uniform) { return std::make_unique<ScaleTo>(s, uniform, uniform); }
// Both fades start from the node's current opacity, so fading in a node already at 255 changes
// nothing visible.
ActionPtr fadeIn(double s) { return std::make_unique<FadeTo>(s, 255); }
ActionPtr fadeOut(double s) { return std::make_unique<FadeTo>(s, 0); }
ActionPtr delay(double s) { return std::make_unique<Delay>(s); }
ActionPtr sequence(std::vector<ActionPtr> steps) { return std::make_unique<Sequence>(std::move(steps)); }
ActionPtr repeatForever(ActionPtr body) { return std::make_unique<RepeatForever>(std::move(body)); }

// Marks only the action passed in; steps inside a sequence or repeat are not marked with it.
ActionPtr idleMotion(ActionPtr action) {
    action->setIdleMotion(true);
    return action;
}

ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Instant>([fn = std::move(fn)](Node&) { fn(); });
}

ActionPtr callWithNode(std::function<void(Node&)> fn) { return std::make_unique<Instant>(std::move(fn)); }

// Only the pointer is kept, so `data` must stay valid for as long as the action can still run,
// repeats included.
ActionPtr callWithNodeAndData(std::function<void(Node&, void*)> fn, void* data) {
    return std::make_unique<Instant>([fn = std::move(fn), data](Node& n) { fn(n, data); });
}

ActionPtr animateFrames(std::vector<std::string> names, double perFrame) {
    return std::make_unique<Animate>(std::move(names), perFrame);
}

}  // namespace core
