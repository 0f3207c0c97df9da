// Picking, dragging and dropping pieces through the real touch path: the snap square, the
// wrong drop, pieces left behind by a fast finger, and touches that belong to no pick.

#include "app/screens.h"
#include "level_play.h"

namespace {

using namespace level_play;

// A level at rest: every piece home and rocking.
GameHarness& settled(GameHarness& h, int level) {
    h.startLevel(level);
    h.wait(1.35);  // halfway into the first swing
    h.takeAudio();
    return h;
}

// After a restart every waiting piece reaches its first extreme together, 0.7 s later.
void expectSwingingInStep(GameHarness& h) {
    const float a = scene(h).record().wiggleAngle;
    h.frames(42);
    for (int i = 1; i <= scene(h).pieceCount; ++i) {
        if (piece(h, i).position() != home(h, i)) continue;
        EXPECT_EQ(piece(h, i).rotation(), i == 2 ? -a : a) << "rank " << i;
    }
}

void expectAtRest(GameHarness& h, int rank) {
    const float s = panelScale(h, rank);
    EXPECT_EQ(piece(h, rank).position(), home(h, rank));
    EXPECT_EQ(piece(h, rank).scaleX(), s);
    EXPECT_EQ(piece(h, rank).scaleY(), s);
    EXPECT_EQ(piece(h, rank).z(), 2);
    EXPECT_FALSE(scene(h).isPlaced(rank));
}

TEST(Pick, PlaysTheSoundAndLeavesThePieceWhereItIs) {
    GameHarness h;
    settled(h, 2);
    const core::Vec2 at = pickPoint(h, 3);
    const float rotation = piece(h, 3).rotation();
    h.down(at.x, at.y);
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pickShape.mp3"});
    EXPECT_EQ(scene(h).selectedPiece, &piece(h, 3));
    EXPECT_EQ(piece(h, 3).position(), home(h, 3));
    EXPECT_EQ(piece(h, 3).scaleX(), 0.5f);
    EXPECT_EQ(piece(h, 3).rotation(), rotation);
    EXPECT_EQ(piece(h, 3).actionCount(), 1u) << "picking alone does not stop the wiggle";

    // The first accepted move: full size, raised, upright, centred on the finger.
    const core::Vec2 to{at.x + 2, at.y + 1};
    h.move(to.x, to.y);
    EXPECT_EQ(piece(h, 3).position(), to);
    EXPECT_EQ(piece(h, 3).scaleX(), 1.0f);
    EXPECT_EQ(piece(h, 3).scaleY(), 1.0f);
    EXPECT_EQ(piece(h, 3).rotation(), 0.0f);
    EXPECT_EQ(piece(h, 3).z(), 3);
    EXPECT_EQ(piece(h, 3).actionCount(), 0u);
    EXPECT_NE(piece(h, 2).actionCount(), 0u) << "the others go on rocking";
}

// ---- the snap square ----

struct DropCase {
    float dx, dy;
    bool snaps;
};

class SnapTolerance : public ::testing::TestWithParam<DropCase> {};

TEST_P(SnapTolerance, OnlyTheFortyUnitSquareSnaps) {
    const DropCase c = GetParam();
    for (int rank = 1; rank <= 3; ++rank) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        GameHarness h;
        settled(h, 1);
        const core::Vec2 zone = dropZone(h, rank);
        drop(h, rank, {zone.x + c.dx, zone.y + c.dy});
        const auto audio = h.takeAudio();
        if (c.snaps) {
            EXPECT_EQ(audio, (std::vector<std::string>{"play pickShape.mp3", "play rightShape.mp3"}));
            EXPECT_EQ(piece(h, rank).position(), zone);
            EXPECT_EQ(piece(h, rank).scaleX(), 1.0f);
            EXPECT_EQ(piece(h, rank).z(), 2);
            EXPECT_EQ(piece(h, rank).rotation(), 0.0f);
            EXPECT_TRUE(scene(h).isPlaced(rank));
            EXPECT_EQ(scene(h).placedCount, 1);
        } else {
            EXPECT_EQ(audio, (std::vector<std::string>{"play pickShape.mp3", "play wrongShape.mp3"}));
            expectAtRest(h, rank);
            EXPECT_EQ(scene(h).placedCount, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, SnapTolerance,
                         ::testing::Values(DropCase{0, 0, true}, DropCase{20, 0, true}, DropCase{-20, 0, true},
                                           DropCase{0, 20, true}, DropCase{0, -20, true}, DropCase{20, 20, true},
                                           DropCase{20.01f, 0, false}, DropCase{-20.01f, 0, false},
                                           DropCase{0, 20.01f, false}, DropCase{0, -20.01f, false}));

TEST(Snap, AnotherPiecesSilhouetteIsAlwaysAWrongDrop) {
    for (int level : {1, 6, 13}) {
        const int n = content::level(level).pieceCount;
        for (int rank = 1; rank <= n; ++rank)
            for (int other = 1; other <= n; ++other) {
                if (other == rank) continue;
                SCOPED_TRACE("level " + std::to_string(level) + " rank " + std::to_string(rank) + " on " +
                             std::to_string(other));
                GameHarness h;
                settled(h, level);
                drop(h, rank, dropZone(h, other));
                EXPECT_EQ(countOf(h.takeAudio(), "play wrongShape.mp3"), 1);
                expectAtRest(h, rank);
            }
    }
}

TEST(Snap, APlacedPieceIsNeverPickedAgain) {
    GameHarness h;
    settled(h, 1);
    drop(h, 1, dropZone(h, 1));
    const core::Vec2 at = piece(h, 1).position();
    drop(h, 2, {500, 500});  // selectedPiece moves on to rank 2, sent home
    h.takeAudio();
    h.down(at.x, at.y);
    h.move(at.x + 3, at.y + 3);
    h.up(at.x + 3, at.y + 3);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(scene(h).selectedPiece, &piece(h, 2));
    EXPECT_EQ(piece(h, 1).position(), at);
    EXPECT_EQ(scene(h).placedCount, 1);
}

// A drag that crosses the silhouette's exact x on its way must not freeze there: the placed
// test is only for pieces at rest.
TEST(Snap, ADragThroughTheSilhouettesExactXKeepsGoing) {
    GameHarness h;
    settled(h, 1);
    const core::Vec2 zone = dropZone(h, 3);  // shape 1 at (790, 375)
    carry(h, 3, {zone.x, 600});
    EXPECT_EQ(piece(h, 3).x(), zone.x);
    slide(h, 3, {zone.x, 600}, zone);
    EXPECT_EQ(piece(h, 3).position(), zone);
    h.up(zone.x, zone.y);
    EXPECT_EQ(countOf(h.takeAudio(), "play rightShape.mp3"), 1);
    EXPECT_EQ(scene(h).placedCount, 1);
    EXPECT_EQ(piece(h, 3).z(), 2);
}

// ---- the wrong drop ----

TEST(WrongDrop, SendsThePieceHomeAndRestartsEveryWiggleInStep) {
    for (int level : {1, 2, 8, 9}) {
        const int n = content::level(level).pieceCount;
        for (int rank = 1; rank <= n; ++rank) {
            SCOPED_TRACE("level " + std::to_string(level) + " rank " + std::to_string(rank));
            GameHarness h;
            settled(h, level);
            drop(h, rank, {520, 420});
            EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pickShape.mp3", "play wrongShape.mp3"}));
            expectAtRest(h, rank);
            expectSwingingInStep(h);
        }
    }
}

TEST(WrongDrop, ATapOnAWaitingPieceIsAWrongDropAtHome) {
    GameHarness h;
    settled(h, 1);
    const core::Vec2 at = pickPoint(h, 2);
    h.tap(at.x, at.y);
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pickShape.mp3", "play wrongShape.mp3"}));
    expectAtRest(h, 2);
    expectSwingingInStep(h);
}

TEST(WrongDrop, LevelNinesFifthPieceComesBackAtThreeQuarters) {
    GameHarness h;
    settled(h, 9);
    EXPECT_EQ(piece(h, 5).scaleX(), 1.0f);
    drop(h, 5, {600, 600});
    EXPECT_EQ(piece(h, 5).scaleX(), 0.75f);
    EXPECT_EQ(piece(h, 5).scaleY(), 0.75f);
    drop(h, 5, {600, 600});
    EXPECT_EQ(piece(h, 5).scaleX(), 0.75f);
    EXPECT_EQ(piece(h, 5).position(), home(h, 5));
}

TEST(WrongDrop, DuringTheEntryDropStopsThePiecesStillFalling) {
    GameHarness h;
    h.startLevel(1);
    h.wait(0.3);
    h.takeAudio();
    const core::Vec2 falling[] = {{}, {}, piece(h, 2).position(), piece(h, 3).position()};
    ASSERT_GT(falling[2].y, home(h, 1).y);
    drop(h, 1, {600, 500});
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pickShape.mp3", "play wrongShape.mp3"}));
    expectAtRest(h, 1);

    h.wait(2);
    EXPECT_NE(piece(h, 1).rotation(), 0.0f) << "the dropped piece is home and rocks";
    for (int rank : {2, 3}) {
        EXPECT_EQ(piece(h, rank).position(), falling[rank]) << "rank " << rank << " stopped where it was";
        EXPECT_EQ(piece(h, rank).rotation(), 0.0f);
        EXPECT_EQ(piece(h, rank).actionCount(), 0u);
    }
    // It gets home only through a wrong drop of its own.
    drop(h, 2, {600, 500});
    expectAtRest(h, 2);
    EXPECT_EQ(piece(h, 3).position(), falling[3]);
}

// ---- fast fingers ----

TEST(FastSwipe, LeavesThePieceBehindAndDropsItWhereItStayed) {
    GameHarness h;
    settled(h, 1);
    // Halfway there, then one jump onto the silhouette: the piece stays at the halfway point.
    const core::Vec2 zone = dropZone(h, 1);
    carry(h, 1, {400, 400});
    h.move(zone.x, zone.y);
    EXPECT_EQ(piece(h, 1).position(), (core::Vec2{400, 400}));
    h.up(zone.x, zone.y);
    EXPECT_EQ(countOf(h.takeAudio(), "play wrongShape.mp3"), 1);
    expectAtRest(h, 1);

    // Onto the silhouette, then a jump away: the piece stays on it and snaps.
    carry(h, 1, zone);
    h.move(100, 700);
    EXPECT_EQ(piece(h, 1).position(), zone);
    h.up(100, 700);
    EXPECT_EQ(countOf(h.takeAudio(), "play rightShape.mp3"), 1);
    EXPECT_EQ(scene(h).placedCount, 1);
}

TEST(FastSwipe, ThePieceFollowsAgainOnceTheFingerIsBackInside) {
    GameHarness h;
    settled(h, 1);
    carry(h, 2, {400, 300});
    h.move(900, 700);
    h.move(401, 301);
    EXPECT_EQ(piece(h, 2).position(), (core::Vec2{401, 301}));
}

// ---- touches of another sequence ----

TEST(TouchSequence, ATapOnTheBoardAfterAWrongDropDoesNothing) {
    GameHarness h;
    settled(h, 1);
    drop(h, 1, {500, 500});
    h.wait(1.0);  // on the way back from the first extreme
    h.takeAudio();
    const float before = piece(h, 1).rotation();
    ASSERT_GT(before, 0.0f);
    h.tap(500, 500);
    h.frames(1);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_LT(piece(h, 1).rotation(), before) << "a restarted wiggle would swing up again";
}

TEST(TouchSequence, AFingerFromTheBoardDoesNotDragTheLastPiece) {
    GameHarness h;
    settled(h, 1);
    drop(h, 1, {500, 500});
    h.takeAudio();
    const core::Vec2 at = piece(h, 1).position();
    h.down(500, 500);
    slide(h, 1, {500, 500}, at);
    h.move(at.x + 2, at.y + 2);
    h.up(at.x + 2, at.y + 2);
    EXPECT_TRUE(h.takeAudio().empty());
    expectAtRest(h, 1);
}

TEST(TouchSequence, AfterASnapATapOnTheBoardDoesNothing) {
    GameHarness h;
    settled(h, 1);
    drop(h, 1, dropZone(h, 1));
    h.takeAudio();
    h.tap(500, 500);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(scene(h).placedCount, 1);
}

TEST(TouchSequence, ACancelledDragGoesHomeSilently) {
    GameHarness h;
    settled(h, 1);
    carry(h, 2, {500, 400});
    ASSERT_EQ(piece(h, 2).z(), 3);
    h.takeAudio();
    h.cancel(500, 400);
    EXPECT_TRUE(h.takeAudio().empty());
    expectAtRest(h, 2);
    EXPECT_EQ(scene(h).selectedPiece, &piece(h, 2));
    expectSwingingInStep(h);

    // Nothing of the cancelled sequence is left for a later touch to drop.
    h.tap(500, 400);
    EXPECT_TRUE(h.takeAudio().empty());
}

TEST(TouchSequence, ACancelledPickDuringTheEntryDropGoesHome) {
    GameHarness h;
    h.startLevel(9);
    h.wait(0.4);
    const core::Vec2 falling = piece(h, 2).position();
    const core::Vec2 at = pickPoint(h, 1);
    h.down(at.x, at.y);
    h.takeAudio();
    h.cancel(at.x, at.y);
    EXPECT_TRUE(h.takeAudio().empty());
    expectAtRest(h, 1);
    // As a wrong drop would: the others stop where they were.
    h.wait(1);
    EXPECT_EQ(piece(h, 2).position(), falling);
    EXPECT_NE(piece(h, 1).rotation(), 0.0f);
}

TEST(TouchSequence, ACancelWithNothingPickedChangesNothing) {
    GameHarness h;
    settled(h, 1);
    drop(h, 1, {500, 500});
    h.wait(0.2);
    h.takeAudio();
    const float before = piece(h, 1).rotation();
    h.down(500, 500);
    h.cancel(500, 500);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(piece(h, 1).rotation(), before);
    EXPECT_EQ(piece(h, 1).actionCount(), 1u);
}

// A second finger is a sequence of its own: it neither ends nor takes over the first one's drag.
TEST(TouchSequence, ASecondFingerLeavesTheFirstOnesDragAlone) {
    GameHarness h;
    settled(h, 1);
    auto finger = [&](core::TouchPhase phase, int id, float x, float y) {
        const core::TouchInput t{id, h.engine().designToPixel({x, y})};
        h.engine().touches(phase, {&t, 1});
    };
    carry(h, 1, {400, 400});  // finger 0
    h.takeAudio();
    finger(core::TouchPhase::Began, 1, 600, 650);
    finger(core::TouchPhase::Moved, 1, 400, 400);
    finger(core::TouchPhase::Ended, 1, 400, 400);
    EXPECT_TRUE(h.takeAudio().empty()) << "the other finger dropped nothing";
    EXPECT_EQ(piece(h, 1).position(), (core::Vec2{400, 400}));

    const core::Vec2 zone = dropZone(h, 1);
    slide(h, 1, {400, 400}, zone);
    h.up(zone.x, zone.y);
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play rightShape.mp3"});
    EXPECT_EQ(scene(h).placedCount, 1);
}

// ---- leaving ----

TEST(Leave, TheBackButtonClicksAndOpensLevelSelect) {
    GameHarness h;
    settled(h, 4);
    h.tap(950, 630);
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play nextPreviousBtnClick.mp3", "stop-all"}));
    EXPECT_EQ(h.screenName(), "Level4") << "the replacement waits for the next frame";
    h.frames(1);
    EXPECT_EQ(h.screenName(), "LevelScreen");
}

TEST(Leave, TheBackKeyWorksMidDragWithoutASound) {
    GameHarness h;
    settled(h, 4);
    carry(h, 1, {500, 500});
    h.takeAudio();
    h.back();
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"stop-all"});
    h.frames(1);
    EXPECT_EQ(h.screenName(), "LevelScreen");
}

TEST(Leave, TheHiddenNextButtonIsNoTarget) {
    GameHarness h;
    settled(h, 1);
    h.tap(950, 65);
    h.frames(1);
    EXPECT_EQ(h.screenName(), "Level1");
    EXPECT_TRUE(h.takeAudio().empty());
}

}  // namespace
