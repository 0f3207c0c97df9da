// The application's life: launch through the surface entry point, the repeated surface
// initialisation, background and foreground, and the geometry and touch conventions every
// screen shares.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry_points.h"
#include "app/screen_layer.h"
#include "app/screens.h"
#include "engine/core/format.h"
#include "menus/hello_world.h"
#include "tests/support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using Calls = std::vector<std::string>;

HarnessOptions surface(int w, int h) {
    HarnessOptions o;
    o.width = w, o.height = h;
    return o;
}

TEST(Launch, ConfiguresTheEngineOnceAndRunsTheMainScreen) {
    for (auto [w, h] : {std::pair{1024, 768}, {1920, 1080}, {800, 1280}, {2048, 1536}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameHarness game(surface(w, h));
        core::Engine& engine = game.engine();
        EXPECT_TRUE(engine.viewAttached());
        EXPECT_NE(engine.application(), nullptr);
        EXPECT_FALSE(engine.showStats());
        EXPECT_EQ(engine.frameInterval(), 1.0 / 60);
        EXPECT_EQ(engine.frameSize(), (core::Size{float(w), float(h)}));
        EXPECT_EQ(engine.windowSize(), (core::Size{1024, 768}));  // exact fit: design units everywhere
        EXPECT_EQ(game.takeAudio(), (Calls{"music-volume 0.2", "effects-volume 1"}));
        ASSERT_NE(engine.runningScreen(), nullptr);
        EXPECT_EQ(game.screenName(), "HelloWorld");
        EXPECT_NE(dynamic_cast<game::HelloWorld*>(engine.runningScreen()), nullptr);
        EXPECT_FALSE(engine.sceneChangePending());
        EXPECT_EQ(engine.frames(), 0u);  // launch runs no frame of its own
    }
}

TEST(Launch, TheFirstScreenIsTheMainScreenWhateverIsStored) {
    const auto dir = std::filesystem::temp_directory_path() / ("lifecycle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "settings";
    {
        core::SettingsStore store(file);
        for (int n = 1; n <= 17; ++n) store.setInt(core::numbered("Level", n), 1);
        ASSERT_TRUE(store.flush());
    }
    HarnessOptions o;
    o.settingsFile = file;
    GameHarness game(o);
    EXPECT_EQ(game.screenName(), "HelloWorld");
    EXPECT_EQ(game.engine().settings().getInt("Level17"), 1);
    game.frames(60);
    EXPECT_EQ(game.screenName(), "HelloWorld");
    std::filesystem::remove_all(dir);
}

// Notes when the renderer forgot each texture's upload, counted in renderer hook calls.
class WatchedUpload final : public core::GpuTexture {
public:
    WatchedUpload(const core::NullRenderer& r, std::vector<size_t>& log) : renderer_(r), log_(log) {}
    void abandon() override { log_.push_back(renderer_.calls.size()); }

private:
    const core::NullRenderer& renderer_;
    std::vector<size_t>& log_;
};

TEST(SurfaceAgain, RestoresGraphicsInOrderAndLeavesTheGameAlone) {
    GameHarness game(surface(1920, 1080));
    core::Engine& engine = game.engine();
    game.frames(30);
    game.takeAudio();
    game.takeUrls();
    core::Layer* screen = engine.runningScreen();
    const auto application = engine.application();
    const double time = engine.time();

    // The step at which textures were reloaded and the notification posted, in hook calls so far.
    std::vector<size_t> reloadedAt, postedAt;
    auto texture = engine.textures().get("bg_mainscreen.png");
    texture->gpu = std::make_unique<WatchedUpload>(game.renderer(), reloadedAt);
    int observed = 0;
    engine.notifications().addObserver(game::kForegroundNotification, &observed, [&] {
        ++observed;
        postedAt.push_back(game.renderer().calls.size());
    });
    const size_t postsBefore = engine.notifications().posted().size();

    game::onSurfaceCreated(640, 480);

    const std::vector<std::string> hooks(game.renderer().calls.begin(), game.renderer().calls.end());
    EXPECT_EQ(hooks, (Calls{"context-recreated"}));
    EXPECT_EQ(reloadedAt, (std::vector<size_t>{1}));  // after the renderer's own names
    EXPECT_EQ(postedAt, (std::vector<size_t>{1}));    // after the textures
    EXPECT_EQ(texture->gpu, nullptr);
    EXPECT_EQ(observed, 1);
    ASSERT_EQ(engine.notifications().posted().size(), postsBefore + 1);
    EXPECT_EQ(engine.notifications().posted().back(), "event_come_to_foreground");

    EXPECT_EQ(engine.frameSize(), (core::Size{640, 480})) << "touches map through the new surface";
    EXPECT_EQ(engine.windowSize(), (core::Size{1024, 768}));
    EXPECT_EQ(engine.runningScreen(), screen);
    EXPECT_EQ(engine.application(), application);
    EXPECT_FALSE(engine.sceneChangePending());
    EXPECT_EQ(engine.time(), time);
    EXPECT_TRUE(game.takeAudio().empty());  // no second launch
    EXPECT_TRUE(game.takeUrls().empty());   // the main screen was not rebuilt
    engine.notifications().removeObservers(&observed);

    game.frames(60);
    EXPECT_EQ(game.screenName(), "HelloWorld");
}

// The host draws on the surface it has now; a touch must land where that picture shows things.
// The same size changes nothing; another one (the device turned, the window changed) is what
// touches map through from then on. The Play button's pixel is worked out here by hand.
TEST(SurfaceAgain, TouchesFollowTheSurfaceThePictureIsOn) {
    for (auto [w, h] : {std::pair{1024, 768}, {640, 480}, {2048, 1536}, {768, 1024}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameHarness game;
        game.wait(1.5);  // Play has popped in
        game::onSurfaceCreated(w, h);
        EXPECT_EQ(game.engine().frameSize(), (core::Size{float(w), float(h)}));
        const core::TouchInput play[] = {{0, {730.0f * float(w) / 1024, (768.0f - 195) * float(h) / 768}}};
        game.engine().touches(core::TouchPhase::Began, play);
        game.engine().touches(core::TouchPhase::Ended, play);
        game.wait(0.7);
        EXPECT_EQ(game.screenName(), "LevelScreen");
        EXPECT_EQ(game.takeUrls().back(), "Admob_Intertitial");
    }
}

TEST(SurfaceAgain, RepeatedTimesPostsOnceEachTime) {
    GameHarness game;
    for (int i = 0; i < 3; ++i) game::onSurfaceCreated(100 + i, 100 + i);
    int posts = 0;
    for (const auto& name : game.engine().notifications().posted()) posts += name == "event_come_to_foreground";
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(game.renderer().calls.size(), 3u);
    EXPECT_EQ(game.engine().frameSize(), (core::Size{102, 102}));
}

TEST(Background, PausesMusicThenEffectsAndStopsTheLoop) {
    GameHarness game;
    game.frames(10);
    game.takeAudio();
    core::Engine& engine = game.engine();
    const double time = engine.time();
    const float titleY = engine.runningScreen()->children()[1]->y();

    engine.enterBackground();
    EXPECT_EQ(game.takeAudio(), (Calls{"pause-music", "pause-all"}));
    EXPECT_FALSE(engine.looping());
    game.frames(120);
    EXPECT_EQ(engine.time(), time);
    EXPECT_EQ(engine.runningScreen()->children()[1]->y(), titleY);  // nothing moved

    engine.enterForeground();
    EXPECT_EQ(game.takeAudio(), (Calls{"resume-music", "resume-all"}));
    EXPECT_TRUE(engine.looping());
    game.frames(1);
    EXPECT_NEAR(engine.time(), time + 1.0 / 60, 1e-12);
    EXPECT_EQ(game.screenName(), "HelloWorld");
}

TEST(Background, BackAndForthTwiceIsHarmless) {
    GameHarness game;
    game.takeAudio();
    for (int i = 0; i < 2; ++i) {
        game.engine().enterBackground();
        game.engine().enterForeground();
    }
    EXPECT_EQ(game.takeAudio(), (Calls{"pause-music", "pause-all", "resume-music", "resume-all", "pause-music",
                                       "pause-all", "resume-music", "resume-all"}));
    game.frames(5);
    EXPECT_EQ(game.engine().frames(), 5u);
}

// A screen that reduces every touch event and counts the targets it acts on.
class ProbeScreen final : public game::ScreenLayer {
public:
    bool init() {
        initLayout();
        target = &addSprite("probe.png", place(500, 300), 1);
        return true;
    }
    void touchesBegan(core::TouchSet touches) override {
        ++events;
        reduceTouch(touches);
        if (target->boundingBox().contains(touchPoint)) ++hits;
    }
    std::string_view screenName() const override { return "ProbeScreen"; }

    core::Sprite* target = nullptr;
    int events = 0, hits = 0;
};

ProbeScreen& runProbe(GameHarness& game) {
    auto screen = game::createScreen<ProbeScreen>();
    ProbeScreen& ref = *screen;
    game.engine().replaceScene(core::Scene::holding(std::move(screen)));
    game.frames(1);
    return ref;
}

TEST(ScreenGeometry, UnderTheLaunchConfigurationDesignUnitsAreWindowUnits) {
    GameHarness game(surface(1920, 1080));
    ProbeScreen& probe = runProbe(game);
    EXPECT_EQ(probe.windowSize, (core::Size{1024, 768}));
    EXPECT_EQ(probe.scaleX, 1.0f);
    EXPECT_EQ(probe.scaleY, 1.0f);
    EXPECT_EQ(probe.target->position(), (core::Vec2{500, 300}));
    EXPECT_EQ(probe.target->scaleX(), 1.0f);
    EXPECT_TRUE(probe.touchEnabled());
    EXPECT_TRUE(probe.backKeyEnabled());
}

TEST(ScreenGeometry, ScaleFactorsFollowTheWindowSizeOnEachAxis) {
    // Without the launch the window is the frame itself, so the factors are not 1.
    HarnessOptions o = surface(2048, 1152);
    o.launch = false;
    GameHarness game(o);
    game.engine().setFrameSize({2048, 1152});
    auto screen = game::createScreen<ProbeScreen>();
    EXPECT_EQ(screen->scaleX, 2.0f);
    EXPECT_EQ(screen->scaleY, 1.5f);
    EXPECT_EQ(screen->target->position(), (core::Vec2{1000, 450}));
    EXPECT_EQ(screen->target->scaleX(), 2.0f);
    EXPECT_EQ(screen->target->scaleY(), 1.5f);
}

TEST(TouchReduction, OnlyTheFirstTouchOfAnEventIsConsidered) {
    GameHarness game(surface(2048, 1536));
    ProbeScreen& probe = runProbe(game);
    core::Engine& engine = game.engine();
    const core::Rect box = probe.target->boundingBox();

    // First finger away from the target, second right on it: no hit.
    const core::TouchInput missThenHit[] = {{1, engine.designToPixel({10, 10})}, {2, engine.designToPixel({500, 300})}};
    engine.touches(core::TouchPhase::Began, missThenHit);
    EXPECT_EQ(probe.events, 1);
    EXPECT_EQ(probe.hits, 0);
    EXPECT_EQ(probe.touchPoint, (core::Vec2{10, 10}));

    // Both on the target: one event, one hit.
    const core::TouchInput both[] = {{1, engine.designToPixel({500, 300})}, {2, engine.designToPixel({501, 301})}};
    engine.touches(core::TouchPhase::Began, both);
    EXPECT_EQ(probe.events, 2);
    EXPECT_EQ(probe.hits, 1);
    EXPECT_EQ(probe.touchPoint, (core::Vec2{500, 300}));

    // Pixels from the top-left of the surface arrive in design units from the bottom-left.
    const core::TouchInput corner[] = {{1, {2048, 1536}}};
    engine.touches(core::TouchPhase::Began, corner);
    EXPECT_EQ(probe.touchPoint, (core::Vec2{1024, 0}));

    // The box edges count, at every corner.
    for (core::Vec2 p : {core::Vec2{box.minX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}, {box.maxX, box.minY}}) {
        const int hits = probe.hits;
        const core::TouchInput edge[] = {{1, engine.designToPixel(p)}};
        engine.touches(core::TouchPhase::Began, edge);
        EXPECT_EQ(probe.hits, hits + 1) << p.x << "," << p.y;
    }
}

TEST(SceneChanges, EveryScreenLeavesNoNodeBehind) {
    GameHarness game;
    game.frames(1);
    // Nodes alive outside the running scene: none should be added by the trips below.
    const size_t baseline = core::liveNodeCount() - game.engine().runningScene()->treeSize();
    auto visit = [&](std::unique_ptr<core::Scene> scene) {
        ASSERT_NE(scene, nullptr);
        game.engine().replaceScene(std::move(scene));
        game.frames(90);
    };
    for (int round = 0; round < 2; ++round) {
        visit(game::levelSelectScene());
        for (int n = 1; n <= 17; ++n) visit(game::levelScene(n));
        visit(game::mainScreenScene());
    }
    EXPECT_EQ(game.screenName(), "HelloWorld");
    EXPECT_EQ(core::liveNodeCount(), baseline + game.engine().runningScene()->treeSize());
    EXPECT_EQ(core::retiredNodeCount(), 0u);
    EXPECT_EQ(game::levelScene(0), nullptr);
    EXPECT_EQ(game::levelScene(18), nullptr);
}

}  // namespace
