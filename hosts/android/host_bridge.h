#pragma once
// What a mobile host drives, free of JNI: the engine with the services a host provides, the
// frame clock, and the input the host hands over. The JNI natives are thin wrappers over one
// HostBridge; tests can drive one directly.
//
// Everything here runs on the host's rendering thread. A host that receives input on another
// thread (an Android UI thread) queues it onto the rendering thread first.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/sound_engine.h"

#include <string_view>
#include "engine/core/engine.h"
#include "engine/render/gl_renderer.h"
#include "hosts/common/frame_step.h"

namespace bridge {

// The shared name of an Android key code ("Left", "Return", "A", "DPadLeft", …) and whether it
// is a gamepad button; an empty name for a code the game does not use.
struct AndroidKey {
    std::string_view name;
    bool button = false;
};
AndroidKey androidKey(int keyCode);

struct BridgeConfig {
    std::filesystem::path assetRoot = "assets";
    std::optional<std::filesystem::path> settingsFile;  // none: progress lives in memory only
};

class HostBridge {
public:
    // `host` receives the open-URL requests and must outlive the bridge.
    explicit HostBridge(core::HostServices& host);
    ~HostBridge();
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;

    // Where assets and progress live. Taken only before the first surface; false afterwards.
    bool configure(BridgeConfig config);

    // The host created its surface of `width` × `height` pixels. The first call makes the
    // engine and starts the game; later ones restore graphics resources, and the picture and
    // the touches both follow a new size.
    void surfaceCreated(int width, int height);

    // One frame timed by the bridge's monotonic clock, or one of exactly `seconds` (clamped).
    // Both return false once the game has ended the application; the host then finishes its
    // process. Before the first surface they do nothing and return true.
    bool frame();
    bool step(double seconds);
    // Whether the last frame drew a new picture. A frame that would look like the one before
    // draws nothing; a host that presents on demand swaps only after frames that drew.
    bool frameDrawn() const { return frameDrawn_; }
    // By default the host is taken to present after every frame, drawn or not (a GL view in
    // continuous mode swaps after each frame call), so every frame leaves the whole picture
    // on the surface. A host that presents on demand says so here and then presents only
    // when frameDrawn says so.
    void setPresentOnDemand(bool onDemand);

    // Touches in surface pixels from the top-left corner; ignored before the first surface
    // and after the end.
    void touches(core::TouchPhase phase, std::span<const core::TouchInput> fingers);
    void backPressed();
    // A key or gamepad button by its Android key code (KeyEvent.KEYCODE_*), down or up: the
    // d-pad and arrows, Enter, Space, Tab and the gamepad's buttons play without dragging
    // (when a parent turned it on); Escape and the gamepad's B are the Back key. Other codes
    // are ignored.
    void key(int androidKeyCode, bool down);
    // Whether the game rests (nobody played for three minutes): frames draw nothing until the
    // next input, so a host may stop asking for them and let the screen sleep.
    bool resting() const { return engine_ && engine_->resting(); }
    void paused();
    void resumed();
    // The device's languages, best first, as BCP 47 tags ("pt-BR", or LocaleList's
    // "de-DE,en-US"): the game speaks the first it knows, else English. Any time; the voice and
    // the parents' screen follow from the next screen built.
    static void setLanguage(std::string_view tags);

    bool started() const { return engine_ != nullptr; }
    bool ended() const { return engine_ && engine_->ended(); }
    // Draws into the GL context current on the calling thread; skips frames while there is none.
    const render::GlRenderer& renderer() const { return renderer_; }

private:
    bool live() const { return engine_ && !engine_->ended(); }

    core::HostServices& host_;
    BridgeConfig config_;
    audio::SilentSoundEngine sound_;
    render::GlRenderer renderer_;
    host::FrameClock clock_;
    bool frameDrawn_ = false;
    std::unique_ptr<core::Engine> engine_;  // last: it borrows the services above
};

}  // namespace bridge
