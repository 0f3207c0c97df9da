// Per-screen timers: once, every, the re-schedule rule, and cancellation from inside calls.

#include "engine/core/timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using namespace core_test;

class TimersTest : public EngineTest {
protected:
    TimersTest() : screen(runScreen()) {}
    core::Timers& timers() { return screen.timers(); }
    // The number of the frame being run, from inside a call: frames() counts finished ones.
    int frameNo() const { return int(engine->frames()) + 1; }
    RecordingLayer& screen;
};

TEST_F(TimersTest, OnceFiresAfterItsDelayAndNotAgain) {
    std::vector<int> at;
    timers().once("go", 0.6, [&] { at.push_back(frameNo()); });
    frames(100);
    EXPECT_EQ(at, (std::vector<int>{36}));
    EXPECT_FALSE(timers().pending("go"));
}

TEST_F(TimersTest, EveryFiresEachIntervalWithTheIntervalAsElapsed) {
    std::vector<int> at;
    std::vector<double> elapsed;
    timers().every("tick", 0.5, [&](double e) {
        at.push_back(frameNo());
        elapsed.push_back(e);
    });
    frames(91);
    EXPECT_EQ(at, (std::vector<int>{30, 60, 90}));
    for (double e : elapsed) EXPECT_DOUBLE_EQ(e, 0.5);
    EXPECT_TRUE(timers().pending("tick"));
}

TEST_F(TimersTest, EveryKeepsItsBeatOverALongRun) {
    int calls = 0;
    timers().every("tick", 0.5, [&](double) { ++calls; });
    frames(60 * 600);  // ten minutes
    EXPECT_EQ(calls, 1200);
}

TEST_F(TimersTest, ALongFrameFiresEveryIntervalItCovers) {
    int calls = 0;
    timers().every("tick", 0.25, [&](double) { ++calls; });
    engine->frame(1.0);
    EXPECT_EQ(calls, 4);
}

TEST_F(TimersTest, SchedulingAPendingKeyOnlyChangesItsInterval) {
    struct Case {
        const char* name;
        bool repeat;
        double first, second, at;  // intervals, and when the second scheduling happens
        std::vector<int> expectedFrames;
    };
    const std::vector<Case> cases = {
        // once: the call keeps its elapsed time and its first function; only the delay changes.
        {"once, longer", false, 0.5, 1.0, 0.25, {60}},
        {"once, shorter", false, 1.0, 0.5, 0.25, {30}},
        {"once, already past", false, 1.0, 0.2, 0.5, {31}},
        // every: the beat changes from the next call on; still one call per beat.
        {"every, shorter", true, 0.5, 0.25, 0.1, {15, 30, 45, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLayer& layer = runScreen(c.name);
        const int start = int(engine->frames());
        std::vector<int> firstCalls, secondCalls;
        auto first = [&] { firstCalls.push_back(frameNo() - start); };
        auto second = [&] { secondCalls.push_back(frameNo() - start); };
        auto schedule = [&](double interval, std::function<void()> fn) {
            if (c.repeat) layer.timers().every("key", interval, [fn](double) { fn(); });
            else layer.timers().once("key", interval, fn);
        };
        schedule(c.first, first);
        frames(int(c.at * 60 + 0.5));
        schedule(c.second, second);
        EXPECT_EQ(layer.timers().size(), 1u);
        frames(int(60 - c.at * 60 + 0.5));
        EXPECT_EQ(firstCalls, c.expectedFrames);
        EXPECT_TRUE(secondCalls.empty());
    }
}

TEST_F(TimersTest, RescheduleFromInsideItsOwnOnceCallAddsANewCall) {
    // The call has fired, so the key is no longer pending: scheduling it again is a new call.
    std::vector<int> at;
    std::function<void()> fn = [&] {
        at.push_back(frameNo());
        if (at.size() < 3) timers().once("again", 0.1, fn);
    };
    timers().once("again", 0.1, fn);
    frames(60);
    EXPECT_EQ(at, (std::vector<int>{6, 12, 18}));
}

TEST_F(TimersTest, CancelFromInsideACallStopsTheOthers) {
    int a = 0, b = 0, c = 0;
    timers().every("a", 0.1, [&](double) {
        ++a;
        timers().cancel("b");
    });
    timers().every("b", 0.1, [&](double) { ++b; });
    timers().every("c", 0.1, [&](double) {
        ++c;
        timers().cancelAll();
    });
    frames(30);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(timers().size(), 0u);
}

TEST_F(TimersTest, CancelAllThenScheduleInTheSameCallKeepsTheNewOne) {
    int fired = 0;
    timers().once("x", 0.1, [&] {
        timers().cancelAll();
        timers().once("y", 0.1, [&] { ++fired; });
    });
    frames(30);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, ATimerAddedDuringAStepWaitsForTheNextFrame) {
    std::vector<int> at;
    timers().once("outer", 0.1, [&] {
        timers().once("inner", 0, [&] { at.push_back(frameNo()); });
    });
    frames(10);
    EXPECT_EQ(at, (std::vector<int>{7}));
}

TEST_F(TimersTest, RemovingTheScreenFromATimerStopsItsTimers) {
    core::Node& child = screen.addChild(std::make_unique<core::Node>());
    int childCalls = 0;
    child.timers().every("tick", 0.05, [&](double) { ++childCalls; });
    timers().once("remove", 0.1, [&] { child.removeFromParent(); });
    frames(60);
    EXPECT_EQ(childCalls, 1);  // at 0.05 s; at 0.1 s the screen's timer ran first
    EXPECT_TRUE(screen.children().empty());
}

TEST_F(TimersTest, ReplacingTheSceneFromATimerHappensAtTheNextFrame) {
    int calls = 0;
    timers().every("tick", 0.1, [&](double) {
        ++calls;
        if (calls == 1) engine->replaceScene(core::Scene::holding(std::make_unique<RecordingLayer>()));
    });
    frames(6);
    EXPECT_EQ(engine->runningScreen(), &screen);
    frames(1);
    EXPECT_NE(engine->runningScreen(), nullptr);
    frames(60);
    EXPECT_EQ(calls, 1);  // the old screen's timers went with it
}

}  // namespace
