// Play without dragging: keys, a gamepad and one switch move the highlight over the pieces, the
// silhouettes and the buttons, through the hosts' key table and the engine's input path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/level_screen.h"
#include "tests/parents/parents_support.h"

namespace {

using level_play::countOf;
using level_play::scene;
using parents_support::TempSettings;
using testing_support::GameHarness;

GameHarness withOptions(const TempSettings& s, core::SettingsMap values) {
    s.write(values);
    return GameHarness(parents_support::withFile(s));
}

game::ScreenLayer& layer(GameHarness& h) { return dynamic_cast<game::ScreenLayer&>(h.screen()); }

// The index of the spot standing at `at`, or -1.
int spotAt(GameHarness& h, core::Vec2 at) {
    const auto spots = layer(h).focusSpots();
    for (size_t i = 0; i < spots.size(); ++i)
        if (spots[i].at == at) return int(i);
    return -1;
}

core::Vec2 silhouetteOf(GameHarness& h, int rank) {
    auto& s = scene(h);
    return s.targets[size_t(s.record().ranks[size_t(rank - 1)].shape - 1)]->position();
}

// Steps with `stepKey` until the highlight stands on spot `index`; false if it never does.
bool stepTo(GameHarness& h, int index, const char* stepKey) {
    for (int tries = 0; tries < 40; ++tries) {
        if (layer(h).focusIndex() == index) return true;
        h.key(stepKey);
    }
    return false;
}

// Places every piece by keys alone: pick the highlighted piece, step to its silhouette, drop.
void solveWithKeys(GameHarness& h, const char* select, const char* stepKey) {
    auto& s = scene(h);
    for (int placed = 0; placed < s.pieceCount; ++placed) {
        h.key(select);
        const int rank = s.carriedRank();
        ASSERT_NE(rank, 0) << "select picked nothing";
        ASSERT_TRUE(stepTo(h, spotAt(h, silhouetteOf(h, rank)), stepKey));
        h.key(select);
        h.wait(0.5);  // a gentle glide, if any, lands
        ASSERT_TRUE(s.isPlaced(rank));
    }
}

// Under one switch nothing but the switch: wait for the highlight to come round, then press.
void pressWhenOn(GameHarness& h, int index, const char* sw) {
    for (int frames = 0; frames < 60 * 60 && layer(h).focusIndex() != index; ++frames) h.frames(1);
    ASSERT_EQ(layer(h).focusIndex(), index);
    h.key(sw);
}

void solveWithSwitch(GameHarness& h, const char* sw) {
    auto& s = scene(h);
    for (int placed = 0; placed < s.pieceCount; ++placed) {
        h.key(sw);  // whichever piece the highlight is on
        const int rank = s.carriedRank();
        ASSERT_NE(rank, 0);
        pressWhenOn(h, spotAt(h, silhouetteOf(h, rank)), sw);
        h.wait(0.5);
        ASSERT_TRUE(s.isPlaced(rank));
    }
}

class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsSolvedWithKeysAloneAndWithOneSwitchAlone) {
    const int n = GetParam();
    {
        TempSettings s;
        auto h = withOptions(s, {{"parents.switch_play", 1}});
        h.startLevel(n);
        h.wait(1.5);
        // The keyboard on even levels, a gamepad's d-pad and A on odd ones.
        if (n % 2) {
            auto& sc = scene(h);
            for (int placed = 0; placed < sc.pieceCount; ++placed) {
                h.button("A");
                const int rank = sc.carriedRank();
                ASSERT_NE(rank, 0);
                const int target = spotAt(h, silhouetteOf(h, rank));
                for (int tries = 0; tries < 40 && layer(h).focusIndex() != target; ++tries) h.button("DPadRight");
                h.button("A");
                h.wait(0.5);
                ASSERT_TRUE(sc.isPlaced(rank));
            }
        } else {
            solveWithKeys(h, "Return", "Tab");
        }
        EXPECT_EQ(h.engine().settings().getInt("Level" + std::to_string(n)), 1);
    }
    {
        TempSettings s;
        auto h = withOptions(s, {{"parents.switch_play", 2}, {"parents.switch_speed", 2}});
        h.startLevel(n);
        h.wait(1.5);
        solveWithSwitch(h, n % 2 ? "Space" : "Return");
        EXPECT_EQ(h.engine().settings().getInt("Level" + std::to_string(n)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(KeyPlay, EveryLevel, testing::Range(1, 18));

TEST(KeyPlay, APickedPieceRidesOverTheSilhouettesAndAWrongOneSendsItHome) {
    TempSettings s;
    auto h = withOptions(s, {{"parents.switch_play", 1}});
    h.startLevel(2);
    h.wait(1.5);
    auto& sc = scene(h);
    ASSERT_NE(layer(h).focusRing(), nullptr);
    EXPECT_EQ(layer(h).focusRing()->position(), sc.homePositions[0]);
    h.takeAudio();

    h.key("Space");
    const int rank = sc.carriedRank();
    ASSERT_EQ(rank, 1);
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pickShape.mp3"}));
    // Over the first free silhouette, at full size, above the board.
    const int wrong = spotAt(h, silhouetteOf(h, rank)) == 0 ? 1 : 0;
    ASSERT_TRUE(stepTo(h, wrong, "Right"));
    const core::Vec2 over = layer(h).focusSpots()[size_t(wrong)].at;
    EXPECT_NEAR(level_play::piece(h, rank).x(), over.x, 20);
    EXPECT_NEAR(level_play::piece(h, rank).y(), over.y, 20);
    EXPECT_FALSE(sc.isPlaced(rank));
    EXPECT_EQ(level_play::piece(h, rank).scaleX(), sc.scaleX);

    // A touch meanwhile picks nothing: one piece in hand.
    const core::Vec2 other = sc.homePositions[1];
    h.down(other.x, other.y);
    EXPECT_EQ(sc.selectedPiece, &level_play::piece(h, rank));
    h.up(other.x, other.y);

    h.key("Return");
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play wrongShape.mp3"}));
    EXPECT_EQ(level_play::piece(h, rank).position(), sc.homePositions[0]);
    EXPECT_EQ(sc.placedCount, 0);
    EXPECT_EQ(sc.carriedRank(), 0);
    EXPECT_EQ(layer(h).focusIndex(), 0) << "the highlight stays on the piece that went home";

    // Escape with a piece picked puts it back quietly; a second Escape leaves the level.
    h.key("Return");
    ASSERT_EQ(sc.carriedRank(), 1);
    h.takeAudio();
    h.key("Escape");
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(level_play::piece(h, 1).position(), sc.homePositions[0]);
    EXPECT_EQ(sc.carriedRank(), 0);
    h.frames(1);
    EXPECT_EQ(h.screenName(), "Level2");
    h.button("B");
    h.frames(1);
    EXPECT_EQ(h.screenName(), "LevelScreen");
}

TEST(KeyPlay, ARightDropByKeySnapsAsADragDoesAndTheLastOneLeadsToNext) {
    TempSettings s;
    auto h = withOptions(s, {{"parents.switch_play", 1}});
    h.startLevel(1);
    h.wait(1.5);
    h.takeAudio();
    solveWithKeys(h, "Return", "Down");
    const auto audio = h.takeAudio();
    EXPECT_EQ(countOf(audio, "play rightShape.mp3"), scene(h).pieceCount);
    EXPECT_NE(scene(h).lastBurst, nullptr);
    // No highlight while the celebration runs; on Next once it is usable, and it opens level 2.
    EXPECT_EQ(layer(h).focusRing()->opacity(), 0);
    h.wait(15);
    ASSERT_EQ(scene(h).nextButton->opacity(), 255);
    EXPECT_EQ(layer(h).focusRing()->opacity(), 255);
    EXPECT_EQ(layer(h).focusRing()->position(), scene(h).nextButton->position());
    h.key("Space");
    h.frames(1);
    EXPECT_EQ(h.screenName(), "Level2");
}

TEST(KeyPlay, OneSwitchStepsByItselfAtTheChosenSpeed) {
    struct Case {
        int stored;
        double step;
    };
    for (const Case c : {Case{0, 1.5}, Case{1, 2.5}, Case{2, 1.0}}) {
        TempSettings s;
        auto h = withOptions(s, {{"parents.switch_play", 2}, {"parents.switch_speed", c.stored}});
        h.startLevel(3);
        EXPECT_EQ(layer(h).focusIndex(), 0);
        h.wait(c.step - 1.0 / 60);
        EXPECT_EQ(layer(h).focusIndex(), 0) << c.step;
        h.frames(1);
        EXPECT_EQ(layer(h).focusIndex(), 1) << c.step;
        // Any gamepad button but B selects under one switch.
        h.button("X");
        EXPECT_EQ(scene(h).carriedRank(), 2);
    }
}

TEST(KeyPlay, MenusTakeTheSameKeysOverTheirButtons) {
    TempSettings s;
    auto h = withOptions(s, {{"parents.switch_play", 1}});
    h.wait(1);
    auto& main = layer(h);
    ASSERT_NE(main.focusRing(), nullptr);
    h.key("Return");
    h.wait(0.7);
    ASSERT_EQ(h.screenName(), "LevelScreen");
    auto& select = dynamic_cast<game::LevelScreen&>(h.screen());
    EXPECT_EQ(select.focusRing()->position(), select.levelButtons[0]->position());
    h.key("Right");
    EXPECT_EQ(select.focusIndex(), 1);
    h.key("Down");  // from level 2 (top row) to the row below
    EXPECT_LT(select.levelButtons[size_t(select.focusIndex())]->y(), select.levelButtons[1]->y());
    h.key("Left");
    const int chosen = select.focusIndex() + 1;
    h.key("Space");
    h.frames(1);
    EXPECT_EQ(h.screenName(), "Level" + std::to_string(chosen));
}

TEST(KeyPlay, WithTheOptionOffKeysDoNothing) {
    GameHarness h;
    h.startLevel(1);
    h.wait(1.5);
    EXPECT_EQ(layer(h).focusRing(), nullptr);
    const size_t children = h.screen().children().size();
    h.takeAudio();
    for (const char* k : {"Return", "Space", "Right", "Tab"}) h.key(k);
    h.button("A");
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(scene(h).selectedPiece, nullptr);
    EXPECT_EQ(h.screen().children().size(), children);
}

}  // namespace
