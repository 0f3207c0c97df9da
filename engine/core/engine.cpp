#include "engine.h"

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
    assert(policy == ResolutionPolicy::ExactFit);
    (void)policy;
    designSize_ = design;
}

Size Engine::windowSize() const { return designSize_ ? *designSize_ : frameSize_; }

Vec2 Engine::viewToDesign(Vec2 view) const { return {view.x, windowSize().height - view.y}; }

Vec2 Engine::pixelToView(Vec2 pixel) const {
    const Size design = windowSize();
    return {pixel.x * design.width / frameSize_.width, pixel.y * design.height / frameSize_.height};
}

Vec2 Engine::designToPixel(Vec2 design) const {
    const Size window = windowSize();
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
    if (app_) app_->enteredBackground();
}

void Engine::enterForeground() {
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

void Engine::frame(double dt) {
    if (!looping_ || ended_) return;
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
    drawList_.quads.clear();
    drawList_.designSize = windowSize();
    if (running_) buildDrawList(*running_, drawList_);
    renderer_->drawFrame(drawList_);
}

const DrawList& Engine::drawList() { return drawList_; }

void Engine::touches(TouchPhase phase, std::span<const TouchInput> input) {
    if (input.empty() || ended_) return;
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
    if (ended_) return;
    Layer* screen = runningScreen();
    if (screen && screen->backKeyEnabled()) screen->backKeyPressed();
    destroyRetiredNodes();
}

}  // namespace core
