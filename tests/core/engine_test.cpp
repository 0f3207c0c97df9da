// The frame loop: scene replacement, input dispatch, the loop switch, end, coordinates, and the
// small services around it.

#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/format.h"
#include "engine/core/notification_center.h"
#include "engine/core/random_source.h"

namespace {

using namespace core_test;

// Drives an engine by hand through frame, touches and backKey, and checks what a recording screen,
// the frame counters and the count of live nodes show afterwards. A scene passed to replaceScene
// only waits; the next frame swaps it in, so the scene tests act, look at the old screen, run a
// frame and look again. Leaks are found by taking the live node count before the change and
// working out by hand what it must be after. The notification, name and random tests need no
// engine and build what they use on the spot.
class EngineLoopTest : public EngineTest {};

TEST_F(EngineLoopTest, ReplacementTakesEffectAtTheNextFrameAndTheOldSceneGoesWithItsWork) {
    RecordingLayer& first = runScreen("first");
    int oldCalls = 0;
    // The timer and the action on the child add to one counter, so a leftover of either kind would
    // show as a change after the swap.
    first.timers().every("tick", 1.0 / 60, [&](double) { ++oldCalls; });
    core::Node& mover = first.addChild(box(1, 1));
    mover.run(core::repeatForever(core::sequence(core::delay(1.0 / 60), core::call([&] { ++oldCalls; }))));
    frames(2);
    const int before = oldCalls;
    const size_t baseline = core::liveNodeCount();

    auto layer = std::make_unique<RecordingLayer>();
    layer->name = "second";
    RecordingLayer* second = layer.get();
    engine->replaceScene(core::Scene::holding(std::move(layer)));
    EXPECT_EQ(engine->runningScreen(), &first);  // not yet
    EXPECT_TRUE(engine->sceneChangePending());

    frames(1);
    EXPECT_EQ(engine->runningScreen(), second);
    EXPECT_FALSE(engine->sceneChangePending());
    // The old three are the scene, its layer and the box, as a scene counts as a node too.
    EXPECT_EQ(core::liveNodeCount(), baseline + 2 - 3);  // new scene and layer in, old three out
    frames(30);
    EXPECT_EQ(oldCalls, before);
}

TEST_F(EngineLoopTest, ALaterRequestBeforeTheFrameWins) {
    runScreen("first");
    // One scene and one layer are alive here and the same number at the end, so an equal count
    // proves that the scenes of a and b were freed.
    const size_t baseline = core::liveNodeCount();
    for (const char* name : {"a", "b", "c"}) {
        auto layer = std::make_unique<RecordingLayer>();
        layer->name = name;
        engine->replaceScene(core::Scene::holding(std::move(layer)));
    }
    frames(1);
    EXPECT_EQ(engine->runningScreen()->screenName(), "c");
    EXPECT_EQ(core::liveNodeCount(), baseline);
}

// One way of asking for a new scene while the engine is inside a call-back: arrange hooks the
// request up and trigger makes the call-back fire.
struct ReplaceFrom {
    const char* name;
    // Arranges for `replace` to be called from inside the given kind of call-back.
    std::function<void(EngineTest&, RecordingLayer&, std::function<void()>)> arrange;
    // Must stop at the frame or input that fires the call-back, since one more frame would already
    // swap the scene.
    std::function<void(core::Engine&)> trigger;
};

TEST_F(EngineLoopTest, ReplacementFromInsideACallBackIsSafeAndWaitsForTheNextFrame) {
    const std::vector<ReplaceFrom> cases = {
        {"action call-back",
         [](EngineTest&, RecordingLayer& screen, std::function<void()> replace) {
             // 0.05 s is three frames of 1/60 s, just what the trigger runs. The second call asks
             // again straight after the first, so a scene that is still waiting gets superseded.
             screen.addChild(std::make_unique<core::Node>()).run(core::sequence(core::delay(0.05), core::call(replace),
                                                                                 core::call(replace)));
         },
         [](core::Engine& e) { for (int i = 0; i < 3; ++i) e.frame(kFrame); }},
        {"timer",
         [](EngineTest&, RecordingLayer& screen, std::function<void()> replace) {
             screen.timers().every("t", 0.05, [replace](double) { replace(); });
         },
         [](core::Engine& e) { for (int i = 0; i < 3; ++i) e.frame(kFrame); }},
        {"touch handler",
         [](EngineTest&, RecordingLayer& screen, std::function<void()> replace) {
             // Fires for the began and the ended touch alike, so two scenes are built and the
             // first of them never runs.
             screen.onTouch = [replace](const char*, core::TouchSet) { replace(); };
         },
         [](core::Engine& e) {
             const core::TouchInput finger{0, {5, 5}};
             e.touches(core::TouchPhase::Began, {&finger, 1});
             e.touches(core::TouchPhase::Ended, {&finger, 1});  // still the old screen
         }},
        {"back key",
         [](EngineTest&, RecordingLayer& screen, std::function<void()> replace) { screen.onBack = replace; },
         [](core::Engine& e) { e.backKey(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLayer& old = runScreen(std::string("old ") + c.name);
        int built = 0;
        auto replace = [this, &built] {
            ++built;
            auto layer = std::make_unique<RecordingLayer>();
            layer->name = "new";
            engine->replaceScene(core::Scene::holding(std::move(layer)));
        };
        c.arrange(*this, old, replace);
        // Counted after arrange, which may add a child: the action case gives layer, child and
        // scene, 3 nodes, the others 2.
        const size_t oldNodes = old.treeSize() + 1;  // with its scene
        const size_t baseline = core::liveNodeCount();
        c.trigger(*engine);
        // Without this, a call-back that did not fire would pass the next check, as the old screen
        // would still be running.
        ASSERT_GE(built, 1);
        EXPECT_EQ(engine->runningScreen(), &old);
        if (std::string(c.name) == "touch handler") {
            EXPECT_EQ(old.events, (std::vector<std::string>{"began", "ended"}));
        }
        frames(1);
        EXPECT_EQ(engine->runningScreen()->screenName(), "new");
        frames(10);
        EXPECT_EQ(engine->runningScreen()->screenName(), "new");
        // The old scene's nodes are all gone, and so is every scene built but never run.
        EXPECT_EQ(core::liveNodeCount(), baseline - oldNodes + 2);
    }
}

TEST_F(EngineLoopTest, NodeCountReturnsToItsBaselineAfterManySceneChanges) {
    runScreen("start");
    frames(1);
    const size_t baseline = core::liveNodeCount();
    for (int round = 0; round < 50; ++round) {
        auto layer = std::make_unique<RecordingLayer>();
        for (int i = 0; i < 20; ++i) {
            core::Node& n = layer->addChild(box(5, 5), i % 3);
            n.addChild(box(1, 1));
            // The action removes its node's child while actions are running. It repeats, so the
            // size test keeps later passes from reaching into an empty list.
            n.run(core::repeatForever(core::sequence(core::delay(0.01), core::callWithNode([](core::Node& self) {
                                                         if (self.children().size() == 1) self.children()[0]->removeFromParent();
                                                     }))));
        }
        engine->replaceScene(core::Scene::holding(std::move(layer)));
        frames(3);
    }
    runScreen("end");
    frames(1);
    EXPECT_EQ(core::liveNodeCount(), baseline);
    EXPECT_EQ(core::retiredNodeCount(), 0u);
}

TEST_F(EngineLoopTest, TouchesReachOnlyTheRunningEnabledScreenInViewCoordinates) {
    engine->setFrameSize({2048, 1536});
    engine->setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
    RecordingLayer& screen = runScreen();
    // The frame is twice the design size on both axes, so pixel (1024, 0) becomes view (512, 0)
    // and pixel (0, 1536) becomes (0, 768).
    const core::TouchInput fingers[] = {{3, {1024, 0}}, {4, {0, 1536}}};
    engine->touches(core::TouchPhase::Moved, fingers);
    ASSERT_EQ(screen.events, (std::vector<std::string>{"moved"}));
    ASSERT_EQ(screen.lastTouches.size(), 2u);
    EXPECT_EQ(screen.lastTouches[0].id, 3);
    EXPECT_EQ(screen.lastTouches[0].location, (core::Vec2{512, 0}));
    EXPECT_EQ(screen.lastTouches[1].location, (core::Vec2{0, 768}));
    // View y runs down from the top and design y up from the bottom: 768 - 0 = 768. designToPixel
    // goes the whole way back, flip and factor 2 included.
    EXPECT_EQ(engine->viewToDesign({512, 0}), (core::Vec2{512, 768}));
    EXPECT_EQ(engine->designToPixel({512, 768}), (core::Vec2{1024, 0}));
    EXPECT_EQ(engine->windowSize(), (core::Size{1024, 768}));

    for (auto phase : {core::TouchPhase::Began, core::TouchPhase::Ended, core::TouchPhase::Cancelled})
        engine->touches(phase, fingers);
    EXPECT_EQ(screen.events, (std::vector<std::string>{"moved", "began", "ended", "cancelled"}));

    screen.setTouchEnabled(false);
    screen.setBackKeyEnabled(false);
    engine->touches(core::TouchPhase::Began, fingers);
    engine->backKey();
    engine->touches(core::TouchPhase::Began, {});
    EXPECT_EQ(screen.events.size(), 4u);
}

TEST_F(EngineLoopTest, NonUniformStretchIsUndoneOnEachAxis) {
    engine->setFrameSize({800, 1200});
    engine->setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
    // Each axis has its own factor: 400 * 1024 / 800 = 512 and 300 * 768 / 1200 = 192. The flip
    // then gives 768 - 192 = 576.
    const core::Vec2 view = engine->pixelToView({400, 300});
    EXPECT_FLOAT_EQ(view.x, 512);
    EXPECT_FLOAT_EQ(view.y, 192);
    const core::Vec2 design = engine->viewToDesign(view);
    EXPECT_FLOAT_EQ(design.y, 576);
}

TEST_F(EngineLoopTest, StoppedLoopRunsNoFramesAndTimeStandsStill) {
    RecordingLayer& screen = runScreen();
    int ticks = 0;
    screen.timers().every("t", kFrame, [&](double) { ++ticks; });
    frames(10);
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(engine->time(), 10 * kFrame, 1e-12);
    engine->stopLoop();
    // These calls still reach the engine but count no frame, draw nothing and fire no timer; the
    // later five frames give five ticks, so the gap is not made up.
    frames(10);
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(engine->frames(), 10u);
    EXPECT_EQ(renderer.frames, 10u);
    engine->startLoop();
    frames(5);
    EXPECT_EQ(ticks, 15);
    EXPECT_EQ(renderer.frames, 15u);
}

TEST_F(EngineLoopTest, EndStopsEverythingAndFlushesTheSettings) {
    ScratchDir dir;
    // Builds the engine anew, now with a settings file, so it must come before runScreen: the old
    // engine is destroyed.
    makeEngine(dir / "settings");
    RecordingLayer& screen = runScreen();
    engine->settings().setInt("Level1", 1);
    screen.onBack = [this] { engine->end(); };
    engine->backKey();
    EXPECT_TRUE(engine->ended());
    EXPECT_FALSE(engine->looping());
    frames(5);
    EXPECT_EQ(engine->frames(), 0u);
    const core::TouchInput finger{0, {1, 1}};
    engine->touches(core::TouchPhase::Began, {&finger, 1});
    engine->backKey();
    EXPECT_EQ(screen.events, (std::vector<std::string>{"back"}));
    // Read by a second store while the engine is still alive, so the value must come from the file
    // that end wrote and not from the engine's destruction.
    EXPECT_EQ(core::SettingsStore(dir / "settings").getInt("Level1"), 1);
    engine->startLoop();  // the host has no way back after end
    frames(1);
    EXPECT_EQ(engine->frames(), 0u);
}

TEST_F(EngineLoopTest, WithoutADesignResolutionTheWindowIsTheFrame) {
    engine->setFrameSize({640, 480});
    EXPECT_EQ(engine->windowSize(), (core::Size{640, 480}));
    engine->setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
    EXPECT_EQ(engine->windowSize(), (core::Size{1024, 768}));
    EXPECT_EQ(engine->frameSize(), (core::Size{640, 480}));
}

TEST(NotificationCenter, ObserversRunInOrderAndChangesWaitForTheNextPost) {
    core::NotificationCenter centre;
    std::vector<std::string> log;
    int owner1 = 0, owner2 = 0;
    centre.addObserver("event_come_to_foreground", &owner1, [&] {
        log.push_back("one");
        // Added during the post, so it first runs in the second post. With owner1 removed by then,
        // it is not added twice.
        centre.addObserver("event_come_to_foreground", &owner2, [&] { log.push_back("added"); });
    });
    centre.addObserver("other", &owner1, [&] { log.push_back("other"); });
    centre.post("event_come_to_foreground");
    EXPECT_EQ(log, (std::vector<std::string>{"one"}));
    centre.removeObservers(&owner1);
    centre.post("event_come_to_foreground");
    centre.post("other");
    EXPECT_EQ(log, (std::vector<std::string>{"one", "added"}));
    // A post is recorded even when nobody listens, as with "other" after its observer has gone.
    EXPECT_EQ(centre.posted(), (std::vector<std::string>{"event_come_to_foreground", "event_come_to_foreground", "other"}));
}

TEST(Format, BuildsNumberedNames) {
    EXPECT_EQ(core::numbered("Level", 3), "Level3");
    EXPECT_EQ(core::numbered("Level", 17), "Level17");
    EXPECT_EQ(core::numbered("balloon", -1), "balloon-1");
    EXPECT_EQ(core::framePng("balloon2", 4), "balloon2_4.png");
    EXPECT_EQ(core::framePng("", 0), "_0.png");
}

TEST(RandomSource, SeededSourcesRepeatAndDiffer) {
    auto a = core::seededRandom(42), b = core::seededRandom(42), c = core::seededRandom(43);
    std::vector<uint32_t> va, vb, vc;
    for (int i = 0; i < 100; ++i) va.push_back(a->next()), vb.push_back(b->next()), vc.push_back(c->next());
    EXPECT_EQ(va, vb);
    EXPECT_NE(va, vc);
    // Repeats among 100 draws of 32 bits are very rare; the check still allows four.
    EXPECT_GT(std::set<uint32_t>(va.begin(), va.end()).size(), 95u);
    auto sys = core::systemRandom();
    std::set<uint32_t> seen;
    for (int i = 0; i < 100; ++i) seen.insert(sys->next());
    EXPECT_GT(seen.size(), 95u);
}

}  // namespace

namespace {

// In the background the game takes no touches and no Back key: touches there would play (and
// save) a level while nobody sees it. A cancel still passes, for a host that cancels late.
TEST_F(EngineLoopTest, InTheBackgroundOnlyCancelsReachTheScreen) {
    auto& screen = runScreen();
    const core::TouchInput finger{0, {10, 10}};
    engine->touches(core::TouchPhase::Began, {&finger, 1});
    // The touch is still down when the game goes away, so the later Ended belongs to a touch the
    // screen saw begin and is held back all the same.
    engine->enterBackground();
    EXPECT_TRUE(engine->inBackground());
    for (auto phase : {core::TouchPhase::Moved, core::TouchPhase::Ended, core::TouchPhase::Began})
        engine->touches(phase, {&finger, 1});
    engine->backKey();
    engine->touches(core::TouchPhase::Cancelled, {&finger, 1});
    EXPECT_EQ(screen.events, (std::vector<std::string>{"began", "cancelled"}));

    engine->enterForeground();
    EXPECT_FALSE(engine->inBackground());
    engine->touches(core::TouchPhase::Began, {&finger, 1});
    engine->backKey();
    EXPECT_EQ(screen.events, (std::vector<std::string>{"began", "cancelled", "began", "back"}));
}

}  // namespace
