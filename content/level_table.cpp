/*
 * Turns a compact hand-written table into the full level records at compile time and answers
 * lookups on them. Each row holds the silhouette centres by shape and the waiting order by rank;
 * build() adds what can be derived, and the result is one constant array that level() and
 * allLevels() hand out by reference. The picture names and the completion key are put together
 * from the record's own number, so they need no columns. Panel rest points depend on piece count
 * and rank alone and sit in a separate table.
 */
#include "level_table.h"

#include <algorithm>
#include <cassert>

namespace content {
namespace {

// Gives a rank one factor for both resting and falling in. A rank whose two factors differ has to
// be spelled out as a full Rank.
constexpr Rank r(int shape, float scale) { return {shape, scale, scale}; }

// A row as the designer writes it. Its number, piece count and next level follow from its
// place in the table and its ranks (build() below).
struct Row {
    float wiggleAngle = 15;
    std::array<Point, kMaxPieces> targets{};  // centre of shape K's silhouette at [K - 1]
    std::array<Rank, kMaxPieces> ranks{};     // rank i at [i - 1]; the rest stay empty
};

// Targets go by shape, ranks by waiting order, so the two lists do not line up. In level 1, rank 1
// is shape 2, whose silhouette is the second target, {755, 223}.
constexpr Row kRows[] = {
    // 1
    {.wiggleAngle = 20,
     .targets = {{{790, 375}, {755, 223}, {568, 80}}},
     .ranks = {{r(2, 1), r(3, 1), r(1, 1)}}},
    // 2
    {.targets = {{{380, 540}, {810, 560}, {380, 160}, {765, 230}}},
     .ranks = {{r(2, 0.5f), r(3, 0.5f), r(1, 0.5f), r(4, 0.5f)}}},
    // 3
    {.targets = {{{560, 560}, {420, 350}, {245, 140}, {825, 200}}},
     .ranks = {{r(3, 0.5f), r(4, 0.5f), r(2, 0.5f), r(1, 0.5f)}}},
    // 4
    {.targets = {{{500, 373}, {860, 400}, {265, 120}, {805, 100}}},
     .ranks = {{r(4, 0.5f), r(1, 0.5f), r(3, 0.5f), r(2, 0.5f)}}},
    // 5
    {.targets = {{{240, 430}, {905, 460}, {935, 335}, {850, 85}}},
     .ranks = {{r(1, 0.9f), r(4, 0.9f), r(2, 0.9f), r(3, 0.9f)}}},
    // 6
    {.targets = {{{300, 545}, {555, 550}, {815, 540}, {280, 295}, {620, 255}, {880, 340}}},
     .ranks = {{r(2, 0.6f), r(1, 0.6f), r(4, 0.6f), r(6, 0.6f), r(5, 0.6f), r(3, 0.6f)}}},
    // 7
    {.targets = {{{350, 500}, {450, 525}, {470, 320}, {750, 400}, {895, 235}}},
     .ranks = {{r(3, 0.9f), r(1, 0.9f), r(2, 0.9f), r(5, 0.75f), r(4, 0.9f)}}},
    // 8
    {.targets = {{{330, 420}, {820, 360}, {265, 100}, {600, 135}}},
     .ranks = {{r(1, 0.8f), r(4, 0.8f), r(2, 0.4f), r(3, 0.8f)}}},
    // 9: Rank 5 falls in at full size and comes back from a wrong drop at the level's first factor.
    {.targets = {{{300, 580}, {695, 580}, {470, 500}, {425, 300}, {460, 210}, {850, 140}}},
     .ranks = {{r(2, 0.75f), r(1, 0.75f), r(4, 0.95f), r(3, 0.4f), {5, 0.75f, 1.0f}, r(6, 0.6f)}}},
    // 10
    {.targets = {{{455, 430}, {670, 455}, {260, 230}, {500, 155}, {835, 195}}},
     .ranks = {{r(1, 0.75f), r(5, 0.45f), r(3, 0.75f), r(4, 0.45f), r(2, 0.45f)}}},
    // 11
    {.targets = {{{235, 555}, {325, 360}, {490, 500}, {480, 290}, {400, 50}}},
     .ranks = {{r(3, 0.4f), r(5, 0.95f), r(2, 0.95f), r(1, 0.8f), r(4, 0.95f)}}},
    // 12
    {.targets = {{{740, 540}, {700, 280}, {910, 250}, {530, 175}}},
     .ranks = {{r(2, 0.7f), r(1, 0.7f), r(4, 0.7f), r(3, 0.7f)}}},
    // 13
    {.targets = {{{330, 510}, {880, 460}, {315, 135}, {600, 110}}},
     .ranks = {{r(4, 0.6f), r(3, 0.6f), r(2, 0.6f), r(1, 0.6f)}}},
    // 14
    {.targets = {{{275, 570}, {690, 570}, {420, 350}, {450, 125}, {920, 170}}},
     .ranks = {{r(5, 0.75f), r(3, 0.75f), r(2, 0.75f), r(4, 0.75f), r(1, 0.75f)}}},
    // 15
    {.targets = {{{300, 560}, {570, 555}, {800, 570}, {520, 105}}},
     .ranks = {{r(2, 0.85f), r(1, 0.85f), r(4, 0.85f), r(3, 0.85f)}}},
    // 16
    {.targets = {{{230, 480}, {900, 450}, {290, 190}, {820, 195}}},
     .ranks = {{r(3, 0.7f), r(2, 0.7f), r(1, 0.7f), r(4, 0.7f)}}},
    // 17
    {.targets = {{{845, 575}, {550, 390}, {872, 323}, {480, 105}}},
     .ranks = {{r(3, 0.7f), r(2, 0.7f), r(1, 0.7f), r(4, 0.7f)}}},
};
// The array takes its size from the rows written, so a row added or dropped without changing
// kLevelCount stops the build.
static_assert(std::size(kRows) == kLevelCount, "one row per level");

constexpr std::array<LevelRecord, kLevelCount> build() {
    std::array<LevelRecord, kLevelCount> levels{};
    for (int i = 0; i < kLevelCount; ++i) {
        const Row& row = kRows[i];
        LevelRecord& level = levels[size_t(i)];
        level.number = i + 1;
        // Counts the ranks with a shape: level 2 fills four and leaves two at 0, giving 4. Ranks
        // must be filled from the front without gaps, because rankList() takes the first
        // pieceCount entries.
        level.pieceCount = int(std::count_if(row.ranks.begin(), row.ranks.end(), [](const Rank& r) { return r.shape != 0; }));
        level.wiggleAngle = row.wiggleAngle;
        // i is 0-based and level numbers are 1-based: i = 0 gives 2, and i = 16 gives 0.
        level.nextLevel = i + 1 < kLevelCount ? i + 2 : 0;  // after the last: level select
        level.targetPositions = row.targets;
        level.ranks = row.ranks;
    }
    return levels;
}

constexpr std::array<LevelRecord, kLevelCount> kLevels = build();

// Home y by piece count, rank 1 at the top; a three-piece level uses the first three of four.
constexpr std::array<std::array<float, kMaxPieces>, 4> kHomeY{{
    {595, 425, 260, 0, 0, 0},
    {595, 425, 260, 110, 0, 0},
    {615, 485, 355, 230, 75, 0},
    {610, 495, 380, 290, 195, 80},
}};

constexpr float kHomeX = 85;

}  // namespace

std::string LevelRecord::background() const { return "bg" + std::to_string(number) + ".png"; }

std::string LevelRecord::pieceImage(int shape) const {
    return "sh" + std::to_string(shape) + "_" + std::to_string(number) + ".png";
}

std::string LevelRecord::targetImage(int shape) const {
    return "sh" + std::to_string(shape) + "_" + std::to_string(number) + "_shadow.png";
}

// Keeps the first appearance of each factor. Level 9 rests at 0.75, 0.75, 0.95, 0.4, 0.75, 0.6 and
// yields 0.75, 0.95, 0.4, 0.6. Exact float comparison works because equal factors come from equal
// literals.
std::vector<float> LevelRecord::panelScaleSet() const {
    std::vector<float> set;
    for (const Rank& rank : rankList())
        if (std::find(set.begin(), set.end(), rank.panelScale) == set.end()) set.push_back(rank.panelScale);
    return set;
}

std::string LevelRecord::completionKey() const { return "Level" + std::to_string(number); }

const LevelRecord& level(int number) {
    assert(number >= 1 && number <= kLevelCount && "level number out of range");
    return kLevels[size_t(number - 1)];
}

std::span<const LevelRecord, kLevelCount> allLevels() { return kLevels; }

// The table's first row is for three pieces, hence the offset: rank 4 of 5 reads row 2, column 3,
// and gives {85, 230}.
Point homePosition(int pieceCount, int rank) {
    assert(pieceCount >= 3 && pieceCount <= kMaxPieces && rank >= 1 && rank <= pieceCount);
    return {kHomeX, kHomeY[size_t(pieceCount - 3)][size_t(rank - 1)]};
}

}  // namespace content
