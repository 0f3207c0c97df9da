// Timed actions, stepped by the real frame loop.

#include "engine/core/action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/core/texture.h"

namespace {

using namespace core_test;
using core::Node;
using core::Vec2;

// Runs each test on a fresh screen whose only boxes are those the test adds. The constructor needs
// the engine that EngineTest sets up, as runScreen hands back the layer that screen refers to.
class ActionTest : public EngineTest {
protected:
    ActionTest() : screen(runScreen()) {}

    // The screen takes ownership of the box. The returned reference is good only while the box
    // exists, so a test that removes the node must not touch it after that frame.
    core::Sprite& addBox(float w, float h, Vec2 at = {}) {
        auto s = box(w, h);
        s->setPosition(at);
        return screen.addChild(std::move(s), 1);
    }

    // Drives the engine with any frame length, for tests where the steps must not line up with the
    // actions' durations; frames() is used for the steady 60 fps case.
    void step(double dt, int n = 1) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }

    RecordingLayer& screen;
};

// The second move starts from where the first one ended, (100, 0), so 0.05 of its 0.25 s is a
// fifth of the way and y is 20.
TEST_F(ActionTest, SequenceCarriesLeftoverTimeIntoTheNextStep) {
    Node& n = addBox(10, 10);
    n.run(core::sequence(core::moveTo(0.25, {100, 0}), core::moveTo(0.25, {100, 100})));
    step(0.1, 3);  // 0.3 s: the first move ended at 0.25, the second has had 0.05 of its 0.25
    EXPECT_EQ(n.x(), 100.0f);
    EXPECT_NEAR(n.y(), 20.0f, 1e-3);
    step(0.1, 2);
    EXPECT_EQ(n.position(), (Vec2{100, 100}));
    EXPECT_EQ(n.actionCount(), 0u);
}

