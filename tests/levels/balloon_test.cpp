// The balloon stream of a finished level: where balloons rise from and for how long, their
// tags and colour across celebrations, and popping them.

#include <algorithm>

#include "app/screens.h"
#include "engine/core/format.h"
#include "level_play.h"

namespace {

using namespace level_play;

// A finished level whose stream has run out and whose last balloons have risen away.
GameHarness& quietFinishedLevel(GameHarness& h, int level = 1) {
    h.startLevel(level);
    h.wait(1);
    placeAll(h);
    // The stream stops 15 s after the last snap and the longest rise is 12 s, so even the last
    // balloon is gone by now.
    h.wait(15 + 12);
    EXPECT_TRUE(balloons(h).empty());
    // Drops the sounds of the celebration, so a test that follows sees only what its own touches
    // play.
    h.takeAudio();
    return h;
}

// A balloon made the way the stream makes one, then put where the test wants it; it starts
// rising from there at the next frame.
core::Sprite& balloonAt(GameHarness& h, core::Vec2 at) {
    scene(h).createNewBalloon();
    core::Sprite* newest = nullptr;
    // Tags grow with each balloon made, so the highest one marks the balloon just created,
    // whatever else is still in the air.
    for (core::Sprite* b : balloons(h))
        if (!newest || *b->tag() > *newest->tag()) newest = b;
    newest->setPosition(at);
    return *newest;
}

// Reads the global colour at the time of the call, so compare with it only while the celebration
// that drew the colour is current.
std::string colourImage() { return core::numbered("balloon", game::selectedBalloon) + ".png"; }

TEST(Balloons, RiseFromTheSeededDrawsAndGoAtTheEndOfTheirRise) {
    GameHarness h(withSeed(7));
    h.startLevel(1);
    h.wait(1);
    placeAll(h);
    // The first balloon comes one interval after the celebration starts, at 1.7 s, and is looked
    // at in the very frame it is made, before it has moved.
    h.wait(game::kTuning.celebrationStart + game::kTuning.balloonInterval);
    ASSERT_EQ(balloons(h).size(), 1u);

    // The same draws the game makes: colour once, then x and rise time per balloon.
    auto replay = core::seededRandom(7);
    // The low two bits give 0 to 3, hence colours 1 to 4. This draw must stay ahead of the others,
    // or every later value shifts.
    const int colour = int(replay->next() & 3u) + 1;
    EXPECT_EQ(game::selectedBalloon, colour);
    const float width = 1024;
    struct Expected {
        int tag;
        float x;
        int riseFrames;
        int createdAt;
    };
    std::vector<Expected> expected;
    const int firstTag = *balloons(h)[0]->tag();
    int frame = 0;
    for (int k = 0; k < 4; ++k) {
        if (k) {
            // Half a second at 60 frames a second, the time to the next balloon.
            h.frames(30);
            frame += 30;
        }
        core::Sprite* b = balloons(h).back();
        ASSERT_EQ(*b->tag(), firstTag + k);
        const float half = b->contentSize().width * 0.5f;
        // Keeps the whole balloon inside the window: one 100 wide has lo 50 and hi 974, so x falls
        // between 50 and 973.
        const int lo = int(half), hi = int(width - half);
        const float x = float(replay->next() % uint32_t(hi - lo) + uint32_t(lo));
        // Three bits give 0 to 7, so a rise lasts 5 to 12 s.
        const int seconds = int(replay->next() & 7u) + 5;
        EXPECT_EQ(b->imageName(), core::numbered("balloon", colour) + ".png");
        EXPECT_EQ(b->position(), (core::Vec2{x, -b->boundingBox().height()}));
        EXPECT_EQ(b->z(), 5);
        EXPECT_EQ(b->scaleX(), 1.0f);
        expected.push_back({*b->tag(), x, seconds * 60, frame});
    }
    // Frame by frame until the last of them is due: each is there, straight above where it
    // started, until its rise to y = window width ends, and gone from that frame on.
    int lastEnd = 0;
    // The last one made need not be the last to go: a 12 s rise from frame 0 ends at 720, a 5 s
    // rise from frame 90 at 390.
    for (const Expected& e : expected) lastEnd = std::max(lastEnd, e.createdAt + e.riseFrames);
    for (; frame < lastEnd + 2; ) {
        h.frames(1);
        ++frame;
        for (const Expected& e : expected) {
            // Looked up by tag each frame, since a pointer kept from before would dangle once the
            // balloon is removed. Later balloons of the stream are ignored.
            core::Node* b = h.screen().childByTag(e.tag);
            const bool due = frame >= e.createdAt + e.riseFrames;
            ASSERT_EQ(b == nullptr, due) << "tag " << e.tag << " at frame " << frame;
            if (b) {
                EXPECT_EQ(b->x(), e.x);
                // On its last frame the balloon is already above the 768 high picture, so it does
                // not vanish in view.
                if (frame == e.createdAt + e.riseFrames - 1) {
                    EXPECT_GT(b->y(), 768.0f);
                }
            }
        }
    }
}

TEST(Balloons, TagsRunOnAcrossCelebrationsWithOneColourEach) {
    GameHarness h;
    h.startLevel(1);
    h.wait(1);
    placeAll(h);
    h.wait(game::kTuning.celebrationEnd);
    const int afterFirst = game::balloonCounter;
    for (core::Sprite* b : balloons(h)) EXPECT_EQ(b->imageName(), colourImage());
    h.tap(950, 65);
    h.frames(1);
    ASSERT_EQ(h.screenName(), "Level2");
    h.wait(1);
    placeAll(h);
    h.wait(game::kTuning.celebrationStart);
    // Zero means no colour yet; the first balloon of the celebration draws it and the rest share
    // it.
    EXPECT_EQ(game::selectedBalloon, 0) << "the colour is drawn anew";
    h.wait(0.5);
    ASSERT_EQ(balloons(h).size(), 1u);
    EXPECT_EQ(*balloons(h)[0]->tag(), game::kBalloonTagBase + afterFirst + 1);
    h.wait(5);
    EXPECT_GE(game::selectedBalloon, 1);
    EXPECT_LE(game::selectedBalloon, 4);
    const auto all = balloons(h);
    // Ten more in 5 s join the first. A rise of exactly 5 s would end on this frame, so the count
    // also relies on the first balloon having drawn a longer one.
    EXPECT_EQ(all.size(), 11u);
    for (core::Sprite* b : all) EXPECT_EQ(b->imageName(), colourImage());
}

TEST(Popping, ShowsTheFiveFramesOfTheColourThenRemovesTheBalloon) {
    GameHarness h;
    quietFinishedLevel(h);
    core::Sprite& b = balloonAt(h, {500, 400});
    // Kept because the reference dies with the balloon, while the tag can still be looked up.
    const int tag = *b.tag();
    const std::string base = core::numbered("balloon", game::selectedBalloon);
    h.tap(500, 400);
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pop.mp3"});

    std::vector<std::string> shown;
    for (int f = 1; f < 15; ++f) {
        h.frames(1);
        ASSERT_NE(h.screen().childByTag(tag), nullptr) << "frame " << f;
        // Records changes of picture only. The plain balloon must be gone by the first frame, or
        // it would head the list.
        if (shown.empty() || shown.back() != b.imageName()) shown.push_back(b.imageName());
        if (f == 6) {
            EXPECT_GT(b.y(), 400.0f) << "it keeps rising while it pops";
        }
    }
    std::vector<std::string> frames;
    for (int k = 1; k <= 5; ++k) frames.push_back(core::framePng(base, k));
    EXPECT_EQ(shown, frames);
    h.frames(1);  // 0.25 s
    EXPECT_EQ(h.screen().childByTag(tag), nullptr);
}

TEST(Popping, ASecondTouchWhilePoppingPopsAgainButRemovesOnce) {
    GameHarness h;
    quietFinishedLevel(h);
    // Counted before the balloon is made, so returning to this number means it went with nothing
    // left behind.
    const size_t nodesBefore = core::liveNodeCount();
    core::Sprite& b = balloonAt(h, {500, 400});
    const int tag = *b.tag();
    h.tap(500, 400);
    h.frames(5);
    // The balloon has risen for five frames, so the second touch must aim at where it is now.
    const core::Vec2 now = b.position();
    h.tap(now.x, now.y);
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pop.mp3", "play pop.mp3"}));
    h.frames(10);  // the first pop ends
    EXPECT_EQ(h.screen().childByTag(tag), nullptr);
    EXPECT_EQ(core::liveNodeCount(), nodesBefore);
    h.wait(1);  // past where the second pop would have ended
    EXPECT_EQ(core::liveNodeCount(), nodesBefore);
    EXPECT_TRUE(h.takeAudio().empty());
}

TEST(Popping, TheEarlierBalloonWinsWhereTwoOverlap) {
    GameHarness h;
    quietFinishedLevel(h);
    // Shows that finding the touched balloon does not depend on tags being near the start of the
    // count.
    game::balloonCounter += 100000;  // a long-running game: tags far from the first
    core::Sprite& older = balloonAt(h, {600, 300});
    core::Sprite& newer = balloonAt(h, {600, 300});
    ASSERT_LT(*older.tag(), *newer.tag());
    h.tap(600, 300);
    h.frames(1);
    EXPECT_NE(older.imageName(), colourImage());
    EXPECT_EQ(newer.imageName(), colourImage());
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pop.mp3"});
}

TEST(Popping, ABalloonWhoseRiseEndsMidPopGoesThen) {
    GameHarness h;
    quietFinishedLevel(h);
    core::Sprite& b = balloonAt(h, {500, 100});
    const int tag = *b.tag();
    const float y0 = b.y();
    h.frames(1);
    // The rise is linear up to y = 1024, so the distance divided by one frame's step gives its
    // length: from 100 in 5 s, 924 / 3.08 = 300 frames. Rounding removes the float error.
    const int riseFrames = int(std::lround((1024 - y0) / (b.y() - y0)));
    // One frame is already spent, so this leaves six, fewer than the 15 a pop takes.
    h.frames(riseFrames - 1 - 6);
    const core::Vec2 now = b.position();
    h.tap(now.x, now.y);
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pop.mp3"});
    h.frames(5);
    EXPECT_NE(h.screen().childByTag(tag), nullptr);
    h.frames(1);
    EXPECT_EQ(h.screen().childByTag(tag), nullptr) << "gone at the end of the rise, before the pop ends";
    h.wait(1);
    EXPECT_TRUE(h.takeAudio().empty());
}

TEST(Popping, OnlyATouchThatBeginsOnABalloonPopsIt) {
    GameHarness h;
    quietFinishedLevel(h);
    core::Sprite& b = balloonAt(h, {500, 400});
    // The finger lands beside the balloon, slides onto it and lifts there; only the landing point
    // counts.
    h.down(300, 400);
    h.move(500, 400);
    h.up(500, 400);
    h.frames(1);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(b.imageName(), colourImage());
}

TEST(Popping, NothingBeforeTheFirstBalloonOfTheCelebration) {
    GameHarness h;
    game::balloonCounter += 5000;
    h.startLevel(1);
    h.wait(1);
    placeAll(h);
    // Between the start of the celebration at 1.2 s and the first balloon at 1.7 s, with the
    // counter already far above zero.
    h.wait(1.3);
    h.takeAudio();
    h.tap(500, 400);
    EXPECT_TRUE(h.takeAudio().empty());
}

TEST(Popping, AnUnfinishedLevelPopsNothing) {
    GameHarness h;
    quietFinishedLevel(h);
    core::Sprite& b = balloonAt(h, {500, 400});
    // Popping needs all pieces placed, so one short is enough to make the touch do nothing.
    scene(h).placedCount -= 1;  // as if one piece were still waiting
    h.tap(500, 400);
    EXPECT_TRUE(h.takeAudio().empty());
    h.frames(1);
    EXPECT_EQ(b.imageName(), colourImage());
}

TEST(Popping, BalloonsDoNotShieldTheButtons) {
    {
        GameHarness h;
        quietFinishedLevel(h);
        balloonAt(h, {950, 630});
        h.tap(950, 630);
        // The exact list also proves that no pop was played: the button took the touch.
        EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"stop-all", "play nextPreviousBtnClick.mp3"}));
        h.frames(1);
        EXPECT_EQ(h.screenName(), "LevelScreen");
    }
    {
        GameHarness h;
        quietFinishedLevel(h, 16);
        balloonAt(h, {950, 65});
        h.tap(950, 65);
        EXPECT_EQ(countOf(h.takeAudio(), "play pop.mp3"), 0);
        h.frames(1);
        EXPECT_EQ(h.screenName(), "Level17");
    }
}

