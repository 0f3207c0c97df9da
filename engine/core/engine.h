#pragma once
// The frame loop and the services around it. One engine runs at a time; game code reaches it
// through Engine::current(). The host owns the clock: it calls frame(dt) and passes input in.
// Everything happens on the host's one thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "application.h"
#include "geometry.h"
#include "host_services.h"
#include "layer.h"
#include "notification_center.h"
#include "random_source.h"
#include "renderer.h"
#include "settings_store.h"
#include "texture.h"

namespace audio {
class SoundEngine;
}

namespace core {

// ExactFit stretches the design area over the whole surface, each axis on its own; ShowAll
// scales it evenly to fit and fills the strips left over with the background, dimmed.
enum class ResolutionPolicy { ExactFit = 0, ShowAll };
enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger as the host reports it, in surface pixels from the top-left corner.
struct TouchInput {
    int id = 0;
    Vec2 pixel;
};

struct EngineConfig {
    std::filesystem::path assetRoot;
    std::optional<std::filesystem::path> settingsFile;  // none: settings live in memory only
};

// Borrowed services: each must outlive the engine. Missing ones get quiet defaults.
struct EngineServices {
    audio::SoundEngine* sound = nullptr;
    HostServices* host = nullptr;
    Renderer* renderer = nullptr;
    std::unique_ptr<RandomSource> random;  // default: the system source
};

class Engine {
public:
    Engine(EngineConfig config, EngineServices services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine alive now; asserts if there is none.
    static Engine& current();
    static bool exists();

    // ---- services ----
    audio::SoundEngine& sound() { return *sound_; }
    HostServices& host() { return *host_; }
    Renderer& renderer() { return *renderer_; }
    RandomSource& random() { return *random_; }
    TextureCache& textures() { return textures_; }
    SettingsStore& settings() { return settings_; }
    NotificationCenter& notifications() { return notifications_; }

    // ---- the drawing view ----
    bool viewAttached() const { return viewAttached_; }
    void attachView() { viewAttached_ = true; }
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size frameSize() const { return frameSize_; }
    void setDesignResolution(Size design, ResolutionPolicy policy);
    ResolutionPolicy resolutionPolicy() const { return policy_; }
    void setResolutionPolicy(ResolutionPolicy policy) { policy_ = policy; }
    // The area screens lay themselves out in: the design size once it is set.
    Size windowSize() const;
    // View coordinates (y down) to design units with the origin bottom-left (y up).
    Vec2 viewToDesign(Vec2 view) const;
    // Surface pixels to view coordinates, undoing the stretch.
    Vec2 pixelToView(Vec2 pixel) const;
    Vec2 designToPixel(Vec2 design) const;
    // Where the design area lies on the surface under ShowAll: the even scale from design
    // units to pixels and the size of the strips left and below, in pixels.
    struct EvenFit {
        float scale = 1;
        Vec2 margin;
    };
    EvenFit evenFit() const;

    // ---- the loop ----
    void setFrameInterval(double seconds) { frameInterval_ = seconds; }
    double frameInterval() const { return frameInterval_; }
    void setShowStats(bool on) { showStats_ = on; }
    bool showStats() const { return showStats_; }

    // Takes the application object and calls its launch at once.
    void runApplication(std::unique_ptr<Application> app);
    Application* application() const { return app_.get(); }

    void runFirstScene(std::unique_ptr<Scene> scene);
    // Takes effect at the start of the next frame; the old scene goes with its actions and
    // timers. A later request before that frame wins.
    void replaceScene(std::unique_ptr<Scene> scene);
    Scene* runningScene() const { return running_.get(); }
    Layer* runningScreen() const { return running_ ? running_->screen() : nullptr; }
    bool sceneChangePending() const { return pending_ != nullptr; }

    // Asks the host to finish; the loop stops at once.
    void end();
    bool ended() const { return ended_; }
    // For a host that cannot quit (a browser page), once the game has ended: the running
    // screen's actions are run `settle` seconds on, so whatever was dropping or growing in
    // lands, and the whole screen is drawn once more, from scratch. Timers do not run, so the
    // screen stays. False when nothing was drawn.
    bool drawStill(double settle);

    void stopLoop() { looping_ = false; }
    void startLoop() { looping_ = true; }
    bool looping() const { return looping_; }

    // The host's background and foreground notices, passed to the application. In between,
    // touches and the Back key are dropped.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return inBackground_; }

    // One frame of `dt` seconds: scene change, timers, actions, particles, clean-up, drawing.
    // Does nothing while the loop is stopped or after end. Returns whether the renderer drew a
    // new picture, which the host then presents; a frame that looks like the last draws none.
    // With `draw` false the frame steps everything the same and draws nothing (a host skipping
    // a picture, see onlyIdleMotion); the frame a rest begins on is still drawn.
    bool frame(double dt, bool draw = true);
    // Seconds of frames run so far.
    double time() const { return time_; }
    uint64_t frames() const { return frames_; }

    // Whether nothing but the screen's idle motions (rocking, confetti) changes the picture: no
    // input for kIdleMotionAfter seconds of frames, no scene change pending, the screen's own flow
    // settled. A host may then draw only every second frame: they move too slowly to need more.
    bool onlyIdleMotion() const;
    // Long enough for what an input starts and settled() does not see (a snap, a burst) to end.
    static constexpr double kIdleMotionAfter = 1.0;

    // Idle motions on a grid of every second frame (off by default; a window turns it on). A
    // node in idle motion (Node::inIdleMotion: the rocking, the confetti) is drawn on every
    // other frame as the frame before drew it, while the rest (a dragged piece) is drawn as it
    // is. Only the pictures change: every node steps every frame as before.
    void setIdleMotionHalfRate(bool on) { idleHalfRate_ = on; }
    bool idleMotionHalfRate() const { return idleHalfRate_; }
    // Whether the coming frame is off that grid, so its idle motions show as on the last one.
    bool holdsIdleMotion() const { return idleHalfRate_ && frames_ % 2 == 1; }
    // Whether the coming frame would show nothing new: only idle motion moves, and it is held.
    // A host may then leave it undrawn.
    bool nothingNewToShow() const { return holdsIdleMotion() && onlyIdleMotion(); }

    // ---- input, handed to the running screen ----
    void touches(TouchPhase phase, std::span<const TouchInput> touches);
    void backKey();
    // The Back key let go. Only hosts that see it say so, once, with setBackKeyUps(true);
    // elsewhere a press is all there is.
    void backKeyReleased();
    void setBackKeyUps(bool on) { backKeyUps_ = on; }
    bool backKeyUps() const { return backKeyUps_; }
    // One key or button pressed, handed to the running screen.
    void keyPressed(Key key);

    // ---- rest when nobody plays ----
    // After `seconds` of frames with no input (touch, key, button, Back, foreground), and once
    // the running screen says its own flow is settled, the engine rests: frames step nothing and
    // draw nothing (frame() returns false at once) until the next input, which wakes it exactly
    // where it was and is then handled as usual. 0 never rests.
    void setRestAfter(double seconds) { restAfter_ = seconds; }
    double restAfter() const { return restAfter_; }
    // Whether the engine rests now: nothing needs drawing until the next input. Hosts may wait
    // for input instead of running frames, and let the screen sleep.
    bool resting() const { return resting_; }
    // Ends a rest without input of the game's own (the host's surface changed size).
    void wake() { noteInput(); }
    // Draws the last frame's picture again, as it was: for a host whose surface lost it while
    // nothing runs (resting). Whether the renderer drew.
    bool drawAgain() { return renderer_->drawFrame(drawList_); }

    // The list the last frame drew, for renderers that are not attached to the loop.
    const DrawList& drawList();

private:
    void fitEvenly(DrawList& list) const;
    // Input arrived: idle time starts again and a rest ends.
    void noteInput();
    void updateTree(double dt);

    EngineConfig config_;
    audio::SoundEngine* sound_;
    HostServices* host_;
    Renderer* renderer_;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<audio::SoundEngine> ownedSound_;
    std::unique_ptr<HostServices> ownedHost_;
    std::unique_ptr<Renderer> ownedRenderer_;

    TextureCache textures_;
    SettingsStore settings_;
    NotificationCenter notifications_;

    bool viewAttached_ = false;
    Size frameSize_{1024, 768};
    std::optional<Size> designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    double frameInterval_ = 1.0 / 60;
    bool showStats_ = false;

    std::unique_ptr<Application> app_;
    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> pending_;
    bool ended_ = false;
    bool inBackground_ = false;
    bool backKeyUps_ = false;
    bool looping_ = true;
    double time_ = 0;
    uint64_t frames_ = 0;
    double restAfter_ = 0;
    double idle_ = 0;  // seconds of frames since the last input
    bool resting_ = false;

    std::vector<Node*> walk_;
    DrawList drawList_;
    bool idleHalfRate_ = false;
    HeldMotion held_;  // what the idle motions looked like in the list of frame heldFrame_
    uint64_t heldFrame_ = UINT64_MAX;
};

}  // namespace core
