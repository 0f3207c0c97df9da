// Back and forth between the level select screen and a level the player just finished, with
// its whole celebration: each way, coming back finds every image still decoded, none read
// again.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/sprite.h"
#include "engine/core/texture.h"
#include "level_play.h"
#include "tests/core/core_fixture.h"

namespace {

using namespace level_play;
namespace fs = std::filesystem;

// Image file -> width of every sprite of the running screen showing one.
std::map<std::string, int> imageWidths(GameHarness& h) {
    std::map<std::string, int> widths;
    for (const auto& child : h.screen().children())
        if (auto* sprite = dynamic_cast<core::Sprite*>(child.get()); sprite && sprite->texture())
            widths[sprite->texture()->name()] = sprite->texture()->width();
    return widths;
}

// Every image of the screen changes on disk: a cache that let go of one reads 2 × 2 now.
void spoil(const fs::path& assets, const std::map<std::string, int>& images) {
    for (const auto& [name, width] : images)
        ASSERT_TRUE(core::writePng(assets / name, core::Image{2, 2, std::vector<uint8_t>(16, 90)})) << name;
}

TEST(ScreenReturn, TheLevelSelectAndAFinishedLevelEnteredAgainReadNoImage) {
    // A copy of the asset pack, so its files can change under the running game.
    core_test::ScratchDir assets;
    for (const auto& entry : fs::directory_iterator(testing_support::assetRoot()))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), assets.path() / entry.path().filename());
    testing_support::HarnessOptions options;
    options.assets = assets.path();
    GameHarness h(options);

    h.wait(1.5);
    h.tap(730, 195);  // Play
    h.wait(1);
    ASSERT_EQ(h.screenName(), "LevelScreen");
    const std::map<std::string, int> select = imageWidths(h);
    const core::Vec2 button = h.screen().childByTag(100 + 6)->position();
    h.tap(button.x, button.y);
    h.wait(1.2);
    ASSERT_EQ(h.screenName(), "Level6");
    const std::map<std::string, int> level = imageWidths(h);
    spoil(assets.path(), select);
    placeAll(h);
    h.wait(16);  // every burst and balloon of the celebration, to the end

    h.back();
    h.wait(1);
    ASSERT_EQ(h.screenName(), "LevelScreen");
    // The images of the first visit (a newly lit star may have joined them).
    std::map<std::string, int> again = imageWidths(h);
    std::erase_if(again, [&](const auto& entry) { return !select.contains(entry.first); });
    EXPECT_EQ(again, select);
    spoil(assets.path(), level);
    h.tap(button.x, button.y);
    h.wait(1.2);
    ASSERT_EQ(h.screenName(), "Level6");
    EXPECT_EQ(imageWidths(h), level);
}

}  // namespace