TEST_F(ActionTest, ShortStepsOfASequenceShareOneFrame) {
    // Five 0.05 s delays take 0.25 s, not five frames.
    Node& n = addBox(10, 10);
    int calls = 0;
    std::vector<core::ActionPtr> steps;
    for (int i = 0; i < 5; ++i) steps.push_back(core::delay(0.05));
    steps.push_back(core::call([&] { ++calls; }));
    n.run(core::sequence(std::move(steps)));
    // At 0.2 s the fifth delay has yet to run. The third frame, to 0.3 s, passes 0.25 s and must
    // reach the call as well; at one step per frame the call could not come before the fifth
    // frame.
    step(0.1, 2);
    EXPECT_EQ(calls, 0);
    step(0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, DelayThenCallFiresOnTheFrameThatReachesTheDelay) {
    // 36 frames of 1/60 s add up to a hair under 0.6 s; the call must still come on frame 36.
    Node& n = addBox(10, 10);
    int firedAt = -1;
    // While a frame is running the engine has not counted it yet, so one is added to get the
    // number of the current frame.
    n.run(core::sequence(core::delay(0.6), core::call([&] { firedAt = int(engine->frames()) + 1; })));
    frames(40);
    EXPECT_EQ(firedAt, 36);
}

// One property to check after one action. The action comes from a factory because each case runs
// it on two nodes, and each run takes over its own action. The seconds must equal the duration
// written in the factory, since the expected frame count is worked out from them.
struct EndValueCase {
    const char* name;
    std::function<core::ActionPtr()> make;
    std::function<float(const Node&)> read;
    float expected;
    double seconds;
};

// The comparisons are exact on purpose: the last step has to set the end value itself, as adding
// up increments would leave a rounding error.
TEST_F(ActionTest, FinishedActionsLandExactlyOnTheirEndValues) {
    const std::vector<EndValueCase> cases = {
        {"move x", [] { return core::moveTo(0.7, {123.456f, -78.9f}); }, [](const Node& n) { return n.x(); }, 123.456f, 0.7},
        {"move y", [] { return core::moveTo(0.7, {123.456f, -78.9f}); }, [](const Node& n) { return n.y(); }, -78.9f, 0.7},
        {"rotate", [] { return core::rotateTo(0.3, 33.3f); }, [](const Node& n) { return n.rotation(); }, 33.3f, 0.3},
        {"rotate back", [] { return core::rotateTo(0.35, -7.1f); }, [](const Node& n) { return n.rotation(); }, -7.1f, 0.35},
        {"scale x", [] { return core::scaleTo(0.35, 0.123f, 7.77f); }, [](const Node& n) { return n.scaleX(); }, 0.123f, 0.35},
        {"scale y", [] { return core::scaleTo(0.35, 0.123f, 7.77f); }, [](const Node& n) { return n.scaleY(); }, 7.77f, 0.35},
        {"uniform scale", [] { return core::scaleTo(0.45, 1.1f); }, [](const Node& n) { return n.scaleY(); }, 1.1f, 0.45},
        {"fade out", [] { return core::fadeOut(0.4); }, [](const Node& n) { return float(n.opacity()); }, 0, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node& n = addBox(10, 10, {3, 4});
        // Starting turned and unevenly scaled keeps the rotate and scale cases from passing by
        // simply leaving the node as it was.
        n.setRotation(12);
        n.setScale(0.5f, 2);
        n.run(c.make());
        // Uneven frames: 1/60 s and then odd ones, so the last step overshoots.
        int guard = 0;
        while (n.actionCount() > 0 && ++guard < 1000) step(guard % 3 ? kFrame : 0.0371);
        EXPECT_EQ(c.read(n), c.expected);
        // And at 60 fps it ends on the frame that reaches the duration.
        Node& m = addBox(10, 10, {3, 4});
        m.setRotation(12);
        m.setScale(0.5f, 2);
        m.run(c.make());
        // Adding 0.5 rounds to the nearest frame, so 0.7 s gives 42 even if the product comes out
        // slightly below it.
        const int expectedFrames = int(c.seconds * 60 + 0.5);
        frames(expectedFrames - 1);
        // One frame early the action must still be there; together with the check after the next
        // frame this pins the end to a single frame.
        EXPECT_EQ(m.actionCount(), 1u);
        frames(1);
        EXPECT_EQ(m.actionCount(), 0u);
        EXPECT_EQ(c.read(m), c.expected);
    }
}

TEST_F(ActionTest, FadeInReachesFullOpacityAndFadeOutPassesThroughMiddle) {
    Node& n = addBox(10, 10);
    n.setOpacity(0);
    n.run(core::fadeIn(0.5));
    frames(15);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(n.opacity(), 128, 1);
    frames(15);
    EXPECT_EQ(n.opacity(), 255);
}

// The y axis points up, and the bar turns about its centre, which is what its position names.
// Clockwise by 90 degrees an offset (x, y) from the centre becomes (y, -x).
TEST_F(ActionTest, PositiveRotationTurnsClockwise) {
    // A 100 × 20 bar at (200, 200). A clockwise quarter turn takes its right end down.
    core::Sprite& bar = addBox(100, 20, {200, 200});
    bar.run(core::rotateTo(0.5, 90));
    frames(30);
    ASSERT_EQ(bar.rotation(), 90.0f);

    const core::Affine m = bar.localToParent();
    // The offset (50, 10) becomes (10, -50), which puts this corner at (210, 150).
    const Vec2 topRight = m.apply({100, 20});    // local corner (+50, +10) from the centre
    const Vec2 bottomLeft = m.apply({0, 0});     // (-50, -10)
    EXPECT_NEAR(topRight.x, 210, 1e-3);
    EXPECT_NEAR(topRight.y, 150, 1e-3);
    EXPECT_NEAR(bottomLeft.x, 190, 1e-3);
    EXPECT_NEAR(bottomLeft.y, 250, 1e-3);

    // The box around the turned bar has its sides swapped: 20 wide and 100 high, still centred on
    // (200, 200).
    const core::Rect b = bar.boundingBox();
    EXPECT_NEAR(b.minX, 190, 1e-3);
    EXPECT_NEAR(b.maxX, 210, 1e-3);
    EXPECT_NEAR(b.minY, 150, 1e-3);
    EXPECT_NEAR(b.maxY, 250, 1e-3);

    // The renderer sees the same corners: bottom-left, bottom-right, top-left, top-right.
    const core::DrawList& list = engine->drawList();
    // The bar is the only thing drawn, so the first quad must be its own.
    ASSERT_EQ(list.quads.size(), 1u);
    const auto& q = list.quads[0].corners;
    EXPECT_NEAR(q[0].x, 190, 1e-3);
    EXPECT_NEAR(q[0].y, 250, 1e-3);
    EXPECT_NEAR(q[1].x, 190, 1e-3);  // local bottom-right (+50, -10) -> (-10, -50)
    EXPECT_NEAR(q[1].y, 150, 1e-3);
    EXPECT_NEAR(q[3].x, 210, 1e-3);
    EXPECT_NEAR(q[3].y, 150, 1e-3);
}

// A quarter turn alone would not show what happens on the way. With the centre at the origin, the
// middle of the right edge starts at (50, 0) and drops by 50 times the sine of 10 degrees, about
// 8.7.
TEST_F(ActionTest, SmallClockwiseTurnLowersTheRightEnd) {
    core::Sprite& bar = addBox(100, 20, {0, 0});
    bar.run(core::rotateTo(0.25, 10));
    frames(15);
    const core::Affine m = bar.localToParent();
    const Vec2 rightMiddle = m.apply({100, 10});
    EXPECT_GT(rightMiddle.x, 0);
    EXPECT_LT(rightMiddle.y, 0);  // clockwise: the right end goes down
    EXPECT_NEAR(rightMiddle.y, -50 * std::sin(10 * 3.14159265 / 180), 1e-3);
}

// Each action keeps its own time. After 15 frames, 0.25 s, the move is half done at 30 and the
// turn a quarter done at 22.5, while the scale is untouched because its delay has only just run
// out.
TEST_F(ActionTest, SeveralActionsRunOnOneNodeAtOnce) {
    Node& n = addBox(10, 10);
    n.run(core::moveTo(0.5, {60, 0}));
    n.run(core::rotateTo(1.0, 90));
    n.run(core::sequence(core::delay(0.25), core::scaleTo(0.25, 3)));
    EXPECT_EQ(n.actionCount(), 3u);
    frames(15);
    EXPECT_NEAR(n.x(), 30, 1e-3);
    EXPECT_NEAR(n.rotation(), 22.5, 1e-3);
    EXPECT_EQ(n.scaleX(), 1.0f);
    frames(15);
    EXPECT_EQ(n.x(), 60.0f);
    EXPECT_NEAR(n.rotation(), 45, 1e-3);
    EXPECT_EQ(n.scaleX(), 3.0f);
    EXPECT_EQ(n.actionCount(), 1u);
    frames(30);
    EXPECT_EQ(n.rotation(), 90.0f);
    EXPECT_EQ(n.actionCount(), 0u);
}

// The stop comes from within one of the three actions it ends, while the node is still stepping
// them. The sequence that made the call has to go too, and 60 more frames must change neither the
// counter nor the position.
TEST_F(ActionTest, StopAllActionsFromInsideItsOwnCallBack) {
    Node& n = addBox(10, 10);
    int after = 0;
    n.run(core::sequence(core::delay(0.1), core::callWithNode([](Node& self) { self.stopAllActions(); }),
                         core::call([&] { ++after; })));
    n.run(core::moveTo(1.0, {100, 0}));
    n.run(core::repeatForever(core::sequence(core::delay(0.05), core::call([&] { ++after; }))));
    frames(6);  // the stop comes at 0.1 s; the repeat had fired once at 0.05 s
    const int before = after;
    const float x = n.x();
    EXPECT_EQ(n.actionCount(), 0u);
    frames(60);
    EXPECT_EQ(after, before);
    EXPECT_EQ(n.x(), x);
    EXPECT_LT(x, 100);
}

// Stopping applies to the actions present at that moment. The move added right after it must
// survive, although the sequence that started it is finished.
TEST_F(ActionTest, ActionStartedAfterStopInTheSameCallBackRuns) {
    Node& n = addBox(10, 10);
    n.run(core::sequence(core::delay(0.1), core::callWithNode([](Node& self) {
                             self.stopAllActions();
                             self.run(core::moveTo(0.5, {50, 50}));
                         })));
    frames(6);
    EXPECT_EQ(n.actionCount(), 1u);
    // The new move takes its first step in the frame after the call, so 30 frames are exactly its
    // 0.5 s.
    frames(30);
    EXPECT_EQ(n.position(), (Vec2{50, 50}));
}

// The calls come at 0.1, 0.2 and 0.3 s. The 120 frames are 2 s, long enough for some twenty calls
// if the repeat went on.
TEST_F(ActionTest, StopFromARepeatingBodyEndsTheRepeat) {
    Node& n = addBox(10, 10);
    int calls = 0;
    n.run(core::repeatForever(core::sequence(core::delay(0.1), core::callWithNode([&](Node& self) {
                                                 if (++calls == 3) self.stopAllActions();
                                             }))));
    frames(120);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(n.actionCount(), 0u);
}

TEST_F(ActionTest, RepeatForeverCarriesLeftoverBetweenRounds) {
    Node& n = addBox(10, 10);
    int rounds = 0;
    n.run(core::repeatForever(core::sequence(core::delay(0.25), core::call([&] { ++rounds; }))));
    step(0.1, 9);  // 0.9 s
    EXPECT_EQ(rounds, 3);
    // This is the check that needs the carried time: 1.1 s holds four rounds of 0.25 s, but if
    // each round began afresh it would take three frames, and eleven frames would give only three
    // rounds.
    step(0.1, 2);  // 1.1 s
    EXPECT_EQ(rounds, 4);
    // The total is now 2.1 s, which holds eight whole rounds.
    step(1.0);  // one long frame holds four rounds
    EXPECT_EQ(rounds, 8);
    EXPECT_EQ(n.actionCount(), 1u);
}

// Both turning points are compared exactly over 20 rounds, so any error passed from one round to
// the next would show up.
TEST_F(ActionTest, RepeatForeverOfAMovePingPongsWithoutDrift) {
    Node& n = addBox(10, 10);
    n.run(core::repeatForever(core::sequence(core::moveTo(0.5, {100, 0}), core::moveTo(0.5, {0, 0}))));
    for (int round = 0; round < 20; ++round) {
        frames(30);
        EXPECT_EQ(n.x(), 100.0f) << "round " << round;
        frames(30);
        EXPECT_EQ(n.x(), 0.0f) << "round " << round;
    }
}

// A body that takes no time never uses up the frame, so repeating it until the time is spent would
// never end. One round per frame is the limit.
TEST_F(ActionTest, ZeroLengthRepeatBodyRunsOncePerFrame) {
    Node& n = addBox(10, 10);
    int calls = 0;
    n.run(core::repeatForever(core::call([&] { ++calls; })));
    frames(5);
    EXPECT_EQ(calls, 5);
}

// None of the three calls takes time, so a single frame runs them all. The data pointer must come
// back as the same address, and payload has to outlive the action that carries it.
TEST_F(ActionTest, CallBackKindsReceiveTheirNodeAndData) {
    Node& n = addBox(10, 10);
    int plain = 0;
    Node* seen = nullptr;
    void* seenData = nullptr;
    int payload = 42;
    n.run(core::sequence(core::call([&] { ++plain; }), core::callWithNode([&](Node& self) { seen = &self; }),
                         core::callWithNodeAndData([&](Node&, void* d) { seenData = d; }, &payload)));
    frames(1);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(seen, &n);
    EXPECT_EQ(seenData, &payload);
}

// The node is taken out of the tree while its own action is still running, so it cannot be
// destroyed on the spot. The rest of its sequence must not run either, which is why the counter
// stays at 0.
TEST_F(ActionTest, RemovingTheNodeFromItsOwnCallBackIsSafe) {
    Node& n = addBox(10, 10);
    Node& child = n.addChild(box(4, 4));
    int after = 0;
    child.run(core::moveTo(1, {10, 10}));
    n.run(core::sequence(core::delay(0.1), core::callWithNode([](Node& self) { self.removeFromParent(); }),
                         core::call([&] { ++after; })));
    const size_t before = core::liveNodeCount();
    frames(6);
    EXPECT_EQ(screen.children().size(), 0u);
    EXPECT_EQ(core::liveNodeCount(), before - 2);  // the node and its child are gone after the frame
    frames(10);
    EXPECT_EQ(after, 0);
}

// The call comes from two levels below the node it removes, so the whole branch leaves the tree
// while its lowest node is being stepped.
TEST_F(ActionTest, RemovingTheParentFromAChildCallBackIsSafe) {
    Node& parent = addBox(10, 10);
    Node& child = parent.addChild(box(4, 4));
    Node& grandChild = child.addChild(box(2, 2));
    int after = 0;
    grandChild.run(core::sequence(core::delay(0.05), core::call([&] { parent.removeFromParent(); }),
                                  core::call([&] { ++after; })));
    child.run(core::repeatForever(core::sequence(core::delay(0.01), core::call([&] { ++after; }))));
    frames(3);
    // The child's repeat has already counted some rounds by now, so the test compares with this
    // value instead of expecting 0.
    const int afterRemoval = after;
    frames(10);
    EXPECT_EQ(after, afterRemoval);
    EXPECT_TRUE(screen.children().empty());
}

// Writes a w × h PNG of one colour into the asset folder.
void writeImage(const ScratchDir& dir, const std::string& name, int w, int h) {
    core::Image image{w, h, std::vector<uint8_t>(size_t(w * h * 4), 200)};
    // A failed ASSERT leaves only this helper, not the test that called it, and works here only
    // because the function returns void.
    ASSERT_TRUE(core::writePng(dir / name, image));
}

TEST_F(ActionTest, FrameAnimationShowsEachFrameForItsDelayAndEndsOnTheLast) {
    writeImage(assets, "anim_1.png", 10, 10);
    writeImage(assets, "anim_2.png", 12, 14);
    writeImage(assets, "anim_3.png", 16, 18);
    writeImage(assets, "still.png", 8, 8);
    auto s = core::Sprite::fromImage("still.png");
    core::Sprite& sprite = screen.addChild(std::move(s), 1);
    // Taken after the still image has loaded, so only a warning from the animation can change the
    // count.
    const int warnings = core::warningCount();
    sprite.run(core::animateFrames({"anim_1.png", "anim_2.png", "anim_3.png"}, 0.1));

    // Frame k of the loop has run k/60 s of the animation: image floor(k / 6), each for 6 frames.
    std::vector<std::string> shown;
    for (int k = 1; k <= 24; ++k) {
        frames(1);
        shown.push_back(sprite.imageName());
    }
    // Image 2 appears at frame 6 and image 3 at frame 12. The animation ends at frame 18, and the
    // minimum keeps the expected index at the last image for the six frames after that.
    for (int k = 1; k <= 24; ++k) {
        const int index = std::min(k / 6, 2);
        EXPECT_EQ(shown[size_t(k - 1)], "anim_" + std::to_string(index + 1) + ".png") << "frame " << k;
    }
    EXPECT_EQ(sprite.actionCount(), 0u);
    EXPECT_EQ(sprite.contentSize(), (core::Size{16, 18}));  // content size follows the frame
    EXPECT_EQ(core::warningCount(), warnings);
}

// Seven frames outlast the 0.1 s of the single image, so the action must be gone even though a
// plain node has no image to change.
TEST_F(ActionTest, ActionOnANonSpriteAnimatesNothingAndEnds) {
    Node& plain = screen.addChild(std::make_unique<Node>());
    plain.run(core::animateFrames({"x.png"}, 0.1));
    frames(7);
    EXPECT_EQ(plain.actionCount(), 0u);
}

TEST_F(ActionTest, ActionStartedDuringAFrameFirstStepsInTheNextWhereverItsNodeIs) {
    // A timer on the middle node starts the same move on a node before it and one after it in
    // the walk. Both must be at the same place after every later frame.
    Node& early = addBox(10, 10);
    Node& middle = addBox(10, 10);
    Node& late = addBox(10, 10);
    middle.timers().once("start", 0.1, [&] {
        early.run(core::moveTo(0.5, {60, 0}));
        late.run(core::moveTo(0.5, {60, 0}));
        early.timers().once("ping", 0.1, [] {});
        late.timers().once("ping", 0.1, [] {});
    });
    // The timer fires within frame 6. A move stepped in that same frame would already have gone 2
    // of its 60 units, and if only the later node got that step, the two would stay apart for the
    // whole move.
    frames(6);
    EXPECT_EQ(early.x(), 0.0f);
    EXPECT_EQ(late.x(), 0.0f);
    for (int i = 1; i <= 30; ++i) {
        frames(1);
        EXPECT_EQ(early.x(), late.x()) << "frame " << i << " after the start";
        EXPECT_NEAR(late.x(), 2.0f * float(i), 1e-3) << "frame " << i;
        // Timers set during a frame are held to the same rule: both must go off in the same frame.
        EXPECT_EQ(early.timers().pending("ping"), late.timers().pending("ping")) << "frame " << i;
    }
    EXPECT_EQ(late.x(), 60.0f);
}

}  // namespace
