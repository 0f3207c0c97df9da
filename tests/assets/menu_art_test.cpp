// Menu pictures, buttons and balloons: big enough for small fingers, laid out without
// collisions, and the completion star keeps the level number readable.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "asset_support.h"
#include "content/level_table.h"

namespace {

using namespace asset_test;

TEST(MenuArt, ButtonsAreBigEnoughForSmallFingers) {
    std::vector<std::string> buttons = {"btnPlay.png", "btnBack.png", "btnNext.png"};
    for (int n = 1; n <= content::kLevelCount; ++n) buttons.push_back("level" + std::to_string(n) + ".png");
    for (const std::string& name : buttons) {
        const Picture p = load(name);
        EXPECT_GE(std::min(p.width, p.height), 90) << name << " " << p.width << "x" << p.height;
    }
}

// Centres of the level-select buttons, in level order.
const content::Point kGrid[] = {{200, 565}, {410, 565}, {620, 565}, {830, 565}, {110, 405}, {310, 405},
                                {510, 405}, {710, 405}, {915, 405}, {110, 245}, {310, 245}, {510, 245},
                                {710, 245}, {915, 245}, {140, 90},  {365, 90},  {590, 90}};

TEST(MenuArt, LevelSelectButtonsAndStarsFitTheGrid) {
    std::vector<Box> boxes;
    for (int n = 1; n <= content::kLevelCount; ++n) {
        const Picture p = load("level" + std::to_string(n) + ".png");
        boxes.push_back(boxAround(kGrid[n - 1].x, kGrid[n - 1].y, p.width, p.height));
    }
    const Picture back = load("btnBack.png");
    boxes.push_back(boxAround(50, 620, back.width, back.height));
    for (size_t a = 0; a < boxes.size(); ++a) {
        EXPECT_TRUE((Box{0, 0, 1024, 768}.contains(boxes[a]))) << "button " << a + 1;
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].overlaps(boxes[b])) << "buttons " << a + 1 << " and " << b + 1;
    }

    // The visible part of a star, over its own button, must not reach another button.
    const Picture star = load("star_light.png");
    Box ink{1e9, 1e9, -1e9, -1e9};
    for (int y = 0; y < star.height; ++y)
        for (int x = 0; x < star.width; ++x)
            if (star.alpha(x, y) > 0) {
                const double dx = x + 0.5 - star.width / 2.0, dy = star.height / 2.0 - (y + 0.5);
                ink = {std::min(ink.x0, dx), std::min(ink.y0, dy), std::max(ink.x1, dx), std::max(ink.y1, dy)};
            }
    for (int n = 1; n <= content::kLevelCount; ++n) {
        const Box mine{kGrid[n - 1].x + ink.x0, kGrid[n - 1].y + ink.y0, kGrid[n - 1].x + ink.x1, kGrid[n - 1].y + ink.y1};
        EXPECT_TRUE((Box{0, 0, 1024, 768}.contains(mine))) << "star of level " << n;
        for (size_t b = 0; b < boxes.size(); ++b)
            if (b != size_t(n - 1)) {
                EXPECT_FALSE(mine.overlaps(boxes[b])) << "star of level " << n << " on button " << b + 1;
            }
    }
}

TEST(MenuArt, StarLeavesTheLevelNumberUncovered) {
    const Picture button = load("level17.png");
    // Where the digits are drawn: the button's opaque white pixels well inside its face.
    for (const char* name : {"star_light.png", "star_dark.png"}) {
        SCOPED_TRACE(name);
        const Picture star = load(name);
        int covered = 0, digits = 0, visible = 0;
        for (int y = 0; y < star.height; ++y)
            for (int x = 0; x < star.width; ++x) visible += star.alpha(x, y) > 0;
        for (int y = 0; y < button.height; ++y)
            for (int x = 0; x < button.width; ++x) {
                const uint8_t* c = button.at(x, y);
                if (!(c[0] > 240 && c[1] > 240 && c[2] > 240)) continue;
                if (y < 30 || y > button.height - 25) continue;  // the shine and lip are not digits
                ++digits;
                const int sx = x + (star.width - button.width) / 2, sy = y + (star.height - button.height) / 2;
                covered += star.alpha(sx, sy) > 0;
            }
        EXPECT_GT(visible, 400) << "a star worth the name";
        ASSERT_GT(digits, 200);
        EXPECT_EQ(covered, 0) << "the star hides part of the number";
    }
}

