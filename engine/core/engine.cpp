#include "engine.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "engine/core/sound_engine.h"

namespace core {
namespace {
Engine* gCurrent = nullptr;

// Images kept decoded (and uploaded) after the scene that used them is gone: the level select
// screen's while a level runs, the level just played (its celebration included) while the
// level select screen runs, so going back and forth decodes nothing. Each screen is about
// 4.5 MB of pixels; with a renderer the driver holds them, on top of its own 80 MB.
constexpr size_t kSpareTextureBytes = 8u << 20;

void collect(Node& node, std::vector<Node*>& out) {
    out.push_back(&node);
    for (const auto& child : node.children()) collect(*child, out);
}
}  // namespace

Engine::Engine(EngineConfig config, EngineServices services)
    : config_(std::move(config)),
      sound_(services.sound),
      host_(services.host),
      renderer_(services.renderer),
      random_(std::move(services.random)),
      textures_(config_.assetRoot),
      settings_(config_.settingsFile ? SettingsStore(*config_.settingsFile) : SettingsStore()) {
    assert(!gCurrent && "only one engine at a time");
    if (!sound_) sound_ = (ownedSound_ = std::make_unique<audio::RecordingSoundEngine>()).get();
    if (!host_) host_ = (ownedHost_ = std::make_unique<RecordingHost>()).get();
    if (!renderer_) renderer_ = (ownedRenderer_ = std::make_unique<NullRenderer>()).get();
    if (!random_) random_ = systemRandom();
    textures_.setSpareBudget(kSpareTextureBytes);
    gCurrent = this;
}

Engine::~Engine() {
    // Scenes first: their nodes may still reach the engine's services while they go.
    pending_.reset();
    running_.reset();
    destroyRetiredNodes();
    app_.reset();
    gCurrent = nullptr;
}

Engine& Engine::current() {
    assert(gCurrent && "no engine is running");
    return *gCurrent;
}

bool Engine::exists() { return gCurrent != nullptr; }

void Engine::setDesignResolution(Size design, ResolutionPolicy policy) {
    designSize_ = design;
    policy_ = policy;
}

// Every mapping between the surface and the design area goes through here and the two
// functions below it, so touches land where the drawing put things.
Engine::EvenFit Engine::evenFit() const {
    const Size design = windowSize();
    EvenFit fit;
    if (design.width <= 0 || design.height <= 0 || frameSize_.width <= 0 || frameSize_.height <= 0) return fit;
    fit.scale = std::min(frameSize_.width / design.width, frameSize_.height / design.height);
    fit.margin = {(frameSize_.width - design.width * fit.scale) * 0.5f,
                  (frameSize_.height - design.height * fit.scale) * 0.5f};
    return fit;
}

Size Engine::windowSize() const { return designSize_ ? *designSize_ : frameSize_; }

Vec2 Engine::viewToDesign(Vec2 view) const { return {view.x, windowSize().height - view.y}; }

Vec2 Engine::pixelToView(Vec2 pixel) const {
    const Size design = windowSize();
    if (policy_ == ResolutionPolicy::ShowAll) {
        const EvenFit fit = evenFit();
        return {(pixel.x - fit.margin.x) / fit.scale, (pixel.y - fit.margin.y) / fit.scale};
    }
    return {pixel.x * design.width / frameSize_.width, pixel.y * design.height / frameSize_.height};
}

Vec2 Engine::designToPixel(Vec2 design) const {
    const Size window = windowSize();
    if (policy_ == ResolutionPolicy::ShowAll) {
        const EvenFit fit = evenFit();
        return {fit.margin.x + design.x * fit.scale, fit.margin.y + (window.height - design.y) * fit.scale};
    }
    return {design.x * frameSize_.width / window.width,
            (window.height - design.y) * frameSize_.height / window.height};
}

void Engine::runApplication(std::unique_ptr<Application> app) {
    assert(!app_ && "the application runs once per process");
    app_ = std::move(app);
    app_->launched();
}

void Engine::runFirstScene(std::unique_ptr<Scene> scene) {
    assert(!running_ && "a scene is already running");
    running_ = std::move(scene);
}

void Engine::replaceScene(std::unique_ptr<Scene> scene) {
    if (!running_) {
        running_ = std::move(scene);
        return;
    }
    pending_ = std::move(scene);
}

void Engine::end() {
    ended_ = true;
    looping_ = false;
    settings_.flush();
}

void Engine::enterBackground() {
    inBackground_ = true;
    if (app_) app_->enteredBackground();
}

void Engine::enterForeground() {
    inBackground_ = false;
    noteInput();
    // Whatever the surface showed before the host went away may be gone.
    renderer_->forgetFrame();
    if (app_) app_->willEnterForeground();
}

void Engine::updateTree(double dt) {
    // Walk a snapshot: nodes added now run from the next frame, removed ones are skipped.
    walk_.clear();
    collect(*running_, walk_);
    UpdatePass::begin();
    for (Node* node : walk_) {
        if (node->retired()) continue;
        node->timers().step(dt);
        if (node->retired()) continue;
        node->stepActions(dt);
        if (node->retired()) continue;
        node->update(dt);
    }
    UpdatePass::end();
}

void Engine::noteInput() {
    idle_ = 0;
    resting_ = false;
}

bool Engine::frame(double dt, bool draw) {
    if (!looping_ || ended_) return false;
    const uint64_t index = frames_;
    const bool hold = holdsIdleMotion();
    if (resting_) {
        // Held still: the clock runs, the picture and everything on it wait for the next input.
        time_ += dt;
        ++frames_;
        return false;
    }
    if (pending_) {
        std::unique_ptr<Scene> old = std::move(running_);
        running_ = std::move(pending_);
        old.reset();
        textures_.trimUnused();
    }
    if (running_) updateTree(dt);
    destroyRetiredNodes();
    time_ += dt;
    ++frames_;
    idle_ += dt;
    // This frame is still drawn; the rest begins with the next one. A screen whose own flow
    // still runs (a fall, a celebration, a pending change) is never cut short.
    if (restAfter_ > 0 && idle_ >= restAfter_ && !pending_ && running_) {
        const Layer* screen = running_->screen();
        if (!screen || screen->settled()) resting_ = true;
    }
    // A skipped picture leaves the last list as it was: drawAgain and the renderer's diff see
    // what is on the surface.
    if (!draw && !resting_) return false;
    drawList_.quads.clear();
    drawList_.designSize = windowSize();
    if (running_) {
        if (!idleHalfRate_) {
            buildDrawList(*running_, drawList_);
        } else if (hold) {
            // Held only from the frame just before: anything older would step back in time.
            buildDrawList(*running_, drawList_, heldFrame_ + 1 == index ? &held_ : nullptr, nullptr);
        } else {
            held_.entries.clear();
            held_.quads.clear();
            buildDrawList(*running_, drawList_, nullptr, &held_);
            heldFrame_ = index;
        }
    }
    if (policy_ == ResolutionPolicy::ShowAll) fitEvenly(drawList_);
    return renderer_->drawFrame(drawList_);
}

bool Engine::drawStill(double settle) {
    if (!running_) return false;
    walk_.clear();
    collect(*running_, walk_);
    UpdatePass::begin();
    for (Node* node : walk_)
        if (!node->retired()) node->stepActions(settle);
    UpdatePass::end();
    destroyRetiredNodes();
    renderer_->forgetFrame();
    drawList_.quads.clear();
    drawList_.designSize = windowSize();
    buildDrawList(*running_, drawList_);
    if (policy_ == ResolutionPolicy::ShowAll) fitEvenly(drawList_);
    return renderer_->drawFrame(drawList_);
}

bool Engine::onlyIdleMotion() const {
    if (resting_ || pending_ || !running_ || idle_ < kIdleMotionAfter) return false;
    const Layer* screen = running_->screen();
    return !screen || screen->settled();
}

const DrawList& Engine::drawList() { return drawList_; }

// Widens the list's area to the surface's proportions with the design area in the middle, and
// covers the strips on either side with the first quad's picture (the screen's background)
// stretched over the whole surface and dimmed. The strips go on top, so nothing that lies
// outside the design area (a piece before it falls in, a balloon rising off the top) shows.
void Engine::fitEvenly(DrawList& list) const {
    const EvenFit fit = evenFit();
    const Size design = list.designSize;
    const Vec2 offset{fit.margin.x / fit.scale, fit.margin.y / fit.scale};
    const Size area{design.width + 2 * offset.x, design.height + 2 * offset.y};
    if (offset.x < 0.5f / fit.scale && offset.y < 0.5f / fit.scale) return;  // no strip a pixel wide
    for (Quad& q : list.quads)
        for (Vec2& c : q.corners) c = c + offset;

    Quad backdrop;
    backdrop.color = {110, 110, 120, 255};
    if (!list.quads.empty() && list.quads.front().texture) {
        backdrop.texture = list.quads.front().texture;
        backdrop.uv = list.quads.front().uv;
        backdrop.blend = list.quads.front().blend;
    } else {
        backdrop.color = {40, 40, 48, 255};
    }
    // A strip is the part of the stretched backdrop between two points of the surface.
    auto strip = [&](Vec2 from, Vec2 to) {
        Quad q = backdrop;
        const std::array<Vec2, 4> at{Vec2{from.x, from.y}, Vec2{to.x, from.y}, Vec2{from.x, to.y}, Vec2{to.x, to.y}};
        for (size_t i = 0; i < 4; ++i) {
            q.corners[i] = at[i];
            // Bilinear in the backdrop's own corners (bottom-left, bottom-right, top-left, top-right).
            const float u = at[i].x / area.width, v = at[i].y / area.height;
            const Vec2 bottom = backdrop.uv[0] + (backdrop.uv[1] - backdrop.uv[0]) * u;
            const Vec2 top = backdrop.uv[2] + (backdrop.uv[3] - backdrop.uv[2]) * u;
            q.uv[i] = bottom + (top - bottom) * v;
        }
        list.quads.push_back(q);
    };
    if (offset.x > 0) {
        strip({0, 0}, {offset.x, area.height});
        strip({offset.x + design.width, 0}, {area.width, area.height});
    }
    if (offset.y > 0) {
        strip({offset.x, 0}, {offset.x + design.width, offset.y});
        strip({offset.x, offset.y + design.height}, {offset.x + design.width, area.height});
    }
    list.designSize = area;
}

void Engine::touches(TouchPhase phase, std::span<const TouchInput> input) {
    // In the background the game takes no touches: they must not play (and save) a level
    // unseen. A cancel still passes, so a host that cancels late loses nothing.
    if (input.empty() || ended_ || (inBackground_ && phase != TouchPhase::Cancelled)) return;
    noteInput();
    Layer* screen = runningScreen();
    if (!screen || !screen->touchEnabled()) return;
    std::vector<Touch> set;
    set.reserve(input.size());
    for (const auto& t : input) set.push_back({t.id, pixelToView(t.pixel)});
    switch (phase) {
        case TouchPhase::Began: screen->touchesBegan(set); break;
        case TouchPhase::Moved: screen->touchesMoved(set); break;
        case TouchPhase::Ended: screen->touchesEnded(set); break;
        case TouchPhase::Cancelled: screen->touchesCancelled(set); break;
    }
    destroyRetiredNodes();
}

void Engine::backKey() {
    if (ended_ || inBackground_) return;
    noteInput();
    Layer* screen = runningScreen();
    if (screen && screen->backKeyEnabled()) screen->backKeyPressed();
    destroyRetiredNodes();
}

void Engine::backKeyReleased() {
    if (ended_ || inBackground_) return;
    noteInput();
    Layer* screen = runningScreen();
    if (screen && screen->backKeyEnabled()) screen->backKeyReleased();
    destroyRetiredNodes();
}

}  // namespace core

namespace core {

void Engine::keyPressed(Key key) {
    if (ended_ || inBackground_) return;
    noteInput();
    if (Layer* screen = runningScreen()) screen->keyPressed(key);
    destroyRetiredNodes();
}

}  // namespace core
