// The level table against its numbers, written out here by hand: every row's background,
// silhouette positions, rank order, panel and entry factors, wiggle angle and next level. The
// layout tests accept any table that agrees with itself; this one holds each value.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/level_table.h"

namespace {

// Holds the level table to a second, hand-written copy of its values, so a change to either alone
// fails a test. One test walks kRows, fetches the record with the same number and compares it
// field by field, first by shape and then by rank. The other checks the panel's resting places,
// which come from the piece count and rank and not from a level's record. Shapes and ranks count
// from 1 while the vectors count from 0, so lookups subtract one.
struct Row {
    int number;
    std::vector<std::pair<float, float>> targets;  // shape 1 … n
    // Links the two numberings. In level 1 the list is 2, 3, 1, so rank 1 holds shape 2, and its
    // silhouette is the second target, at (755, 223).
    std::vector<int> shapeOfRank;                  // rank 1 … n
    std::vector<float> panelScale;                 // rank 1 … n
    int nextLevel;                                 // 0: the Next button opens level select
};

// Rows stand in level order, each leading to the next number, and the last ends the chain with 0.
// A new level needs a row here and a new nextLevel in the row that was last.
const std::vector<Row> kRows = {
    {1, {{790, 375}, {755, 223}, {568, 80}}, {2, 3, 1}, {1, 1, 1}, 2},
    {2, {{380, 540}, {810, 560}, {380, 160}, {765, 230}}, {2, 3, 1, 4}, {0.5f, 0.5f, 0.5f, 0.5f}, 3},
    {3, {{560, 560}, {420, 350}, {245, 140}, {825, 200}}, {3, 4, 2, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, 4},
    {4, {{500, 373}, {860, 400}, {265, 120}, {805, 100}}, {4, 1, 3, 2}, {0.5f, 0.5f, 0.5f, 0.5f}, 5},
    {5, {{240, 430}, {905, 460}, {935, 335}, {850, 85}}, {1, 4, 2, 3}, {0.9f, 0.9f, 0.9f, 0.9f}, 6},
    {6, {{300, 545}, {555, 550}, {815, 540}, {280, 295}, {620, 255}, {880, 340}}, {2, 1, 4, 6, 5, 3},
     {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f}, 7},
    {7, {{350, 500}, {450, 525}, {470, 320}, {750, 400}, {895, 235}}, {3, 1, 2, 5, 4}, {0.9f, 0.9f, 0.9f, 0.75f, 0.9f}, 8},
    {8, {{330, 420}, {820, 360}, {265, 100}, {600, 135}}, {1, 4, 2, 3}, {0.8f, 0.8f, 0.4f, 0.8f}, 9},
    {9, {{300, 580}, {695, 580}, {470, 500}, {425, 300}, {460, 210}, {850, 140}}, {2, 1, 4, 3, 5, 6},
     {0.75f, 0.75f, 0.95f, 0.4f, 0.75f, 0.6f}, 10},
    {10, {{455, 430}, {670, 455}, {260, 230}, {500, 155}, {835, 195}}, {1, 5, 3, 4, 2},
     {0.75f, 0.45f, 0.75f, 0.45f, 0.45f}, 11},
    {11, {{235, 555}, {325, 360}, {490, 500}, {480, 290}, {400, 50}}, {3, 5, 2, 1, 4},
     {0.4f, 0.95f, 0.95f, 0.8f, 0.95f}, 12},
    {12, {{740, 540}, {700, 280}, {910, 250}, {530, 175}}, {2, 1, 4, 3}, {0.7f, 0.7f, 0.7f, 0.7f}, 13},
    // Level 13's Next was left open; it opens level 14 like every level before the last.
    {13, {{330, 510}, {880, 460}, {315, 135}, {600, 110}}, {4, 3, 2, 1}, {0.6f, 0.6f, 0.6f, 0.6f}, 14},
    {14, {{275, 570}, {690, 570}, {420, 350}, {450, 125}, {920, 170}}, {5, 3, 2, 4, 1},
     {0.75f, 0.75f, 0.75f, 0.75f, 0.75f}, 15},
    {15, {{300, 560}, {570, 555}, {800, 570}, {520, 105}}, {2, 1, 4, 3}, {0.85f, 0.85f, 0.85f, 0.85f}, 16},
    {16, {{230, 480}, {900, 450}, {290, 190}, {820, 195}}, {3, 2, 1, 4}, {0.7f, 0.7f, 0.7f, 0.7f}, 17},
    {17, {{845, 575}, {550, 390}, {872, 323}, {480, 105}}, {3, 2, 1, 4}, {0.7f, 0.7f, 0.7f, 0.7f}, 0},
};

TEST(LevelTable, EveryRowHoldsItsNumbers) {
    // The loop visits only the rows written here, so without this check a level added to the table
    // alone would go untested.
    ASSERT_EQ(kRows.size(), size_t(content::kLevelCount));
    for (const Row& want : kRows) {
        SCOPED_TRACE("level " + std::to_string(want.number));
        const content::LevelRecord& got = content::level(want.number);
        const int n = int(want.targets.size());
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(got.pieceCount, n);
        EXPECT_EQ(got.background(), "bg" + std::to_string(want.number) + ".png");
        EXPECT_EQ(got.completionKey(), "Level" + std::to_string(want.number));
        // The angle has no column in Row because only level 1 differs from the rest.
        EXPECT_EQ(got.wiggleAngle, want.number == 1 ? 20.0f : 15.0f);
        EXPECT_EQ(got.nextLevel, want.nextLevel);
        for (int shape = 1; shape <= n; ++shape) {
            SCOPED_TRACE("shape " + std::to_string(shape));
            EXPECT_EQ(got.targetPositions[size_t(shape - 1)].x, want.targets[size_t(shape - 1)].first);
            EXPECT_EQ(got.targetPositions[size_t(shape - 1)].y, want.targets[size_t(shape - 1)].second);
            // Shape 2 of level 7 gives sh2_7, hence sh2_7.png for the piece and sh2_7_shadow.png
            // for its silhouette.
            const std::string name = "sh" + std::to_string(shape) + "_" + std::to_string(want.number);
            EXPECT_EQ(got.pieceImage(shape), name + ".png");
            EXPECT_EQ(got.targetImage(shape), name + "_shadow.png");
        }
        // These two check the hand-written row itself. The rank loop indexes both lists up to n,
        // so a list shorter than the targets would be read past its end.
        ASSERT_EQ(want.shapeOfRank.size(), size_t(n));
        ASSERT_EQ(want.panelScale.size(), size_t(n));
        for (int rank = 1; rank <= n; ++rank) {
            SCOPED_TRACE("rank " + std::to_string(rank));
            const content::Rank& r = got.ranks[size_t(rank - 1)];
            EXPECT_EQ(r.shape, want.shapeOfRank[size_t(rank - 1)]);
            // The comparison is exact, with no tolerance, so the table has to hold the very same
            // float.
            EXPECT_EQ(r.panelScale, want.panelScale[size_t(rank - 1)]);
            // Level 9's fifth piece falls in at full size and comes back at three quarters.
            EXPECT_EQ(r.entryScale, want.number == 9 && rank == 5 ? 1.0f : want.panelScale[size_t(rank - 1)]);
        }
        // Nothing past the level's own pieces.
        for (int i = n; i < content::kMaxPieces; ++i) EXPECT_EQ(got.ranks[size_t(i)].shape, 0) << "slot " << i + 1;
    }
}

TEST(LevelTable, HomePositionsDependOnlyOnThePieceCount) {
    // Heights run from rank 1 downwards and y grows upwards, so rank 1 rests highest. With four
    // pieces, rank 3 rests at y 260.
    const std::vector<std::pair<int, std::vector<float>>> homeY = {
        {3, {595, 425, 260}},
        {4, {595, 425, 260, 110}},
        {5, {615, 485, 355, 230, 75}},
        {6, {610, 495, 380, 290, 195, 80}},
    };
    for (const auto& [n, ys] : homeY)
        for (int rank = 1; rank <= n; ++rank) {
            SCOPED_TRACE(std::to_string(n) + " pieces, rank " + std::to_string(rank));
            // The column's x is the same for every piece count; only the heights change.
            EXPECT_EQ(content::homePosition(n, rank).x, 85);
            EXPECT_EQ(content::homePosition(n, rank).y, ys[size_t(rank - 1)]);
        }
}

}  // namespace
