// What a child sees of the boards: a calm patch behind and around every silhouette (no strong
// edges, no decoration), nothing on a board as dark as a shadow, and a Next button that
// stands out against every board's bottom-right corner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "asset_support.h"
#include "colour_measure.h"
#include "content/level_table.h"

namespace {

using namespace asset_test;

constexpr int kW = 1024, kH = 768;

// A strong edge: some channel changes by more than this across two pixels, as a fence post,
// a window or a horizon does; the gentle gradients of a sky stay far below.
constexpr int kStrongStep = 20;

// One bit per pixel of the board: a strong edge runs through it.
std::vector<bool> strongEdges(const Picture& p) {
    std::vector<bool> edge(size_t(kW) * kH);
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x) {
            int step = 0;
            for (int c = 0; c < 3; ++c) {
                step = std::max(step, std::abs(p.at(x + 1, y)[c] - p.at(x - 1, y)[c]));
                step = std::max(step, std::abs(p.at(x, y + 1)[c] - p.at(x, y - 1)[c]));
            }
            edge[size_t(y * kW + x)] = step > kStrongStep;
        }
    return edge;
}

// Pixel rectangle, y down, half-open.
struct Rect {
    int x0, y0, x1, y1;
    bool has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class Board : public ::testing::TestWithParam<int> {
protected:
    const content::LevelRecord& level() const { return content::level(GetParam()); }

    // Silhouette K's box on the board widened by `around` pixels, in picture pixels.
    Rect around(int k, int margin) const {
        const Picture shadow = load(level().targetImage(k));
        const content::Point t = level().targetPositions[size_t(k - 1)];
        const Box b = boxAround(t.x, t.y, shadow.width, shadow.height);
        return {std::max(0, int(std::floor(b.x0)) - margin), std::max(0, int(std::floor(kH - b.y1)) - margin),
                std::min(kW, int(std::ceil(b.x1)) + margin), std::min(kH, int(std::ceil(kH - b.y0)) + margin)};
    }
};

std::string levelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

// Edge density: the share of pixels a strong edge runs through, inside a silhouette's box
// and a margin round it, against the rest of the board.
TEST_P(Board, CalmBehindAndAroundEverySilhouette) {
    const Picture board = load(level().background());
    ASSERT_EQ(board.width, kW);
    ASSERT_EQ(board.height, kH);
    const std::vector<bool> edge = strongEdges(board);
    constexpr int kMargin = 16;
    std::vector<Rect> calm;
    for (int k = 1; k <= level().pieceCount; ++k) calm.push_back(around(k, kMargin));
    long restEdges = 0, restPixels = 0;
    for (int y = 1; y < kH - 1; ++y)
        for (int x = 1; x < kW - 1; ++x)
            if (std::none_of(calm.begin(), calm.end(), [&](const Rect& r) { return r.has(x, y); })) {
                ++restPixels;
                restEdges += edge[size_t(y * kW + x)];
            }
    const double rest = restPixels ? double(restEdges) / double(restPixels) : 0;
    for (int k = 1; k <= level().pieceCount; ++k) {
        const Rect& r = calm[size_t(k - 1)];
        long edges = 0, pixels = 0;
        for (int y = std::max(r.y0, 1); y < std::min(r.y1, kH - 1); ++y)
            for (int x = std::max(r.x0, 1); x < std::min(r.x1, kW - 1); ++x) {
                ++pixels;
                edges += edge[size_t(y * kW + x)];
            }
        ASSERT_GT(pixels, 0);
        const double inside = double(edges) / double(pixels);
        EXPECT_LE(inside, 0.002) << level().targetImage(k) << ": edge density " << inside << " around it, "
                                 << rest << " elsewhere on the board";
    }
}

// Dark is for shadows only: the darkest of every board stays well above a silhouette's tone.
TEST_P(Board, NothingOnTheBoardIsAsDarkAsAShadow) {
    const Picture board = load(level().background());
    const Picture shadow = load(level().targetImage(1));
    ASSERT_EQ(board.width, kW);
    // The silhouette's body: its darkest well-covered pixel.
    double shade = 1;
    for (int y = 0; y < shadow.height; ++y)
        for (int x = 0; x < shadow.width; ++x)
            if (shadow.alpha(x, y) > 128) shade = std::min(shade, labOf(shadow.at(x, y))[0] / 100);
    int darker = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) darker += labOf(board.at(x, y))[0] / 100 < shade + 0.2;
    EXPECT_EQ(darker, 0) << "pixels of " << level().background() << " within 20 L* of the shadows' tone";
}

// The Next button's face against the board under it, as CIE76 colour difference. The back
// button's orange stands 57 or more from every top-right corner; the old green stood only 19
// from level 4's grass.
TEST_P(Board, NextButtonStandsOutFromTheCorner) {
    const Picture board = load(level().background());
    const Picture next = load("btnNext.png");
    ASSERT_EQ(board.width, kW);
    ASSERT_GT(next.width, 0);
    Lab face{0, 0, 0}, under{0, 0, 0};
    int faceCount = 0, underCount = 0;
    const int left = int(std::lround(950 - next.width / 2.0)), top = int(std::lround(kH - 65 - next.height / 2.0));
    for (int y = 0; y < next.height; ++y)
        for (int x = 0; x < next.width; ++x) {
            if (next.alpha(x, y) < 255) continue;
            const uint8_t* c = next.at(x, y);
            const Lab bg = labOf(board.at(left + x, top + y));
            for (int i = 0; i < 3; ++i) under[size_t(i)] += bg[size_t(i)];
            ++underCount;
            // The coloured face only: not the white arrow, not the dark rims.
            if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 80) continue;
            const Lab l = labOf(c);
            for (int i = 0; i < 3; ++i) face[size_t(i)] += l[size_t(i)];
            ++faceCount;
        }
    ASSERT_GT(faceCount, 1000) << "a button with a coloured face";
    for (int i = 0; i < 3; ++i) {
        face[size_t(i)] /= faceCount;
        under[size_t(i)] /= underCount;
    }
    EXPECT_GE(deltaE(face, under), 45) << "the Next button blends into " << level().background();
}

INSTANTIATE_TEST_SUITE_P(BoardArt, Board, ::testing::Range(1, content::kLevelCount + 1), levelName);

// Next is the back button's arrow turned round, on its own face, and nothing else: no text.
TEST(BoardArt, NextButtonIsTheBackArrowMirrored) {
    const Picture next = load("btnNext.png"), back = load("btnBack.png");
    ASSERT_EQ(next.width, back.width);
    ASSERT_EQ(next.height, back.height);
    auto white = [](const Picture& p, int x, int y) {
        const uint8_t* c = p.at(x, y);
        return p.alpha(x, y) == 255 && c[0] > 235 && c[1] > 235 && c[2] > 235;
    };
    int arrow = 0, differ = 0;
    // The glossy shine at the top is white too; the arrow lies in the middle band.
    for (int y = next.height / 5; y < next.height * 4 / 5; ++y)
        for (int x = 0; x < next.width; ++x) {
            arrow += white(next, x, y);
            differ += white(next, x, y) != white(back, next.width - 1 - x, y);
        }
    EXPECT_GT(arrow, 400) << "an arrow worth the name";
    EXPECT_LT(differ, arrow / 20) << "the arrow is not the back arrow turned round";
}

}  // namespace
