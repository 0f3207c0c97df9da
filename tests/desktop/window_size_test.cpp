// The window's size without --size: the largest 4:3 that fits the usable area under a title
// bar, at most the 1024 × 768 board.

#include <gtest/gtest.h>

#include "hosts/desktop/window_size.h"

namespace {

// Checks the size chosen for a range of usable areas against exact numbers, then against the rules
// that tie them together. Sizes move in steps of 4 × 3, so 1366 × 768 gives 964 × 723: the next
// step, 968 × 726, would leave only 42 rows for the title bar.
TEST(WindowSize, TheLargestFourByThreeThatFitsTheUsableAreaWithItsTitleBar) {
    const struct {
        const char* screen;
        int usableWidth, usableHeight;
        host::WindowSize expected;
    } cases[] = {
        {"1920 × 1080, a panel", 1920, 1040, {1024, 768}},
        {"1280 × 1024", 1280, 1024, {1024, 768}},
        {"1366 × 768, a 40 px taskbar", 1366, 728, {912, 684}},
        {"1366 × 768, no panel", 1366, 768, {964, 723}},
        {"1280 × 800, a panel", 1280, 773, {972, 729}},
        {"800 × 600 (narrow before short)", 800, 600, {740, 555}},
        {"a tall phone-like screen", 720, 1280, {712, 534}},
        {"a tiny one", 100, 80, {160, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const host::WindowSize s = host::defaultWindowSize(c.usableWidth, c.usableHeight);
        EXPECT_EQ(s, c.expected) << s.width << " × " << s.height;
        EXPECT_EQ(s.width * 3, s.height * 4) << "4:3";
        EXPECT_LE(s.width, 1024);
        // The tiny screen is exempt: 100 × 80 gets 160 × 120, which is larger than the area
        // itself, so neither bound can hold there.
        if (c.usableWidth >= 300) {
            EXPECT_LE(s.height + host::kTitleBarAllowance, c.usableHeight) << "the title bar stays on screen";
            EXPECT_LE(s.width, c.usableWidth);
        }
    }
}

}  // namespace
