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

// A touch that never moved the piece dropped it nowhere: no scolding, and nothing restarts.
TEST(NoDrop, ATouchThatNeverMovesThePieceIsNoDrop) {
    enum class Lift { Up, UpAfterAMissedMove, Cancel };
    for (const Lift lift : {Lift::Up, Lift::UpAfterAMissedMove, Lift::Cancel})
        for (int level : {1, 9}) {
            const int n = content::level(level).pieceCount;
            for (int rank = 1; rank <= n; ++rank) {
                SCOPED_TRACE("level " + std::to_string(level) + " rank " + std::to_string(rank) + " lift " +
                             std::to_string(int(lift)));
                GameHarness h;
                settled(h, level);
                const float scale = piece(h, rank).scaleX();  // level 9's fifth still at its entry size
                const core::Vec2 at = pickPoint(h, rank);
                h.down(at.x, at.y);
                if (lift == Lift::UpAfterAMissedMove) h.move(1000, 20);  // outside the piece: not accepted
                if (lift == Lift::Cancel) h.cancel(at.x, at.y);
                else h.up(at.x, at.y);
                EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pickShape.mp3"});
                EXPECT_EQ(piece(h, rank).position(), home(h, rank));
                EXPECT_EQ(piece(h, rank).scaleX(), scale);
                EXPECT_EQ(piece(h, rank).z(), 2);
                // Every piece goes on with the swing it had: one frame later all still lead rank 1.
                h.frames(1);
                const float lead = piece(h, 1).rotation();
                EXPECT_GT(lead, 0.0f) << "a restart would have swung back towards 0 first";
                for (int i = 1; i <= n; ++i) EXPECT_EQ(piece(h, i).rotation(), i == 2 ? -lead : lead) << "rank " << i;
            }
        }
}

// Moved, even only within the panel, and let go off its silhouette: that is a wrong drop.
TEST(NoDrop, APieceMovedAndLetGoInThePanelIsAWrongDrop) {
    GameHarness h;
    settled(h, 1);
    const core::Vec2 at = pickPoint(h, 2);
    h.down(at.x, at.y);
    h.move(at.x + 1, at.y);
    h.move(home(h, 2).x, home(h, 2).y);  // back exactly onto its home position
    h.up(home(h, 2).x, home(h, 2).y);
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

// ---- the entry fall ----

// Whatever a finger does in the first 0.8 s, every piece ends its fall at home, and from then
// on all of them rock in step.
TEST(EntryFall, EveryPieceLandsHomeWhateverHappensMeanwhile) {
    enum class Touch { TapAt, WrongDrop, CancelledDrag, CancelledPick };
    struct Case {
        const char* what;
        int level, framesIn;
        Touch touch;
        core::Vec2 at;  // TapAt only
    };
    const Case cases[] = {
        {"a tap on the falling pieces", 1, 20, Touch::TapAt, {85, 700}},
        {"a tap at the top edge as they come in", 9, 12, Touch::TapAt, {85, 767}},
        {"a tap on the empty board", 6, 20, Touch::TapAt, {600, 400}},
        {"a tap on the Next button's place", 2, 30, Touch::TapAt, {950, 65}},
        {"a wrong drop early", 1, 10, Touch::WrongDrop, {}},
        {"a wrong drop late", 9, 40, Touch::WrongDrop, {}},
        {"a cancelled drag", 14, 24, Touch::CancelledDrag, {}},
        {"a cancelled pick", 9, 24, Touch::CancelledPick, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        h.startLevel(c.level);
        const int n = scene(h).pieceCount;
        h.frames(c.framesIn);
        switch (c.touch) {
            case Touch::TapAt: h.tap(c.at.x, c.at.y); break;
            case Touch::WrongDrop: drop(h, 1, {600, 500}); break;
            case Touch::CancelledDrag:
                carry(h, 1, {600, 500});
                h.cancel(600, 500);
                break;
            case Touch::CancelledPick: {
                const core::Vec2 at = pickPoint(h, 1);
                h.down(at.x, at.y);
                h.cancel(at.x, at.y);
                break;
            }
        }
        const auto audio = h.takeAudio();
        EXPECT_EQ(countOf(audio, "play pickShape.mp3"), c.at.x == 85 || c.touch != Touch::TapAt ? 1 : 0);
        EXPECT_EQ(countOf(audio, "play wrongShape.mp3"), c.touch == Touch::WrongDrop ? 1 : 0);
        // Still falling: on the way down, not rocking.
        for (int i = 2; i <= n; ++i) {
            EXPECT_GT(piece(h, i).y(), home(h, i).y) << "rank " << i;
            EXPECT_EQ(piece(h, i).rotation(), 0.0f) << "rank " << i;
        }
        h.frames(kEntryFrames - c.framesIn);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(piece(h, i).position(), home(h, i)) << "rank " << i;
            EXPECT_EQ(piece(h, i).z(), 2) << "rank " << i;
        }
        // A piece sent home early rocked alone; the landing brought the others in step with it.
        // Otherwise nothing rocks before the wiggle's own start at 1.0 s.
        const bool rocking = c.touch == Touch::WrongDrop || c.touch == Touch::CancelledDrag;
        h.frames(6);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(piece(h, i).actionCount(), rocking ? 1u : 0u) << "rank " << i;
            const float towards = piece(h, i).rotation() * (i == 2 ? -1.0f : 1.0f);
            if (rocking) EXPECT_GT(towards, 0.0f) << "rank " << i << " swings out on its first step";
            else EXPECT_EQ(towards, 0.0f) << "rank " << i;
        }
        h.frames(6);  // 1.0 s: everything starts afresh, together
        expectSwingingInStep(h);
    }
}

