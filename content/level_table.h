#pragma once
// The seventeen puzzles as plain data. Nothing here touches the engine: the level
// scene, the asset generator and the tests all read the same rows.

#include <array>
#include <span>
#include <string>
#include <vector>

namespace content {

struct Point {
    float x = 0;
    float y = 0;
};

inline constexpr int kLevelCount = 17;
inline constexpr int kMaxPieces = 6;

// One waiting place in the side panel, counted from the top.
struct Rank {
    int shape = 0;          // shape number K (1-based) that rests here
    float panelScale = 1;   // factor while it rests in the panel, also after a wrong drop
    float entryScale = 1;   // factor it falls in with; equals panelScale except level 9, rank 5
};

struct LevelRecord {
    int number = 0;
    int pieceCount = 0;
    float wiggleAngle = 15;
    int nextLevel = 0;  // 0: the Next button opens nothing
    std::array<Point, kMaxPieces> targetPositions{};  // centre of shape K's silhouette at [K - 1]
    std::array<Rank, kMaxPieces> ranks{};             // rank i at [i - 1]

    std::string background() const;               // "bgN.png"
    std::string pieceImage(int shape) const;      // "shK_N.png"
    std::string targetImage(int shape) const;     // "shK_N_shadow.png"
    std::string completionKey() const;            // "LevelN"
    std::span<const Rank> rankList() const { return {ranks.data(), size_t(pieceCount)}; }
    // The distinct panel factors in rank order (one to four of them).
    std::vector<float> panelScaleSet() const;
    Point targetOfRank(int rank) const { return targetPositions[ranks[rank - 1].shape - 1]; }
};

// Row of level `number` (1 … 17); asserts on anything else.
const LevelRecord& level(int number);
std::span<const LevelRecord, kLevelCount> allLevels();

// Panel rest point of rank i (1-based) in a level of n pieces, in design units.
Point homePosition(int pieceCount, int rank);

// Rank 2 swings against the others: the sign of the wiggle's first step.
inline float wiggleFirstSign(int rank) { return rank == 2 ? -1.0f : 1.0f; }

}  // namespace content
