// Building a level from its row: every sprite's place, scale, z-order and tag, then the entry
// drop and the start of the idle wiggle on the engine clock.

#include <cmath>

#include "app/screens.h"
#include "level_play.h"

namespace {

using namespace level_play;

TEST(LevelLayout, OnlyLevelsOneToSeventeenExist) {
    GameHarness h;
    // The numbers just outside either end of the range, and a negative one: each must give a null
    // pointer rather than index past the level table.
    EXPECT_EQ(game::levelScene(0), nullptr);
    EXPECT_EQ(game::levelScene(18), nullptr);
    EXPECT_EQ(game::levelScene(-1), nullptr);
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsBuiltFromItsRow) {
    const int n = GetParam();
    const content::LevelRecord& row = content::level(n);
    GameHarness h;
    // Drains whatever launching queued, because the check below compares the whole audio list and
    // must see only the sound of opening the level.
    h.takeAudio();
    h.startLevel(n);
    auto& s = scene(h);

    EXPECT_EQ(h.screenName(), "Level" + std::to_string(n));
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play levelButtonClick.wav"});
    // Both factors are 1 in the default 1024 x 768 design, so the positions below can be written
    // as plain design units.
    EXPECT_EQ(s.scaleX, 1.0f);
    EXPECT_EQ(s.scaleY, 1.0f);
    EXPECT_EQ(s.pieceCount, row.pieceCount);
    EXPECT_EQ(s.placedCount, 0);
    EXPECT_EQ(s.selectedPiece, nullptr);
    EXPECT_EQ(s.lastBurst, nullptr);
    EXPECT_EQ(s.panelScales, row.panelScaleSet());
    EXPECT_EQ(s.timers().size(), 0u);

    // Background, panel, drop zones, silhouettes, pieces, two buttons; nothing else.
    EXPECT_EQ(h.screen().children().size(), size_t(4 + 3 * row.pieceCount));
    // The drop zones share z 0 with the background, so z alone does not put it first; it has to
    // come before them in the child list.
    const auto& first = *h.screen().children().front();
    auto* background = dynamic_cast<const core::Sprite*>(&first);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->imageName(), "bg" + std::to_string(n) + ".png");
    EXPECT_EQ(background->position(), (core::Vec2{512, 384}));
    EXPECT_EQ(background->z(), 0);

    EXPECT_EQ(s.sidePanel->imageName(), "sidepanel.png");
    EXPECT_EQ(s.sidePanel->position(), (core::Vec2{76, 340}));
    EXPECT_EQ(s.sidePanel->z(), 1);
    EXPECT_EQ(s.backButton->imageName(), "btnBack.png");
    EXPECT_EQ(s.backButton->position(), (core::Vec2{950, 630}));
    EXPECT_EQ(s.backButton->z(), 1);
    EXPECT_EQ(s.nextButton->imageName(), "btnNext.png");
    EXPECT_EQ(s.nextButton->position(), (core::Vec2{950, 65}));
    EXPECT_EQ(s.nextButton->z(), 1);
    EXPECT_EQ(s.nextButton->tag(), 900);
    // Built along with the level but invisible. It becomes opaque only after the last piece is
    // placed, and a tap on its place does nothing before that.
    EXPECT_EQ(s.nextButton->opacity(), 0);

