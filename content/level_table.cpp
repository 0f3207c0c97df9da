#include "level_table.h"

#include <algorithm>
#include <cassert>

namespace content {
namespace {

constexpr Rank r(int shape, float scale) { return {shape, scale, scale}; }

constexpr std::array<LevelRecord, kLevelCount> kLevels{{
    {1, 3, 20, 2,
     {{{790, 375}, {755, 223}, {568, 80}}},
     {{r(2, 1), r(3, 1), r(1, 1)}}},
    {2, 4, 15, 3,
     {{{380, 540}, {810, 560}, {380, 160}, {765, 230}}},
     {{r(2, 0.5f), r(3, 0.5f), r(1, 0.5f), r(4, 0.5f)}}},
    {3, 4, 15, 4,
     {{{560, 560}, {420, 350}, {245, 140}, {825, 200}}},
     {{r(3, 0.5f), r(4, 0.5f), r(2, 0.5f), r(1, 0.5f)}}},
    {4, 4, 15, 5,
     {{{500, 373}, {860, 400}, {265, 120}, {805, 100}}},
     {{r(4, 0.5f), r(1, 0.5f), r(3, 0.5f), r(2, 0.5f)}}},
    {5, 4, 15, 6,
     {{{240, 430}, {905, 460}, {935, 335}, {850, 85}}},
     {{r(1, 0.9f), r(4, 0.9f), r(2, 0.9f), r(3, 0.9f)}}},
    {6, 6, 15, 7,
     {{{300, 545}, {555, 550}, {815, 540}, {280, 295}, {620, 255}, {880, 340}}},
     {{r(2, 0.6f), r(1, 0.6f), r(4, 0.6f), r(6, 0.6f), r(5, 0.6f), r(3, 0.6f)}}},
    {7, 5, 15, 8,
     {{{350, 500}, {450, 525}, {470, 320}, {750, 400}, {895, 235}}},
     {{r(3, 0.9f), r(1, 0.9f), r(2, 0.9f), r(5, 0.75f), r(4, 0.9f)}}},
    {8, 4, 15, 9,
     {{{330, 420}, {820, 360}, {265, 100}, {600, 135}}},
     {{r(1, 0.8f), r(4, 0.8f), r(2, 0.4f), r(3, 0.8f)}}},
    // Rank 5 falls in at full size and comes back from a wrong drop at the level's first factor.
    {9, 6, 15, 10,
     {{{300, 580}, {695, 580}, {470, 500}, {425, 300}, {460, 210}, {850, 140}}},
     {{r(2, 0.75f), r(1, 0.75f), r(4, 0.95f), r(3, 0.4f), {5, 0.75f, 1.0f}, r(6, 0.6f)}}},
    {10, 5, 15, 11,
     {{{455, 430}, {670, 455}, {260, 230}, {500, 155}, {835, 195}}},
     {{r(1, 0.75f), r(5, 0.45f), r(3, 0.75f), r(4, 0.45f), r(2, 0.45f)}}},
    {11, 5, 15, 12,
     {{{235, 555}, {325, 360}, {490, 500}, {480, 290}, {400, 50}}},
     {{r(3, 0.4f), r(5, 0.95f), r(2, 0.95f), r(1, 0.8f), r(4, 0.95f)}}},
    {12, 4, 15, 13,
     {{{740, 540}, {700, 280}, {910, 250}, {530, 175}}},
     {{r(2, 0.7f), r(1, 0.7f), r(4, 0.7f), r(3, 0.7f)}}},
    {13, 4, 15, 14,
     {{{330, 510}, {880, 460}, {315, 135}, {600, 110}}},
     {{r(4, 0.6f), r(3, 0.6f), r(2, 0.6f), r(1, 0.6f)}}},
    {14, 5, 15, 15,
     {{{275, 570}, {690, 570}, {420, 350}, {450, 125}, {920, 170}}},
     {{r(5, 0.75f), r(3, 0.75f), r(2, 0.75f), r(4, 0.75f), r(1, 0.75f)}}},
    {15, 4, 15, 16,
     {{{300, 560}, {570, 555}, {800, 570}, {520, 105}}},
     {{r(2, 0.85f), r(1, 0.85f), r(4, 0.85f), r(3, 0.85f)}}},
    {16, 4, 15, 17,
     {{{230, 480}, {900, 450}, {290, 190}, {820, 195}}},
     {{r(3, 0.7f), r(2, 0.7f), r(1, 0.7f), r(4, 0.7f)}}},
    {17, 4, 15, 0,
     {{{845, 575}, {550, 390}, {872, 323}, {480, 105}}},
     {{r(3, 0.7f), r(2, 0.7f), r(1, 0.7f), r(4, 0.7f)}}},
}};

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

Point homePosition(int pieceCount, int rank) {
    assert(pieceCount >= 3 && pieceCount <= kMaxPieces && rank >= 1 && rank <= pieceCount);
    return {kHomeX, kHomeY[size_t(pieceCount - 3)][size_t(rank - 1)]};
}

}  // namespace content
