// The picture sizes against the level table: on the board nothing overlaps and nothing leaves
// the screen or covers a button; in the side panel every waiting piece has its own room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_support.h"
#include "content/level_table.h"

namespace {

using namespace asset_test;

// Where the level scene puts its fixed sprites, and how far the Next button swings once live.
constexpr double kPanelX = 76, kPanelY = 340;
constexpr double kBackX = 950, kBackY = 630, kNextX = 950, kNextY = 65, kNextSwing = 15;
const Box kScreen{0, 0, 1024, 768};

struct Sized {
    double w = 0, h = 0;
};

Sized sizeOf(const std::string& name) {
    const Picture p = load(name);
    return {double(p.width), double(p.height)};
}

class LevelLayout : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        for (int k = 1; k <= level().pieceCount; ++k) {
            pieces.push_back(sizeOf(level().pieceImage(k)));
            const Sized shadow = sizeOf(level().targetImage(k));
            const content::Point t = level().targetPositions[size_t(k - 1)];
            targets.push_back(boxAround(t.x, t.y, shadow.w, shadow.h));
        }
        const Sized panelSize = sizeOf("sidepanel.png");
        panel = boxAround(kPanelX, kPanelY, panelSize.w, panelSize.h);
    }

    const content::LevelRecord& level() const { return content::level(GetParam()); }

    // The piece of `rank` at home, at a factor and a tilt.
    Box atHome(int rank, double scale, double degrees = 0) const {
        const content::Point home = content::homePosition(level().pieceCount, rank);
        const Sized s = pieces[size_t(level().ranks[size_t(rank - 1)].shape - 1)];
        return boxAround(home.x, home.y, s.w, s.h, scale, degrees);
    }

    // Every box a waiting piece can fill: resting and falling-in factors, wiggled both ways.
    std::vector<Box> homeRoom(int rank) const {
        const content::Rank& r = level().ranks[size_t(rank - 1)];
        std::vector<Box> boxes;
        for (double scale : {r.panelScale, r.entryScale}) boxes.push_back(atHome(rank, scale, level().wiggleAngle));
        return boxes;
    }

    std::vector<Sized> pieces;
    std::vector<Box> targets;  // shape K at [K - 1]
    Box panel{};
};

std::string levelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

TEST_P(LevelLayout, SilhouettesStayOnTheBoardClearOfPanelAndButtons) {
    const Sized back = sizeOf("btnBack.png"), next = sizeOf("btnNext.png");
    const Box backBox = boxAround(kBackX, kBackY, back.w, back.h);
    const Box nextBox = boxAround(kNextX, kNextY, next.w, next.h, 1, kNextSwing);
    for (int k = 1; k <= level().pieceCount; ++k) {
        SCOPED_TRACE(level().targetImage(k));
        const Box& t = targets[size_t(k - 1)];
        EXPECT_TRUE(kScreen.contains(t));
        EXPECT_FALSE(t.overlaps(backBox)) << "covers the back button";
        EXPECT_FALSE(t.overlaps(nextBox)) << "covers the Next button";
        EXPECT_FALSE(t.overlaps(panel)) << "reaches under the side panel";
    }
}

TEST_P(LevelLayout, SilhouettesDoNotOverlap) {
    for (int a = 1; a <= level().pieceCount; ++a)
        for (int b = a + 1; b <= level().pieceCount; ++b)
            EXPECT_FALSE(targets[size_t(a - 1)].overlaps(targets[size_t(b - 1)])) << "shapes " << a << " and " << b;
}

TEST_P(LevelLayout, PanelHoldsEveryWaitingPieceOnScreen) {
    const Box visiblePanel{std::max(panel.x0, 0.0), std::max(panel.y0, 0.0), panel.x1, std::min(panel.y1, 768.0)};
    for (int rank = 1; rank <= level().pieceCount; ++rank) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        const content::Point home = content::homePosition(level().pieceCount, rank);
        EXPECT_TRUE(visiblePanel.contains({home.x, home.y, home.x, home.y}));
        const content::Rank& r = level().ranks[size_t(rank - 1)];
        for (double scale : {r.panelScale, r.entryScale}) EXPECT_TRUE(visiblePanel.contains(atHome(rank, scale)));
    }
}

TEST_P(LevelLayout, WaitingPiecesKeepClearOfEachOtherWhileWiggling) {
    for (int a = 1; a <= level().pieceCount; ++a)
        for (int b = a + 1; b <= level().pieceCount; ++b)
            for (const Box& mine : homeRoom(a))
                for (const Box& theirs : homeRoom(b)) EXPECT_FALSE(mine.overlaps(theirs)) << "ranks " << a << " and " << b;
}

INSTANTIATE_TEST_SUITE_P(AssetLayout, LevelLayout, ::testing::Range(1, content::kLevelCount + 1), levelName);

}  // namespace
