// The paths between the screens, in-process and through the script driver: the advertising
// requests on every build, the end of the application, and progress that outlives a run.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "engine/core/settings_store.h"
#include "hosts/script/script.h"
#include "hosts/desktop/script_driver.h"
#include "tests/support/driver_run.h"
#include "tests/support/game_harness.h"

namespace {

using testing_support::GameHarness;
using Strings = std::vector<std::string>;

constexpr core::Vec2 kPlay{730, 195};
constexpr core::Vec2 kBack{50, 620};

using testing_support::DriverRun;

// One run of the script driver, as `shape-puzzle --script - [--settings FILE]` would do it.
DriverRun runDriver(const std::string& script, std::optional<std::filesystem::path> settings = {}) {
    // Without a path the option stays empty and the run has no settings file.
    host::Options options;
    options.settings = std::move(settings);
    return testing_support::runDriverScript(script, options);
}

// The type is checked before get, which throws when the image is not a string.
std::vector<std::string> starImages(const nlohmann::json& dump) {
    std::vector<std::string> stars;
    for (const auto& node : dump["nodes"])
        if (node["kind"] == "sprite" && node["image"].is_string() &&
            node["image"].get<std::string>().starts_with("star_"))
            stars.push_back(node["image"]);
    return stars;
}

std::filesystem::path tempFile(const char* name) {
    auto path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    return path;
}

TEST(ScreenFlow, EachBuildOfAMenuSendsItsRequest) {
    GameHarness h;
    // The main screen's request is already there before the test has run a single frame.
    EXPECT_EQ(h.takeUrls(), Strings{SHAPE_AD_UNIT_ID});
    // Round 0 leaves level select by the back button and round 1 by the Back key, so both ways
    // must rebuild the main screen.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Gives the Play button time to pop in; it starts at scale zero, as the end of the loop
        // shows.
        h.wait(1.0);
        h.tap(kPlay.x, kPlay.y);
        h.wait(0.6);
        h.frames(1);
        ASSERT_EQ(h.screenName(), "LevelScreen");
        EXPECT_EQ(h.takeUrls(), Strings{"Admob_Intertitial"});
        if (round == 0) {
            h.tap(kBack.x, kBack.y);
            // The button's return is requested after half a second and needs one more frame to
            // swap; the Back key below needs only the frame.
            h.wait(0.5);
            h.frames(1);
        } else {
            h.back();
            h.frames(1);
        }
        ASSERT_EQ(h.screenName(), "HelloWorld");
        EXPECT_EQ(h.takeUrls(), Strings{SHAPE_AD_UNIT_ID});
        // Built anew: the title drops in and the Play button pops in again. The frame that
        // swapped the screen in was its first.
        auto& main = h.screen();
        // With the swapping frame this makes 12 frames, or 0.2 s: the title is still on its way
        // and the Play button has not begun to grow. A main screen kept from before would show
        // both settled.
        h.frames(11);
        EXPECT_FLOAT_EQ(main.children()[1]->y(), 460.0f);
        EXPECT_EQ(main.children()[3]->scaleX(), 0.0f);
    }
}

TEST(ScreenFlow, BackKeyOnTheMainScreenEndsTheDriverRun) {
    const DriverRun run = runDriver("wait 0.5\nback\ndump\nwait 1\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u) << "nothing after the end runs";
    // The end event carries the time of the Back key, 0.5, so the final wait did not run.
    EXPECT_EQ(run.lines[0], (nlohmann::json{{"event", "end"}, {"t", 0.5}}));
}

TEST(ScreenFlow, BackKeyOnLevelSelectDoesNotEndTheRun) {
    const DriverRun run = runDriver("wait 1\ntap 730 195\nwait 0.6\nframe\ndump\nback\nframe\ndump\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0]["scene"], "LevelScreen");
    EXPECT_EQ(run.lines[1]["scene"], "HelloWorld");
    // Each dump lists only the sounds since the one before, so the Play button's click is not
    // repeated here.
    EXPECT_EQ(run.lines[1]["audio"], nlohmann::json::array({"stop-all"}));
}

TEST(ScreenFlow, StoredProgressShowsInTheNextRun) {
    const auto file = tempFile("shape-progress");
    {
        // The inner scope ends the store's life before the driver opens the same file.
        core::SettingsStore store(file);
        store.setInt("Level3", 1);
        // A value other than 1 has to survive in the settings and still leave its star dark.
        store.setInt("Level5", 2);
        ASSERT_TRUE(store.flush());
    }
    const std::string toLevelSelect = "wait 1\ntap 730 195\nwait 0.6\nframe\ndump\n";
    const DriverRun run = runDriver(toLevelSelect, file);
    ASSERT_EQ(run.lines.size(), 1u);
    const auto& dump = run.lines[0];
    EXPECT_EQ(dump["scene"], "LevelScreen");
    EXPECT_EQ(dump["settings"], (nlohmann::json{{"Level3", 1}, {"Level5", 2}}));
    Strings expected(17, "star_dark.png");
    expected[2] = "star_light.png";
    EXPECT_EQ(starImages(dump), expected);

    // Without the file the same run starts from nothing.
    EXPECT_EQ(starImages(runDriver(toLevelSelect).lines.at(0)), Strings(17, "star_dark.png"));
    std::filesystem::remove(file);
}

}  // namespace
