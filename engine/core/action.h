#pragma once
// Timed changes to a node. An action is stepped once per frame with the frame's dt; it uses
// up what it needs and hands back the time left over, so sequences and repeats stay exact
// however the frames fall. A finished move, rotate or scale lands exactly on its end value.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry.h"

namespace core {

class Node;
class Texture;

class Action {
public:
    virtual ~Action() = default;

    // Advances the action on `target` by `dt` seconds. Returns the time left over once the
    // action has finished (0 or more), or a negative value while it is still running.
    double step(Node& target, double dt);

    bool finished() const { return finished_; }

    // Back to the state before the first step, so a repeat can run it again.
    virtual void reset() { started_ = false; finished_ = false; }

    static constexpr double kRunning = -1.0;

    // A slow motion that runs while nobody plays (rocking): a host may show it on a grid of
    // every second frame, see Engine::setIdleMotionHalfRate. Changes nothing the action does.
    bool idleMotion() const { return idleMotion_; }
    void setIdleMotion(bool on) { idleMotion_ = on; }

protected:
    virtual void start(Node& /*target*/) {}
    virtual double advance(Node& target, double dt) = 0;

private:
    bool started_ = false;
    bool finished_ = false;
    bool idleMotion_ = false;
};

using ActionPtr = std::unique_ptr<Action>;

// Factories. Durations in seconds, angles in degrees (positive turns clockwise).
ActionPtr moveTo(double seconds, Vec2 to);
ActionPtr rotateTo(double seconds, float degrees);
ActionPtr scaleTo(double seconds, float scaleX, float scaleY);
ActionPtr scaleTo(double seconds, float uniform);
ActionPtr fadeIn(double seconds);
ActionPtr fadeOut(double seconds);
ActionPtr delay(double seconds);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr repeatForever(ActionPtr body);
ActionPtr call(std::function<void()> fn);
ActionPtr callWithNode(std::function<void(Node&)> fn);
ActionPtr callWithNodeAndData(std::function<void(Node&, void*)> fn, void* data);
// Shows each image for `secondsPerFrame` on a sprite, in order; the images come from the
// current engine's texture cache.
ActionPtr animateFrames(std::vector<std::string> imageNames, double secondsPerFrame);

// `action` itself, marked as an idle motion.
ActionPtr idleMotion(ActionPtr action);

template <class... A>
ActionPtr sequence(A&&... steps) {
    std::vector<ActionPtr> list;
    (list.push_back(std::forward<A>(steps)), ...);
    return sequence(std::move(list));
}

}  // namespace core
