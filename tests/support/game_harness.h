#pragma once
// Drives the real game in-process the way a host does: an engine with recording services,
// the launch through the surface entry point, frames of exactly 1/60 s, and touches in design
// units through the engine's input path.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sound_engine.h"
#include "engine/core/engine.h"

namespace testing_support {

// The generated asset pack: $SHAPE_PUZZLE_ASSETS, else build/assets beside the test binary.
std::filesystem::path assetRoot();

struct HarnessOptions {
    int width = 1024, height = 768;
    uint64_t seed = 1;
    std::optional<std::filesystem::path> settingsFile;
    std::optional<std::filesystem::path> assets;
    bool launch = true;  // run the first surface initialisation (starts the main screen)
};

class GameHarness {
public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();

    core::Engine& engine() { return *engine_; }
    audio::RecordingSoundEngine& sound() { return sound_; }
    core::RecordingHost& host() { return host_; }
    core::NullRenderer& renderer() { return renderer_; }

    // Frames of 1/60 s; wait(s) runs round(s × 60) of them.
    void frames(int n = 1);
    void wait(double seconds);

    // One finger (id 0) at design coordinates, origin bottom-left.
    void down(float x, float y, int finger = 0);
    void move(float x, float y, int finger = 0);
    void up(float x, float y, int finger = 0);
    void cancel(float x, float y, int finger = 0);
    void tap(float x, float y);
    // down, `steps` moves with a frame after each, up.
    void drag(float x1, float y1, float x2, float y2, int steps = 20);
    void back();
    // A key by SDL's name or a gamepad button by its name, pressed and let go, through the
    // hosts' own key table.
    void key(std::string_view sdlName);
    void button(std::string_view name);

    // Replaces the running scene with level `n` and runs the zero-length frame that swaps it in.
    void startLevel(int n);

    core::Layer& screen();
    std::string screenName();
    // Sound calls and open-URL requests since the last call of each.
    std::vector<std::string> takeAudio();
    std::vector<std::string> takeUrls();

private:
    void touch(core::TouchPhase phase, float x, float y, int finger);

    audio::RecordingSoundEngine sound_;
    core::RecordingHost host_;
    core::NullRenderer renderer_;
    std::unique_ptr<core::Engine> engine_;
    size_t audioSeen_ = 0, urlsSeen_ = 0;
};

}  // namespace testing_support
