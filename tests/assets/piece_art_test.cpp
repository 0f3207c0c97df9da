// The pieces of every level: each silhouette is its piece's exact outline in a dark,
// see-through shade, and the pieces of one level are told apart by shape and colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "asset_support.h"
#include "content/level_table.h"

namespace {

using namespace asset_test;

class LevelPieces : public ::testing::TestWithParam<int> {
protected:
    const content::LevelRecord& level() const { return content::level(GetParam()); }
};

std::string levelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

TEST_P(LevelPieces, SilhouetteHasThePiecesSizeAndExactOutline) {
    for (int k = 1; k <= level().pieceCount; ++k) {
        SCOPED_TRACE(level().pieceImage(k));
        const Picture piece = load(level().pieceImage(k));
        const Picture shadow = load(level().targetImage(k));
        ASSERT_EQ(piece.width, shadow.width);
        ASSERT_EQ(piece.height, shadow.height);
        int mismatches = 0, covered = 0, maxAlpha = 0;
        double luminance = 0;
        for (int y = 0; y < piece.height; ++y)
            for (int x = 0; x < piece.width; ++x) {
                mismatches += (piece.alpha(x, y) > 0) != (shadow.alpha(x, y) > 0);
                if (shadow.alpha(x, y) == 0) continue;
                maxAlpha = std::max(maxAlpha, int(shadow.alpha(x, y)));
                if (piece.alpha(x, y) < 255) continue;
                const uint8_t* c = shadow.at(x, y);
                luminance += (0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]) / 255;
                ++covered;
            }
        EXPECT_EQ(mismatches, 0) << "outlines differ";
        ASSERT_GT(covered, 0);
        EXPECT_LT(luminance / covered, 0.35) << "a silhouette is dark";
        EXPECT_LT(maxAlpha, 240) << "a silhouette lets the board show through";
        EXPECT_GT(maxAlpha, 100) << "but is still plain to see";
    }
}

// The opaque part of a piece squeezed onto a 24 × 24 grid, so shapes compare whatever their size.
std::vector<bool> outlineGrid(const Picture& p) {
    std::vector<bool> grid(24 * 24);
    for (int gy = 0; gy < 24; ++gy)
        for (int gx = 0; gx < 24; ++gx) {
            const int x = (2 * gx + 1) * p.width / 48, y = (2 * gy + 1) * p.height / 48;
            grid[size_t(gy * 24 + gx)] = p.alpha(x, y) > 128;
        }
    return grid;
}

// Mean colour of the piece's body: opaque, clearly coloured pixels, so the dark outline and
// white details do not pull every piece towards grey.
std::array<double, 3> meanColor(const Picture& p) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (const uint8_t* c = p.at(x, y);
                p.alpha(x, y) == 255 && std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 64) {
                for (int c = 0; c < 3; ++c) sum[size_t(c)] += p.at(x, y)[c] / 255.0;
                ++n;
            }
    for (double& s : sum) s /= std::max(n, 1);
    return sum;
}

TEST_P(LevelPieces, PiecesOfALevelDifferInOutlineAndColour) {
    const int n = level().pieceCount;
    std::vector<std::vector<bool>> grids;
    std::vector<std::array<double, 3>> colors;
    for (int k = 1; k <= n; ++k) {
        const Picture p = load(level().pieceImage(k));
        ASSERT_GT(p.width, 0);
        grids.push_back(outlineGrid(p));
        colors.push_back(meanColor(p));
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            int both = 0, either = 0;
            for (size_t i = 0; i < grids[size_t(a)].size(); ++i) {
                both += grids[size_t(a)][i] && grids[size_t(b)][i];
                either += grids[size_t(a)][i] || grids[size_t(b)][i];
            }
            EXPECT_LT(double(both) / either, 0.9) << "shapes " << a + 1 << " and " << b + 1 << " look alike";
            double d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(colors[size_t(a)][size_t(c)] - colors[size_t(b)][size_t(c)]);
            EXPECT_GT(d, 0.2) << "shapes " << a + 1 << " and " << b + 1 << " share a colour";
        }
}

TEST_P(LevelPieces, PiecesAreBigEnoughToGrab) {
    for (int k = 1; k <= level().pieceCount; ++k) {
        const Picture p = load(level().pieceImage(k));
        EXPECT_GE(std::min(p.width, p.height), 60) << level().pieceImage(k) << " " << p.width << "x" << p.height;
    }
}

INSTANTIATE_TEST_SUITE_P(AssetArt, LevelPieces, ::testing::Range(1, content::kLevelCount + 1), levelName);

}  // namespace
