// The spare budget of the texture cache: after a scene change the images the old scene used
// stay decoded, newest first, up to the budget, so a screen entered again reads no file; the
// rest are let go and read again on demand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/log.h"
#include "engine/core/texture.h"

namespace {

using namespace core_test;

constexpr size_t kFourByFour = 4 * 4 * 4;  // bytes of a decoded 4 × 4 image

class TextureCacheBudgetTest : public EngineTest {
protected:
    core::TextureCache& cache() { return engine->textures(); }

    void writeImage(const std::string& name, int side) {
        core::Image image{side, side, std::vector<uint8_t>(size_t(side * side * 4), 200)};
        ASSERT_TRUE(core::writePng(assets / name, image));
    }

    // A new screen showing one sprite per image, swapped in by the frame loop.
    void showScreen(std::initializer_list<const char*> images) {
        RecordingLayer& layer = runScreen();
        for (const char* image : images) layer.addChild(core::Sprite::fromImage(image));
        frames(1);
    }

    // The width the cache hands out for `name` now: the old width if it kept the image,
    // the width on disk if it read the file again.
    int widthNow(const char* name) { return cache().get(name)->width(); }
};

TEST_F(TextureCacheBudgetTest, AScreenEnteredAgainFindsItsImagesWithoutReadingThem) {
    writeImage("level.png", 4);
    writeImage("select.png", 4);
    showScreen({"level.png"});
    showScreen({"select.png"});
    // The file changes on disk: a cache that let go of the image would now read 8 × 8.
    writeImage("level.png", 8);
    showScreen({"level.png"});
    EXPECT_EQ(widthNow("level.png"), 4);
}

TEST_F(TextureCacheBudgetTest, TrimKeepsTheMostRecentlyAskedForUpToTheBudget) {
    // Each case asks for the images in order, all let go, then trims with the budget.
    struct Case {
        const char* name;
        std::vector<const char*> asks;
        size_t budget;
        std::vector<const char*> kept, dropped;
    };
    const std::vector<Case> cases = {
        {"nothing spare kept with no budget", {"a.png", "b.png"}, 0, {}, {"a.png", "b.png"}},
        {"the newest fit, the oldest goes", {"a.png", "b.png", "c.png"}, 2 * kFourByFour, {"b.png", "c.png"}, {"a.png"}},
        {"asking again makes it new", {"a.png", "b.png", "c.png", "a.png"}, 2 * kFourByFour, {"a.png", "c.png"}, {"b.png"}},
        {"a budget short of one image keeps none", {"a.png"}, kFourByFour - 1, {}, {"a.png"}},
        {"all fit", {"a.png", "b.png", "c.png"}, 10 * kFourByFour, {"a.png", "b.png", "c.png"}, {}},
        // Strictly by recency: once one does not fit, older and smaller ones go as well.
        {"no older image jumps the queue", {"small.png", "big.png"}, kFourByFour, {}, {"small.png", "big.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"a.png", "b.png", "c.png", "small.png"}) writeImage(name, 4);
        writeImage("big.png", 16);
        cache().purgeUnused();
        for (const char* name : c.asks) cache().get(name);
        cache().setSpareBudget(c.budget);
        cache().trimUnused();
        // Rewritten at another size: what was kept still has 4 (or 16) columns, what was
        // dropped is read again at 2.
        for (const char* name : {"a.png", "b.png", "c.png", "small.png", "big.png"}) writeImage(name, 2);
        for (const char* name : c.kept) EXPECT_NE(widthNow(name), 2) << name << " was dropped";
        for (const char* name : c.dropped) EXPECT_EQ(widthNow(name), 2) << name << " was kept";
    }
}

TEST_F(TextureCacheBudgetTest, ImagesInUseAndPlaceholdersStayWhateverTheBudget) {
    writeImage("held.png", 4);
    auto held = cache().get("held.png");
    const int warnings = core::warningCount();
    cache().get("missing.png");
    EXPECT_EQ(core::warningCount(), warnings + 1);
    cache().setSpareBudget(0);
    cache().trimUnused();
    EXPECT_EQ(cache().get("held.png"), held);
    EXPECT_TRUE(cache().get("missing.png")->placeholder());
    EXPECT_EQ(core::warningCount(), warnings + 1);  // not read again, not warned again
}

TEST_F(TextureCacheBudgetTest, TheSceneChangeTrimsToTheBudgetAndLeavesTheNewScenesImages) {
    for (const char* name : {"old1.png", "old2.png", "new.png"}) writeImage(name, 4);
    cache().setSpareBudget(kFourByFour);
    showScreen({"old1.png", "old2.png"});
    showScreen({"new.png"});
    EXPECT_EQ(cache().size(), 2u);  // new.png in use, one of the old ones spare
    EXPECT_LE(cache().pixelBytes(), 2 * kFourByFour);
    for (const char* name : {"old1.png", "old2.png", "new.png"}) writeImage(name, 2);
    EXPECT_EQ(widthNow("new.png"), 4);
    EXPECT_EQ(widthNow("old2.png"), 4);  // asked for last of the two
    EXPECT_EQ(widthNow("old1.png"), 2);
}

}  // namespace
