#pragma once
// A bare engine with a scratch asset folder and one screen layer running, for tests of the
// engine itself (no game code). Frames are exactly 1/60 s.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/sprite.h"

namespace core_test {

inline constexpr double kFrame = 1.0 / 60;

// A fresh folder under the system temp directory, removed with its contents at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "shape-core-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A screen that records what reaches it.
class RecordingLayer : public core::Layer {
public:
    void touchesBegan(core::TouchSet t) override { record("began", t); }
    void touchesMoved(core::TouchSet t) override { record("moved", t); }
    void touchesEnded(core::TouchSet t) override { record("ended", t); }
    void touchesCancelled(core::TouchSet t) override { record("cancelled", t); }
    void backKeyPressed() override {
        events.push_back("back");
        if (onBack) onBack();
    }
    void backKeyReleased() override { events.push_back("back up"); }
    std::string_view screenName() const override { return name; }

    void record(const char* what, core::TouchSet t) {
        events.push_back(what);
        lastTouches.assign(t.begin(), t.end());
        if (onTouch) onTouch(what, t);
    }

    std::string name = "RecordingLayer";
    std::vector<std::string> events;
    std::vector<core::Touch> lastTouches;
    std::function<void(const char*, core::TouchSet)> onTouch;
    std::function<void()> onBack;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { makeEngine(); }
    ~EngineTest() override { engine.reset(); }

    void makeEngine(std::optional<std::filesystem::path> settings = std::nullopt) {
        engine.reset();
        core::EngineServices services;
        services.renderer = &renderer;
        services.random = core::seededRandom(7);
        engine = std::make_unique<core::Engine>(core::EngineConfig{assets.path(), settings}, std::move(services));
    }

    // Runs a new scene holding a new recording layer and returns the layer.
    RecordingLayer& runScreen(const std::string& name = "RecordingLayer") {
        auto layer = std::make_unique<RecordingLayer>();
        layer->name = name;
        layer->setTouchEnabled(true);
        layer->setBackKeyEnabled(true);
        RecordingLayer& ref = *layer;
        if (engine->runningScene()) {
            engine->replaceScene(core::Scene::holding(std::move(layer)));
            engine->frame(0);
        } else {
            engine->runFirstScene(core::Scene::holding(std::move(layer)));
        }
        return ref;
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }

    // A sprite of the given content size with no image file behind it.
    static std::unique_ptr<core::Sprite> box(float w, float h) { return core::Sprite::withRect({0, 0, w, h}); }

    ScratchDir assets;
    core::NullRenderer renderer;
    std::unique_ptr<core::Engine> engine;
};

}  // namespace core_test
