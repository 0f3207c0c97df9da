// The left hand, the calm screen and the dragged piece's offset, played through the engine's
// clock and input path with the options stored as a parent leaves them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menus/hello_world.h"
#include "tests/parents/parents_support.h"

namespace {

using level_play::countOf;
using level_play::piece;
using level_play::scene;
using parents_support::TempSettings;
using testing_support::GameHarness;

// Plays levels with the left-hand, calm and gentle-drops options switched on or off and checks
// what changes and what stays. Each run writes its options to a temporary settings file first and
// then builds the harness on it, so the game starts with them already stored. Layout is tested by
// comparing a right-handed run with a left-handed one through a reflection, x becoming 1024 - x.
// The reflection swaps the two edges so that minX stays the smaller: a box from 100 to 300 becomes
// one from 724 to 924.
core::Rect mirrored(core::Rect r) { return {1024 - r.maxX, r.minY, 1024 - r.minX, r.maxY}; }

// The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x 100
// and one starting there pass.
bool overlaps(const core::Rect& a, const core::Rect& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Every level's boxes, settled at home before the rocking starts.
struct Boxes {
    core::Rect panel, back, next;
    std::vector<core::Rect> pieces, silhouettes;
};

// Each call has its own settings file and game, so the two hands share no state. The boxes are
// copied out by value and outlive the harness.
Boxes boxesOf(int level, bool leftHand) {
    TempSettings s;
    s.write({{"parents.left_hand", leftHand ? 1 : 0}});
    GameHarness h(parents_support::withFile(s));
    h.startLevel(level);
    h.wait(0.9);
    auto& sc = scene(h);
    Boxes b{sc.sidePanel->boundingBox(), sc.backButton->boundingBox(), sc.nextButton->boundingBox(), {}, {}};
    for (int r = 1; r <= sc.pieceCount; ++r) {
        b.pieces.push_back(piece(h, r).boundingBox());
        b.silhouettes.push_back(sc.targets[size_t(r - 1)]->boundingBox());
    }
    return b;
}

// The parameter is the level number. The parameterised tests register under the prefix Levels, so
// the plain LeftHand test further down can share the name without using this fixture.
class LeftHand : public testing::TestWithParam<int> {};

TEST_P(LeftHand, MirrorsPanelPiecesButtonsAndSilhouettesWithNothingOverlapping) {
    const Boxes right = boxesOf(GetParam(), false), left = boxesOf(GetParam(), true);
    // The slack of 0.01 absorbs float rounding from the subtraction in mirrored.
    auto same = [](core::Rect a, core::Rect b) {
        return std::abs(a.minX - b.minX) < 0.01f && std::abs(a.maxX - b.maxX) < 0.01f &&
               std::abs(a.minY - b.minY) < 0.01f && std::abs(a.maxY - b.maxY) < 0.01f;
    };
    EXPECT_TRUE(same(left.panel, mirrored(right.panel)));
    EXPECT_GT(left.panel.minX, 512) << "the panel is at the right edge";
    // Back is asked only to be in the upper left, not to mirror its right-handed place as the
    // panel and Next must.
    EXPECT_LT(left.back.maxX, 512) << "back at the top left";
    EXPECT_GT(left.back.minY, 384);
    EXPECT_TRUE(same(left.next, mirrored(right.next)));
    for (size_t i = 0; i < left.pieces.size(); ++i) {
        EXPECT_TRUE(same(left.pieces[i], mirrored(right.pieces[i]))) << "piece " << i + 1;
        EXPECT_TRUE(same(left.silhouettes[i], mirrored(right.silhouettes[i]))) << "silhouette " << i + 1;
    }

    // The panel goes in first, so in each pair it can only be the first member. The exemption for
    // waiting pieces relies on that and tests one order only.
    std::vector<std::pair<std::string, core::Rect>> things{{"panel", left.panel}, {"back", left.back}, {"next", left.next}};
    for (size_t i = 0; i < left.silhouettes.size(); ++i)
        things.push_back({"silhouette " + std::to_string(i + 1), left.silhouettes[i]});
    for (size_t i = 0; i < left.pieces.size(); ++i) things.push_back({"piece " + std::to_string(i + 1), left.pieces[i]});
    // Starting b after a takes each pair once and never a box with itself. Level 5 has 3 + 4 + 4 =
    // 11 boxes, so 55 pairs, of which the 4 of panel and piece are skipped.
    for (size_t a = 0; a < things.size(); ++a)
        for (size_t b = a + 1; b < things.size(); ++b) {
            // Pieces wait on the panel.
            if (things[a].first == "panel" && things[b].first.starts_with("piece")) continue;
            EXPECT_FALSE(overlaps(things[a].second, things[b].second)) << things[a].first << " and " << things[b].first;
        }
}

// Range leaves out its end, so this runs levels 1 to 17.
INSTANTIATE_TEST_SUITE_P(Levels, LeftHand, testing::Range(1, 18));

TEST(LeftHand, SnapsAsAlwaysOnTheMirroredSilhouettes) {
    TempSettings s;
    s.write({{"parents.left_hand", 1}});
    GameHarness h(parents_support::withFile(s));
    h.startLevel(4);
    h.wait(1.5);
    // Touch points and drop zones are read from the running scene, so the same helper plays the
    // mirrored layout without any coordinates of its own.
    level_play::placeAll(h);
    EXPECT_EQ(scene(h).placedCount, scene(h).pieceCount);
    EXPECT_EQ(h.engine().settings().getInt("Level4"), 1);
}

// ---- calm screen ----

struct Played {
    std::vector<std::string> audio;
    int balloonsAt8 = 0;        // balloons out 8 s after the last placement
    float riseAfter3 = 0;       // how far the first balloon has risen 3 s after it appeared
    bool rocked = false, burst = false, glow = false;
};

// The order of the steps matters: rocking is sampled before the pieces are placed, burst and glow
// right after the last placement before any time passes, and balloons later on the clock.
Played playLevel5(bool calm) {
    TempSettings s;
    s.write({{"parents.calm", calm ? 1 : 0}});
    GameHarness h(parents_support::withFile(s));
    h.startLevel(5);
    h.wait(2);
    Played p;
    // One turned piece is enough. The sample is a single moment, 2 s into the level.
    for (int r = 1; r <= scene(h).pieceCount; ++r) p.rocked = p.rocked || piece(h, r).rotation() != 0;
    level_play::placeAll(h);
    p.burst = scene(h).lastBurst != nullptr;
    for (const auto& c : h.screen().children())
        if (auto* sprite = dynamic_cast<core::Sprite*>(c.get()); sprite && sprite->imageName() == "softGlow.png") p.glow = true;
    // The 600 frames, 10 s at 60 a second, keep the loop from running for ever if no balloon
    // comes.
    int frames = 0;
    while (level_play::balloons(h).empty() && frames < 600) h.frames(1), ++frames;  // the first balloon
    const auto first = level_play::balloons(h);
    const float y0 = first.empty() ? 0 : first.front()->y();
    h.wait(3);
    if (!first.empty()) p.riseAfter3 = first.front()->y() - y0;  // balloons rise for at least 5 s
    // Brings the total since the last placement to 8 s. If the first balloon took 90 frames, that
    // is 1.5 s, then 3 s of rising, then 3.5 s here.
    h.wait(8 - frames / 60.0 - 3);
    p.balloonsAt8 = int(level_play::balloons(h).size());
    // Audio is taken only after this, 18 s after the last placement, so sounds late in the
    // celebration are compared too.
    h.wait(10);
    p.audio = h.takeAudio();
    return p;
}

TEST(CalmScreen, NoRockingAGlowForTheBurstFewerSlowerBalloonsAndTheSameSounds) {
    const Played plain = playLevel5(false), calm = playLevel5(true);
    EXPECT_TRUE(plain.rocked);
    EXPECT_FALSE(calm.rocked);
    EXPECT_TRUE(plain.burst);
    EXPECT_FALSE(plain.glow);
    EXPECT_FALSE(calm.burst);
    EXPECT_TRUE(calm.glow);
    EXPECT_GT(plain.balloonsAt8, 0);
    // Integer division with one to spare: 5 balloons in the plain run allow at most 3 in the calm
    // one.
    EXPECT_LE(calm.balloonsAt8, plain.balloonsAt8 / 2 + 1);
    EXPECT_GT(calm.balloonsAt8, 0);
    EXPECT_GT(calm.riseAfter3, 0);
    EXPECT_LT(calm.riseAfter3, plain.riseAfter3);
    // Whole lists are compared, so the calls must match in order and number as well as in name.
    EXPECT_EQ(calm.audio, plain.audio) << "sounds stay";
}

TEST(CalmScreen, TheMainScreenGlowsWhereConfettiWouldFallAndTheGlowOfASnapGoes) {
    TempSettings s;
    s.write({{"parents.calm", 1}});
    GameHarness h(parents_support::withFile(s));
    h.wait(1);
    // The cast to a reference throws if another screen is running, which fails the test at this
    // point.
    auto& main = dynamic_cast<game::HelloWorld&>(h.screen());
    EXPECT_EQ(main.confetti, nullptr);
    ASSERT_NE(main.calmGlow, nullptr);
    for (const auto& c : h.screen().children()) EXPECT_NE(c->kind(), "particles");

    h.startLevel(1);
    h.wait(1.5);
    level_play::drop(h, 1, level_play::dropZone(h, 1));
    // The glow is looked for before any time passes, while it is sure to be among the children if
    // the snap made one.
    core::Sprite* glow = nullptr;
    for (const auto& c : h.screen().children())
        if (auto* sprite = dynamic_cast<core::Sprite*>(c.get()); sprite && sprite->imageName() == "softGlow.png") glow = sprite;
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->position(), level_play::dropZone(h, 1));
    h.wait(0.25);
    EXPECT_EQ(glow->opacity(), 255);
    h.wait(0.6);
    // By now 0.85 s have passed and the sprite may be destroyed, so the children are searched
    // again by image name and the old pointer is left alone.
    for (const auto& c : h.screen().children())
        if (auto* sprite = dynamic_cast<core::Sprite*>(c.get())) {
            EXPECT_NE(sprite->imageName(), "softGlow.png") << "gone";
        }
}

// ---- the dragged piece's offset ----

TEST(DragOffset, WithGentleDropsThePieceFloatsAboveAndAwayFromTheHandAndSnapsWhereItIs) {
    // The hand changes only the sign of the sideways offset; the lift of 50 is the same for both.
    const struct {
        bool gentle, leftHand;
        core::Vec2 offset;
    } cases[] = {{false, false, {0, 0}}, {true, false, {-40, 50}}, {true, true, {40, 50}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gentle ? "gentle" : "plain") + (c.leftHand ? ", left hand" : ""));
        TempSettings s;
        s.write({{"parents.gentle_drops", c.gentle}, {"parents.left_hand", c.leftHand}});
        GameHarness h(parents_support::withFile(s));
        // Level 9's sixth silhouette is small: 64 units off its centre is off it.
        h.startLevel(9);
        h.wait(1.5);
        const core::Vec2 from = level_play::pickPoint(h, 6);
        h.down(from.x, from.y);
        h.move(from.x + 2, from.y + 2);
        // The piece's centre follows the finger plus the offset, wherever the piece was gripped.
        // With (-40, 50), a finger at (100, 200) holds the centre at (60, 250).
        EXPECT_EQ(piece(h, 6).position(), (core::Vec2{from.x + 2 + c.offset.x, from.y + 2 + c.offset.y}));
        if (!c.gentle) {
            h.up(from.x + 2, from.y + 2);
            continue;
        }
        // The finger right on the silhouette leaves the piece off it: no snap.
        const core::Vec2 zone = level_play::dropZone(h, 6);
        // For a silhouette at (850, 140) and the offset (-40, 50), the piece's centre ends at
        // (810, 190), about 64 units away.
        h.move(zone.x, zone.y);
        h.up(zone.x, zone.y);
        h.wait(0.5);
        EXPECT_FALSE(scene(h).isPlaced(6));
        // The piece right on it, wherever the finger is: it snaps.
        level_play::drop(h, 6, zone);
        h.wait(0.5);
        // This time drop took the offset off the finger's path, so for that same silhouette the
        // finger lifted at (890, 90) with the piece's centre on target.
        EXPECT_TRUE(scene(h).isPlaced(6));
    }
}

}  // namespace
