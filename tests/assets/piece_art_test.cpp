// The pieces of every level: each silhouette is its piece's exact outline in one solid dark
// tone with a pale rim, and the pieces of one level are told apart by shape and colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "asset_support.h"
#include "colour_measure.h"
#include "outline_measure.h"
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
        int mismatches = 0, covered = 0;
        double luminance = 0;
        for (int y = 0; y < piece.height; ++y)
            for (int x = 0; x < piece.width; ++x) {
                mismatches += (piece.alpha(x, y) > 0) != (shadow.alpha(x, y) > 0);
                if (shadow.alpha(x, y) == 0 || piece.alpha(x, y) < 255) continue;
                const uint8_t* c = shadow.at(x, y);
                luminance += (0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]) / 255;
                ++covered;
            }
        EXPECT_EQ(mismatches, 0) << "outlines differ";
        ASSERT_GT(covered, 0);
        EXPECT_LT(luminance / covered, 0.35) << "a silhouette is dark";
    }
}

// Pixels at least `depth` pixels inside the shape, clear of the rim: the square of side
// 2 · depth + 1 around each is all covered (a separable minimum filter).
std::vector<bool> innerPart(const Picture& p, int depth) {
    const int w = p.width, h = p.height;
    std::vector<uint8_t> rows(size_t(w) * size_t(h)), both(rows.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t m = 255;
            for (int d = -depth; d <= depth; ++d)
                m = std::min(m, x + d < 0 || x + d >= w || p.alpha(x + d, y) <= 128 ? uint8_t(0) : uint8_t(255));
            rows[size_t(y * w + x)] = m;
        }
    std::vector<bool> inner(rows.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t m = 255;
            for (int d = -depth; d <= depth; ++d) m = std::min(m, y + d < 0 || y + d >= h ? uint8_t(0) : rows[size_t((y + d) * w + x)]);
            inner[size_t(y * w + x)] = m == 255;
        }
    return inner;
}

// Each silhouette as the level shows it, laid over its own board: inside the pale rim it must
// be one solid, flat tone, so no fence, window or horizon of the board shows through.
TEST_P(LevelPieces, SilhouetteIsSolidAndOneToneOnItsBoard) {
    const Picture board = load(level().background());
    ASSERT_EQ(board.width, 1024);
    for (int k = 1; k <= level().pieceCount; ++k) {
        SCOPED_TRACE(level().targetImage(k));
        const Picture shadow = load(level().targetImage(k));
        ASSERT_GT(shadow.width, 0);
        const std::vector<bool> inner = innerPart(shadow, 8);
        const content::Point at = level().targetPositions[size_t(k - 1)];
        const int left = int(std::lround(at.x - shadow.width / 2.0)), top = int(std::lround(768 - at.y - shadow.height / 2.0));
        std::vector<Lab> seen;
        int minAlpha = 255;
        double rim = 0, body = 0;
        int rimCount = 0;
        for (int y = 0; y < shadow.height; ++y)
            for (int x = 0; x < shadow.width; ++x) {
                const uint8_t* s = shadow.at(x, y);
                if (!inner[size_t(y * shadow.width + x)]) {
                    // The band just inside the outline, where the pale rim is.
                    if (shadow.alpha(x, y) > 128) {
                        rim += (0.3 * s[0] + 0.59 * s[1] + 0.11 * s[2]) / 255;
                        ++rimCount;
                    }
                    continue;
                }
                minAlpha = std::min(minAlpha, int(shadow.alpha(x, y)));
                const uint8_t* b = board.at(left + x, top + y);
                const double a = shadow.alpha(x, y) / 255.0;
                double mixed[3];
                for (int c = 0; c < 3; ++c) mixed[c] = (s[c] * a + b[c] * (1 - a)) / 255;
                seen.push_back(labOf(mixed[0], mixed[1], mixed[2]));
                body += (0.3 * s[0] + 0.59 * s[1] + 0.11 * s[2]) / 255;
            }
        ASSERT_GT(seen.size(), 100u) << "too thin to have an inside";
        EXPECT_GE(minAlpha, 250) << "the board shows through the silhouette";
        // Evenness: the tone 99 % of the inside keeps to, against the mean tone.
        Lab mean{0, 0, 0};
        for (const Lab& l : seen)
            for (int c = 0; c < 3; ++c) mean[size_t(c)] += l[size_t(c)] / double(seen.size());
        std::vector<double> off;
        for (const Lab& l : seen) off.push_back(deltaE(l, mean));
        std::sort(off.begin(), off.end());
        const double p99 = off[off.size() * 99 / 100];
        EXPECT_LT(p99, 3.0) << "two tones inside one silhouette (CIE76 spread at the 99th percentile)";
        ASSERT_GT(rimCount, 0);
        EXPECT_GT(rim / rimCount, body / double(seen.size()) + 0.08) << "the pale rim is gone";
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

// Outlines closer than this in turning distance look alike side by side. Calibrated on pairs
// people sorted by eye: the old leaf and raindrop of level 7 (alike, 0.23), a circle and a
// rounded square (unlike, 0.31), a cat and a house (0.51), a star and a circle (0.80).
constexpr double kLookAlike = 0.28;

TEST(OutlineMeasure, TellsApartWhatAChildTellsApart) {
    const Picture oldLeaf = loadFile(fixtureDir() / "leaf_before.png"),
                  oldDrop = loadFile(fixtureDir() / "drop_before.png");
    const Picture circle = load("sh1_1.png"), smallCircle = load("sh4_11.png"), square = load("sh2_1.png");
    const Picture star = load("sh3_2.png"), cat = load("sh2_3.png"), house = load("sh1_3.png");
    ASSERT_GT(oldLeaf.width, 0);
    ASSERT_GT(oldDrop.width, 0);
    EXPECT_LT(outlineDistance(circle, smallCircle), 0.1) << "one shape at two sizes";
    EXPECT_LT(outlineDistance(oldLeaf, oldDrop), kLookAlike) << "the old leaf and drop looked alike";
    EXPECT_GT(outlineDistance(circle, square), kLookAlike);
    EXPECT_GT(outlineDistance(cat, house), 1.5 * kLookAlike);
    EXPECT_GT(outlineDistance(star, circle), 2.5 * kLookAlike);
}

TEST_P(LevelPieces, NoTwoOutlinesOfALevelLookAlike) {
    const int n = level().pieceCount;
    std::vector<std::vector<double>> turning;
    for (int k = 1; k <= n; ++k) {
        const Picture p = load(level().pieceImage(k));
        ASSERT_GT(p.width, 0);
        turning.push_back(turningFunction(outerContour(p)));
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            EXPECT_GT(turningDistance(turning[size_t(a)], turning[size_t(b)]), kLookAlike)
                << "shapes " << a + 1 << " and " << b + 1 << " look alike";
}

INSTANTIATE_TEST_SUITE_P(AssetArt, LevelPieces, ::testing::Range(1, content::kLevelCount + 1), levelName);

}  // namespace