    // Targets are indexed by shape number, while pieces, homes and drop zones are indexed by rank.
    // Hence the two separate loops; mixing the indices would pair a piece with another piece's
    // silhouette.
    for (int k = 1; k <= row.pieceCount; ++k) {
        SCOPED_TRACE("shape " + std::to_string(k));
        const core::Sprite& target = *s.targets[size_t(k - 1)];
        EXPECT_EQ(target.imageName(), "sh" + std::to_string(k) + "_" + std::to_string(n) + "_shadow.png");
        EXPECT_EQ(target.position(), (core::Vec2{row.targetPositions[size_t(k - 1)].x, row.targetPositions[size_t(k - 1)].y}));
        EXPECT_EQ(target.z(), 2);
        EXPECT_EQ(target.scaleX(), 1.0f);
    }
    for (int i = 1; i <= row.pieceCount; ++i) {
        SCOPED_TRACE("rank " + std::to_string(i));
        const content::Rank& rank = row.ranks[size_t(i - 1)];
        const content::Point homeXY = content::homePosition(row.pieceCount, i);
        EXPECT_EQ(home(h, i), (core::Vec2{homeXY.x, homeXY.y}));

        const core::Sprite& p = piece(h, i);
        EXPECT_EQ(p.imageName(), "sh" + std::to_string(rank.shape) + "_" + std::to_string(n) + ".png");
        // Every piece starts at the same point, 82 units above the 768-high design, and falls from
        // there to its own home.
        EXPECT_EQ(p.position(), (core::Vec2{85, 850}));
        EXPECT_EQ(p.scaleX(), rank.entryScale);
        EXPECT_EQ(p.scaleY(), rank.entryScale);
        EXPECT_EQ(p.rotation(), 0.0f);
        EXPECT_EQ(p.z(), 2);

        // On the silhouette of the piece's own shape, not on targets[i].
        const core::Sprite& zone = *s.dropZones[size_t(i - 1)];
        // In level 1, for example, rank 3 carries shape 1, so dropZones[2] must lie on targets[0].
        EXPECT_EQ(zone.position(), s.targets[size_t(rank.shape - 1)]->position());
        // Centred on the silhouette, this square reaches 20 units each way, the limit at which a
        // drop still snaps.
        EXPECT_EQ(zone.contentSize(), (core::Size{40, 40}));
        EXPECT_EQ(zone.scaleX(), 1.0f);
        EXPECT_EQ(zone.scaleY(), 1.0f);
        EXPECT_EQ(zone.opacity(), 0);
        EXPECT_EQ(zone.z(), 0);
        EXPECT_TRUE(zone.imageName().empty());
        EXPECT_FALSE(s.isPlaced(i));
    }
}

// Range leaves out its end value, so the + 1 is what brings in the last level.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, content::kLevelCount + 1));

TEST(LevelLayout, LevelNineRestsAtTheFirstFactorOnlyAfterAWrongDrop) {
    GameHarness h;
    h.startLevel(9);
    // Four factors serve five pieces: rank 5 wraps round to the first one. It enters at 1.0 and
    // takes 0.75 only when a wrong drop sends it home.
    EXPECT_EQ(scene(h).panelScales, (std::vector<float>{0.75f, 0.95f, 0.4f, 0.6f}));
    EXPECT_EQ(piece(h, 5).scaleX(), 1.0f);
    EXPECT_EQ(panelScale(h, 5), scene(h).panelScales[0]);
}

struct WindowCase {
    float width, height;
    float entryY;  // the integer part of 850 · scaleY
};

class LevelWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(LevelWindow, PlacesAndScalesEverythingByTheWindow) {
    const WindowCase c = GetParam();
    GameHarness h(unlaunched());
    // Must come before startLevel, as the scales and positions checked here are worked out from
    // the design size while the level is built.
    h.engine().setDesignResolution({c.width, c.height}, core::ResolutionPolicy::ExactFit);
    h.startLevel(1);
    auto& s = scene(h);
    // The constant is exactly 1/1024. The two axes scale independently: 1024 x 700 gives sx = 1
    // but sy of about 0.911. The comparisons are exact, so these expressions should keep the same
    // arithmetic as the level code, or the last bit may differ.
    const float sx = c.width * 0.0009765625f, sy = c.height / 768.0f;
    EXPECT_EQ(s.scaleX, sx);
    EXPECT_EQ(s.scaleY, sy);
    // Only the entry height is cut to a whole number: at 700 high, 850 * 700 / 768 is 774.7 and
    // becomes 774. The home height below keeps its fraction.
    EXPECT_EQ(piece(h, 1).y(), c.entryY);
    EXPECT_EQ(piece(h, 1).x(), 85 * sx);
    EXPECT_EQ(home(h, 2), (core::Vec2{85 * sx, 425 * sy}));
    EXPECT_EQ(s.sidePanel->position(), (core::Vec2{76 * sx, 340 * sy}));
    EXPECT_EQ(s.sidePanel->scaleX(), sx);
    EXPECT_EQ(s.sidePanel->scaleY(), sy);
    EXPECT_EQ(s.nextButton->position(), (core::Vec2{950 * sx, 65 * sy}));
    // The snap square is never scaled.
    EXPECT_EQ(s.dropZones[0]->boundingBox().width(), 40.0f);
    EXPECT_EQ(s.dropZones[0]->boundingBox().height(), 40.0f);
}

INSTANTIATE_TEST_SUITE_P(Windows, LevelWindow,
                         ::testing::Values(WindowCase{1024, 768, 850}, WindowCase{2048, 1536, 1700},
                                           WindowCase{1024, 700, 774}));