TEST(MenuArt, BalloonsPopInFiveFramesOfTheirOwnSize) {
    for (int k = 1; k <= 4; ++k) {
        const std::string base = "balloon" + std::to_string(k);
        const Picture balloon = load(base + ".png");
        ASSERT_GT(balloon.width, 0);
        EXPECT_LT(balloon.width, 1024) << "the rise needs room to the sides";
        std::vector<Picture> frames;
        for (int f = 1; f <= 5; ++f) {
            frames.push_back(load(base + "_" + std::to_string(f) + ".png"));
            EXPECT_EQ(frames.back().width, balloon.width) << f;
            EXPECT_EQ(frames.back().height, balloon.height) << f;
        }
        auto ink = [](const Picture& p) {
            long sum = 0;
            for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i];
            return sum;
        };
        for (size_t f = 1; f < frames.size(); ++f) EXPECT_NE(frames[f].rgba, frames[f - 1].rgba) << "frame " << f + 1;
        EXPECT_LT(ink(frames[4]), ink(frames[0]) / 3) << base << ": the last frame is nearly gone";
    }
}

}  // namespace

namespace {

// Where the dark ink of a picture lies: pixels well darker than any panel, border or fill.
struct InkBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
};
InkBox inkOf(const asset_test::Picture& p) {
    InkBox box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            const double luminance = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
            if (c[3] < 200 || luminance > 95) continue;
            box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
        }
    return box;
}

}  // namespace

// Each save-problem sentence, in every language drawn (a folder of its own or a name of its
// own), lies inside its box with air around it: none runs past the border or is cut off.
TEST(MenuArt, EverySaveProblemSentenceFitsItsBox) {
    size_t measured = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(asset_test::assetDir())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.starts_with("saveProblem") || entry.path().extension() != ".png") continue;
        SCOPED_TRACE(std::filesystem::relative(entry.path(), asset_test::assetDir()).string());
        const asset_test::Picture p = asset_test::loadFile(entry.path());
        const InkBox ink = inkOf(p);
        ASSERT_FALSE(ink.empty()) << "a sentence is drawn";
        const int side = 8, top = 3;  // inside the 3-unit border, with a little air
        EXPECT_GE(ink.minX, side);
        EXPECT_LE(ink.maxX, p.width - 1 - side);
        EXPECT_GE(ink.minY, top);
        EXPECT_LE(ink.maxY, p.height - 1 - top);
        ++measured;
    }
    EXPECT_GT(measured, 5u) << "the pictures were found";
}

// Each row of the parents' screen, in every language and state: its words end before the
// switch, pill or hold mark at its right, and the title and the gate's questions stay inside
// their pictures.
TEST(MenuArt, EveryParentsRowsWordsEndBeforeItsControl) {
    const std::vector<std::array<int, 3>> controls{
        {0x3f, 0x9b, 0x5a}, {0xb4, 0xbc, 0xc4}, {0x4f, 0x7e, 0xa8}, {0xc0, 0x8a, 0x2e}};  // on, off, choice, amber
    size_t rows = 0, others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(asset_test::assetDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png") continue;
        const bool row = name.starts_with("parentsRow_");
        if (!row && !name.starts_with("parentsTitle") && !name.starts_with("gateQuestion")) continue;
        SCOPED_TRACE(name);
        const asset_test::Picture p = asset_test::loadFile(entry.path());
        const InkBox ink = inkOf(p);
        ASSERT_FALSE(ink.empty()) << "words are drawn";
        if (!row) {
            EXPECT_GE(ink.minX, 4);
            EXPECT_LE(ink.maxX, p.width - 1 - 4);
            ++others;
            continue;
        }
        // The words: dark ink right of the icon.
        int wordsEnd = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 80; x < p.width - 8; ++x) {
                const uint8_t* c = p.at(x, y);
                if (c[3] >= 200 && 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2] <= 95) wordsEnd = std::max(wordsEnd, x);
            }
        // The control: the first run of its colour wide enough not to be a letter's soft edge.
        int controlStart = p.width, run = 0;
        for (int x = p.width / 2; x < p.width && controlStart == p.width; ++x) {
            const uint8_t* c = p.at(x, p.height / 2);
            bool match = false;
            for (const auto& k : controls)
                match = match || (std::abs(c[0] - k[0]) <= 6 && std::abs(c[1] - k[1]) <= 6 && std::abs(c[2] - k[2]) <= 6);
            run = match ? run + 1 : 0;
            if (run == 6) controlStart = x - 5;
        }
        ASSERT_LT(controlStart, p.width) << "the row has its control";
        EXPECT_LT(wordsEnd + 6, controlStart) << "the words run into the control";
        ++rows;
    }
    EXPECT_GT(rows, 8u * 30) << "every language's rows were found";
    EXPECT_GT(others, 8u * 10);
}