// A window no wider than the picture leaves no range for x: the balloon rises up the middle.
TEST(Balloons, ANarrowWindowSendsThemUpTheCentreLine) {
    GameHarness h(unlaunched());
    float narrowest = 1e9f;
    // With the window as wide as the narrowest picture, the span for x is zero for that colour and
    // no more than zero for the wider ones, so there is nothing to draw x from.
    for (int colour = 1; colour <= game::kBalloonColours; ++colour)
        narrowest = std::min(narrowest, float(h.engine().textures().get(core::numbered("balloon", colour) + ".png")->width()));
    h.engine().setDesignResolution({narrowest, 768}, core::ResolutionPolicy::ExactFit);
    h.startLevel(1);
    for (int k = 0; k < 8; ++k) {
        // Clearing the colour makes each balloon draw its own, so the eight can differ in width.
        game::selectedBalloon = 0;
        scene(h).createNewBalloon();
    }
    const auto all = balloons(h);
    ASSERT_EQ(all.size(), 8u);
    for (core::Sprite* b : all) {
        EXPECT_EQ(b->x(), narrowest * 0.5f);
        EXPECT_EQ(b->y(), -b->boundingBox().height());
    }
    // Longer than the longest rise of 12 s.
    h.wait(13);
    EXPECT_TRUE(balloons(h).empty());
}

}  // namespace
