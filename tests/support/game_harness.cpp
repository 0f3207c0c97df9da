#include "game_harness.h"

#include <cmath>
#include <cstdlib>

#include "app/entry_points.h"
#include "app/screens.h"
#include "hosts/common/keys.h"

#include <gtest/gtest.h>

namespace testing_support {

std::filesystem::path assetRoot() {
    if (const char* env = std::getenv("SHAPE_PUZZLE_ASSETS"); env && *env) return env;
    return std::filesystem::current_path() / "assets";
}

GameHarness::GameHarness(HarnessOptions options) {
    core::EngineServices services;
    services.sound = &sound_;
    services.host = &host_;
    services.renderer = &renderer_;
    services.random = core::seededRandom(options.seed);
    engine_ = std::make_unique<core::Engine>(
        core::EngineConfig{options.assets ? *options.assets : assetRoot(), options.settingsFile},
        std::move(services));
    if (options.launch) game::onSurfaceCreated(options.width, options.height);
}

GameHarness::~GameHarness() = default;

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(1.0 / 60);
}

void GameHarness::wait(double seconds) { frames(int(std::lround(seconds * 60))); }

void GameHarness::touch(core::TouchPhase phase, float x, float y, int finger) {
    const core::TouchInput input{finger, engine_->designToPixel({x, y})};
    engine_->touches(phase, {&input, 1});
}

void GameHarness::down(float x, float y, int finger) { touch(core::TouchPhase::Began, x, y, finger); }
void GameHarness::move(float x, float y, int finger) { touch(core::TouchPhase::Moved, x, y, finger); }
void GameHarness::up(float x, float y, int finger) { touch(core::TouchPhase::Ended, x, y, finger); }
void GameHarness::cancel(float x, float y, int finger) { touch(core::TouchPhase::Cancelled, x, y, finger); }

void GameHarness::tap(float x, float y) {
    down(x, y);
    up(x, y);
}

void GameHarness::drag(float x1, float y1, float x2, float y2, int steps) {
    down(x1, y1);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        move(i == steps ? x2 : x1 + (x2 - x1) * t, i == steps ? y2 : y1 + (y2 - y1) * t);
        frames(1);
    }
    up(x2, y2);
}

void GameHarness::back() { engine_->backKey(); }

void GameHarness::key(std::string_view sdlName) {
    const auto k = host::keyNamed(sdlName);
    ASSERT_TRUE(k) << "no key " << sdlName;
    host::sendKey(*engine_, *k, true);
    host::sendKey(*engine_, *k, false);
}

void GameHarness::button(std::string_view name) {
    const auto b = host::buttonNamed(name);
    ASSERT_TRUE(b) << "no button " << name;
    host::sendKey(*engine_, *b, true);
    host::sendKey(*engine_, *b, false);
}

void GameHarness::startLevel(int n) {
    engine_->replaceScene(game::levelScene(n));
    engine_->frame(0);
}

core::Layer& GameHarness::screen() { return *engine_->runningScreen(); }
std::string GameHarness::screenName() { return std::string(screen().screenName()); }

std::vector<std::string> GameHarness::takeAudio() {
    std::vector<std::string> out(sound_.calls.begin() + long(audioSeen_), sound_.calls.end());
    audioSeen_ = sound_.calls.size();
    return out;
}

std::vector<std::string> GameHarness::takeUrls() {
    std::vector<std::string> out(host_.requests.begin() + long(urlsSeen_), host_.requests.end());
    urlsSeen_ = host_.requests.size();
    return out;
}

}  // namespace testing_support
