#include "host_bridge.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/play_rules.h"
#include "content/voice_lines.h"
#include "hosts/common/keys.h"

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

AndroidKey androidKey(int code) {
    // android.view.KeyEvent's codes.
    switch (code) {
        case 19: return {"Up"};            // KEYCODE_DPAD_UP (a d-pad or the arrow keys)
        case 20: return {"Down"};          // KEYCODE_DPAD_DOWN
        case 21: return {"Left"};          // KEYCODE_DPAD_LEFT
        case 22: return {"Right"};         // KEYCODE_DPAD_RIGHT
        case 23: return {"Return"};        // KEYCODE_DPAD_CENTER
        case 61: return {"Tab"};           // KEYCODE_TAB
        case 62: return {"Space"};         // KEYCODE_SPACE
        case 66: return {"Return"};        // KEYCODE_ENTER
        case 160: return {"Return"};       // KEYCODE_NUMPAD_ENTER
        case 111: return {"Escape"};       // KEYCODE_ESCAPE
        case 96: return {"A", true};       // KEYCODE_BUTTON_A
        case 97: return {"B", true};       // KEYCODE_BUTTON_B
        case 99: return {"X", true};       // KEYCODE_BUTTON_X
        case 100: return {"Y", true};      // KEYCODE_BUTTON_Y
        case 102: return {"LeftShoulder", true};   // KEYCODE_BUTTON_L1
        case 103: return {"RightShoulder", true};  // KEYCODE_BUTTON_R1
        case 106: return {"LeftStick", true};      // KEYCODE_BUTTON_THUMBL
        case 107: return {"RightStick", true};     // KEYCODE_BUTTON_THUMBR
        case 108: return {"Start", true};          // KEYCODE_BUTTON_START
        case 109: return {"Back", true};           // KEYCODE_BUTTON_SELECT
        case 110: return {"Guide", true};          // KEYCODE_BUTTON_MODE
        default: return {};
    }
}

void HostBridge::key(int androidKeyCode, bool down) {
    if (!live()) return;
    const AndroidKey k = androidKey(androidKeyCode);
    if (k.name.empty()) return;
    if (const auto key = k.button ? host::buttonNamed(k.name) : host::keyNamed(k.name)) host::sendKey(*engine_, *key, down);
}

void HostBridge::paused() {
    if (live()) engine_->enterBackground();
}

void HostBridge::resumed() {
    if (!live()) return;
    engine_->enterForeground();
    clock_.reset();  // the time spent in the background is not game time
}

void HostBridge::setLanguage(std::string_view tags) {
    std::string list(tags);
    std::replace(list.begin(), list.end(), ',', ':');
    const std::vector<std::string> asked{list};
    game::setDeviceLanguage(content::preferredLanguage(asked));
}

}  // namespace bridge
