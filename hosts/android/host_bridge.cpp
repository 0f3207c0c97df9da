#include "host_bridge.h"

#include "app/entry_points.h"
#include "engine/render/egl_surface.h"
#include "hosts/common/game_start.h"

namespace bridge {

HostBridge::HostBridge(core::HostServices& host) : host_(host) { renderer_.setPresentsEveryFrame(true); }

void HostBridge::setPresentOnDemand(bool onDemand) { renderer_.setPresentsEveryFrame(!onDemand); }

HostBridge::~HostBridge() = default;

bool HostBridge::configure(BridgeConfig config) {
    if (engine_) return false;
    config_ = std::move(config);
    return true;
}

void HostBridge::surfaceCreated(int width, int height) {
    if (engine_ && engine_->ended()) return;
    // The picture fills the surface as it is now, and touches map through the same size.
    renderer_.setViewportSize(width, height);
    // A surface that keeps its pixels across swaps needs no colour target of our own.
    renderer_.setSurfaceKeepsPixels(render::keepPixelsAcrossSwaps());
    if (!engine_) {
        host::GameStart start;
        start.config = {config_.assetRoot, config_.settingsFile};
        start.services.sound = &sound_;
        start.services.host = &host_;
        start.services.renderer = &renderer_;
        start.width = width;
        start.height = height;
        engine_ = host::startGame(std::move(start));
    } else {
        game::onSurfaceCreated(width, height);
    }
    clock_.reset();  // making or restoring the surface is no frame time
}

bool HostBridge::frame() {
    if (!engine_) return true;
    return step(clock_.tick(host::FrameClock::TimePoint::clock::now()));
}

bool HostBridge::step(double seconds) {
    if (!engine_) return true;
    frameDrawn_ = engine_->frame(host::clampFrameTime(seconds));
    return !engine_->ended();
}

void HostBridge::touches(core::TouchPhase phase, std::span<const core::TouchInput> fingers) {
    if (live()) engine_->touches(phase, fingers);
}

void HostBridge::backPressed() {
    if (live()) engine_->backKey();
}

void HostBridge::paused() {
    if (live()) engine_->enterBackground();
}

void HostBridge::resumed() {
    if (!live()) return;
    engine_->enterForeground();
    clock_.reset();  // the time spent in the background is not game time
}

}  // namespace bridge