TEST(EntryFall, APieceCaughtOnItsWayInIsTheFingersAndGoesHomeFromAWrongDrop) {
    GameHarness h;
    h.startLevel(1);
    h.wait(0.3);
    h.takeAudio();
    // Caught where it is not under the piece above it; the first move centres it on the finger.
    const core::Vec2 at = pickPoint(h, 2);
    h.down(at.x, at.y);
    h.move(at.x, at.y);
    slide(h, 2, at, {600, 500});
    h.wait(1);  // the others land and rock; the one in the finger stays with it
    EXPECT_EQ(piece(h, 2).position(), (core::Vec2{600, 500}));
    EXPECT_EQ(piece(h, 2).rotation(), 0.0f);
    EXPECT_EQ(piece(h, 2).actionCount(), 0u);
    for (int rank : {1, 3}) {
        EXPECT_EQ(piece(h, rank).position(), home(h, rank));
        EXPECT_NE(piece(h, rank).rotation(), 0.0f);
    }
    h.up(600, 500);
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pickShape.mp3", "play wrongShape.mp3"}));
    expectAtRest(h, 2);
    expectSwingingInStep(h);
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

// ---- one piece in hand ----

void finger(GameHarness& h, core::TouchPhase phase, int id, core::Vec2 at) {
    const core::TouchInput t{id, h.engine().designToPixel(at)};
    h.engine().touches(phase, {&t, 1});
}

// While one finger holds a piece, another picks nothing and drops nothing, wherever it goes;
// the held piece keeps following its own finger.
TEST(OnePieceInHand, ASecondFingerNeitherPicksNorDrops) {
    for (bool movedFirst : {true, false})
        for (const char* where : {"another piece", "the held piece", "the board"}) {
            SCOPED_TRACE(std::string(where) + (movedFirst ? ", first piece moved" : ", first piece only picked"));
            GameHarness h;
            settled(h, 2);
            const core::Vec2 other = pickPoint(h, 3);
            const core::Vec2 pick = pickPoint(h, 1);
            h.down(pick.x, pick.y);  // finger 0
            core::Vec2 held = piece(h, 1).position();
            if (movedFirst) slide(h, 1, pick, held = {400, 400});
            h.takeAudio();

            const std::string w = where;
            const core::Vec2 at = w == "another piece" ? other : w == "the held piece" ? held : core::Vec2{600, 650};
            finger(h, core::TouchPhase::Began, 1, at);
            finger(h, core::TouchPhase::Moved, 1, {at.x + 2, at.y + 2});
            finger(h, core::TouchPhase::Moved, 1, {at.x + 4, at.y + 4});
            finger(h, core::TouchPhase::Ended, 1, {at.x + 4, at.y + 4});
            EXPECT_TRUE(h.takeAudio().empty()) << "the other finger picked or dropped something";
            EXPECT_EQ(scene(h).selectedPiece, &piece(h, 1));
            EXPECT_EQ(scene(h).heldPiece(), &piece(h, 1));
            EXPECT_EQ(piece(h, 1).position(), held);
            EXPECT_EQ(piece(h, 3).position(), home(h, 3));
            EXPECT_EQ(piece(h, 3).scaleX(), 0.5f);

            // The first finger carries its piece on and drops it.
            const core::Vec2 zone = dropZone(h, 1);
            if (!movedFirst) h.move(held.x + 1, held.y), held.x += 1;
            slide(h, 1, held, zone);
            h.up(zone.x, zone.y);
            EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play rightShape.mp3"});
            EXPECT_EQ(scene(h).placedCount, 1);
            EXPECT_EQ(scene(h).heldPiece(), nullptr);
        }
}

// A second finger that lands with the first in one event is still a second finger.
TEST(OnePieceInHand, TwoFingersInOneEventPickOnlyWithTheFirst) {
    GameHarness h;
    settled(h, 2);
    const core::Vec2 a = pickPoint(h, 1), b = pickPoint(h, 3);
    const core::TouchInput both[] = {{4, h.engine().designToPixel(a)}, {5, h.engine().designToPixel(b)}};
    h.engine().touches(core::TouchPhase::Began, both);
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pickShape.mp3"});
    EXPECT_EQ(scene(h).heldPiece(), &piece(h, 1));
    // Finger 5 moving over its own piece drags nothing.
    finger(h, core::TouchPhase::Moved, 5, {b.x + 2, b.y});
    EXPECT_EQ(piece(h, 3).position(), home(h, 3));
    finger(h, core::TouchPhase::Moved, 4, {a.x + 2, a.y});
    EXPECT_EQ(piece(h, 1).position(), (core::Vec2{a.x + 2, a.y}));
}

TEST(OnePieceInHand, TheButtonsStillAnswerAnyFinger) {
    GameHarness h;
    settled(h, 4);
    carry(h, 1, {500, 500});
    h.takeAudio();
    finger(h, core::TouchPhase::Began, 3, {950, 630});
    EXPECT_EQ(countOf(h.takeAudio(), "play nextPreviousBtnClick.mp3"), 1);
    h.frames(1);
    EXPECT_EQ(h.screenName(), "LevelScreen");
}

// The holding finger comes down again: the host lost the end of its sequence. The piece it
// was dragging goes home quietly instead of lying on the board.
TEST(OnePieceInHand, TheSameFingerDownAgainEndsItsLostSequence) {
    GameHarness h;
    settled(h, 1);
    carry(h, 2, {500, 400});
    h.takeAudio();
    h.down(300, 650);
    EXPECT_TRUE(h.takeAudio().empty());
    expectAtRest(h, 2);
    EXPECT_EQ(scene(h).heldPiece(), nullptr);
    // and the new sequence is a sequence like any other
    h.up(300, 650);
    const core::Vec2 at = pickPoint(h, 3);
    h.down(at.x, at.y);
    EXPECT_EQ(h.takeAudio(), std::vector<std::string>{"play pickShape.mp3"});
    EXPECT_EQ(scene(h).heldPiece(), &piece(h, 3));
}

// ---- leaving ----

TEST(Leave, TheBackButtonClicksAndOpensLevelSelect) {
    GameHarness h;
    settled(h, 4);
    h.tap(950, 630);
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"stop-all", "play nextPreviousBtnClick.mp3"}));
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