// ---- entry drop and wiggle start ----

struct WiggleCase {
    int level;
    // The first extreme, with its sign for every rank but 2, which swings to the negative of it.
    float angle;
};

class EntryAndWiggle : public ::testing::TestWithParam<WiggleCase> {};

TEST_P(EntryAndWiggle, PiecesLandAtPointEightAndRockFromOneSecond) {
    const WiggleCase c = GetParam();
    GameHarness h;
    h.startLevel(c.level);
    const int n = scene(h).pieceCount;

    // The clock runs at 60 frames a second, and the counts add up from the level's start: 47 + 1 =
    // 48 frames is 0.8 s, 11 more make 59, and one more makes 60, or 1.0 s. Changing one count
    // shifts every later check.
    h.frames(47);
    for (int i = 1; i <= n; ++i) EXPECT_GT(piece(h, i).y(), home(h, i).y) << "rank " << i << " is still falling";
    h.frames(1);  // 0.8 s
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(piece(h, i).position(), home(h, i)) << "rank " << i;
        EXPECT_EQ(piece(h, i).scaleX(), scene(h).record().ranks[size_t(i - 1)].entryScale);
    }
    h.frames(11);  // 0.98 s: still, nothing running
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(piece(h, i).rotation(), 0.0f) << "rank " << i;
        EXPECT_EQ(piece(h, i).actionCount(), 0u) << "rank " << i;
    }
    // The action is only attached on this frame; the first visible turn comes with the next one,
    // where the loop below begins.
    h.frames(1);  // 1.0 s: the wiggle starts
    for (int i = 1; i <= n; ++i) EXPECT_EQ(piece(h, i).actionCount(), 1u) << "rank " << i;

    // From then on every piece swings, rank 2 against the others, all in step, and the first
    // swing lands exactly on the level's angle.
    std::vector<float> extreme(size_t(n), 0.0f);
    // The first extreme comes 42 frames in, and the other 18 are on the way back, where the angle
    // is still above 0. A longer loop could outlast that and fail the check on lead.
    for (int f = 0; f < 60; ++f) {
        h.frames(1);
        const float lead = piece(h, 1).rotation();
        EXPECT_GT(lead, 0.0f) << "frame " << f;
        for (int i = 1; i <= n; ++i) {
            const float r = piece(h, i).rotation();
            EXPECT_EQ(r, i == 2 ? -lead : lead) << "rank " << i << " frame " << f;
            // Compares magnitudes but stores the signed value, so rank 2 in level 1 ends with -20
            // and not 20.
            if (std::fabs(r) > std::fabs(extreme[size_t(i - 1)])) extreme[size_t(i - 1)] = r;
        }
    }
    for (int i = 1; i <= n; ++i) EXPECT_EQ(extreme[size_t(i - 1)], i == 2 ? -c.angle : c.angle) << "rank " << i;
}

INSTANTIATE_TEST_SUITE_P(Levels, EntryAndWiggle,
                         ::testing::Values(WiggleCase{1, 20}, WiggleCase{2, 15}, WiggleCase{9, 15}, WiggleCase{14, 15}));

TEST(Wiggle, APieceHeldAwayFromHomeAtOneSecondDoesNotStart) {
    GameHarness h;
    h.startLevel(1);
    // Between the landing at 0.8 s and the wiggle's start at 1.0 s, so the piece is at rest when
    // picked up. The 12 frames after the carry take the clock past the start.
    h.wait(0.9);
    carry(h, 1, {400, 400});
    h.frames(12);
    EXPECT_EQ(piece(h, 1).rotation(), 0.0f);
    EXPECT_EQ(piece(h, 1).actionCount(), 0u);
    EXPECT_NE(piece(h, 2).rotation(), 0.0f);
    EXPECT_NE(piece(h, 3).rotation(), 0.0f);
}

TEST(Wiggle, StoppingBeforeAnyPickChangesNothing) {
    GameHarness h;
    h.startLevel(1);
    h.wait(1.2);
    const float before = piece(h, 1).rotation();
    // No piece has been selected yet, so selectedPiece is still null. The call must cope with that
    // and leave all three running wiggles alone.
    scene(h).stopShapesRotation();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(piece(h, i).actionCount(), 1u);
    EXPECT_EQ(piece(h, 1).rotation(), before);
}

}  // namespace
