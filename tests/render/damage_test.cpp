// Which pixels can change between two frames: the box arithmetic and the comparison of two
// frames' quads, with no GL.

#include "engine/render/damage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using render::DamageRegion;
using render::PixelBox;

bool covered(const DamageRegion& region, const PixelBox& box) {
    for (const PixelBox& a : region.areas())
        if (a.contains(box)) return true;
    return false;
}

TEST(DamageRegion, EveryBoxAddedLiesInsideOneAreaAndTheAreasStayFew) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, 1000), side(1, 40);
    for (size_t most : {DamageRegion::kMaxAreas, size_t(4), size_t(1)}) {
        SCOPED_TRACE(most);
        DamageRegion region(most);
        for (int round = 0; round < 20; ++round) {
            // A cleared region keeps nothing of before: the same boxes, the same areas.
            region.clear();
            std::vector<PixelBox> boxes;
            for (int i = 0; i < 200; ++i) {
                const int x = at(random), y = at(random);
                boxes.push_back({x, y, x + side(random), y + side(random)});
                region.add(boxes.back());
                ASSERT_LE(region.areas().size(), most);
            }
            for (const PixelBox& b : boxes) EXPECT_TRUE(covered(region, b)) << b.x0 << "," << b.y0;
            const std::vector<PixelBox> areas(region.areas().begin(), region.areas().end());
            region.clear();
            for (const PixelBox& b : boxes) region.add(b);
            EXPECT_EQ(std::vector<PixelBox>(region.areas().begin(), region.areas().end()), areas);
        }
    }
}

TEST(DamageRegion, NearBoxesJoinFarOnesStayApart) {
    struct Case {
        const char* name;
        std::vector<PixelBox> boxes;
        size_t areas;
        int64_t pixels;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"an empty box adds nothing", {{5, 5, 5, 9}}, 0, 0},
        {"one box", {{10, 10, 20, 30}}, 1, 200},
        {"the same box twice", {{10, 10, 20, 30}, {10, 10, 20, 30}}, 1, 200},
        {"one inside the other", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 1, 10000},
        {"a piece's old and new places, overlapping", {{0, 0, 100, 100}, {4, 2, 104, 102}}, 1, 104 * 102},
        {"two corners of the screen", {{0, 0, 50, 50}, {900, 700, 950, 750}}, 2, 5000},
        {"a third box between two joins all three", {{0, 0, 50, 50}, {60, 0, 110, 50}, {45, 0, 65, 50}}, 1, 110 * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageRegion region;
        for (const PixelBox& b : c.boxes) region.add(b);
        EXPECT_EQ(region.areas().size(), c.areas);
        EXPECT_EQ(region.pixels(), c.pixels);
        for (const PixelBox& b : c.boxes) {
            if (!b.empty()) {
                EXPECT_TRUE(covered(region, b));
            }
        }
    }
}

// The frames as strings, one letter a quad: the pairs the comparison reports.
std::string changes(const std::string& before, const std::string& after) {
    std::string out;
    render::compareFrames(
        before.size(), after.size(), [&](size_t i, size_t j) { return before[i] == after[j]; },
        [&](long i, long j) {
            out += i >= 0 ? before[size_t(i)] : '-';
            out += j >= 0 ? after[size_t(j)] : '-';
            out += ' ';
        });
    return out;
}

TEST(CompareFrames, OnlyWhatDiffersIsReportedOldPlacesAndNew) {
    struct Case {
        const char* before;
        const char* after;
        const char* reported;
    };
    const Case cases[] = {
        {"abcd", "abcd", ""},
        {"", "", ""},
        {"abcd", "aXcd", "bX "},                  // one quad moved
        {"abcdef", "aXcdYf", "bX eY "},           // two moved, the one between them stays
        {"abc", "abXc", "-X "},                   // one added in the middle
        {"abXc", "abc", "X- "},                   // and gone again
        {"abc", "", "a- b- c- "},                 // everything gone
        {"", "ab", "-a -b "},                     // the first frame of a screen
        {"abcd", "aXYd", "bX cY "},
        {"abcd", "adcb", "bd db "},               // reordered: both places of both
        {"abc", "aXYZc", "b- -X -Y -Z "},         // the middles differ in length: all of them
    };
    for (const Case& c : cases) EXPECT_EQ(changes(c.before, c.after), c.reported) << c.before << " -> " << c.after;
}

}  // namespace
