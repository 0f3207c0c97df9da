// A new player's first visit, played by the real executable from the committed script, and
// a second run that finds the progress of the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/settings_store.h"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// The exit code stays -1 when the program could not be started or did not exit normally, so a
// check for 0 catches both. Each line of standard output becomes one entry in lines.
struct GameRun {
    int exitCode = -1;
    std::vector<json> lines;
};

// The fixed seed makes runs repeatable. Standard error is thrown away, so that only the JSON lines
// on standard output reach the parser.
GameRun runGame(const std::filesystem::path& script, const std::filesystem::path& settings) {
    const std::string command = std::string("'") + SHAPE_PUZZLE_EXE + "' --script '" + script.string() +
                                "' --seed 7 --settings '" + settings.string() + "' 2>/dev/null";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string out;
    char buf[4096];
    // Reads to the end of the output before closing the pipe; closing early could cut the game off
    // in the middle of a write.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code, so the code has to be unpacked, and it exists
    // only after a normal exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out);
    // A line that is not JSON makes parse throw, so stray output fails the test instead of being
    // skipped.
    for (std::string line; std::getline(lines, line);) run.lines.push_back(json::parse(line));
    return run;
}

// Keeps the dump's order. The is_string test must come before the match, because converting any
// other JSON value to a string throws.
std::vector<json> sprites(const json& dump, const std::function<bool(const std::string&)>& imageMatches) {
    std::vector<json> found;
    for (const auto& node : dump["nodes"])
        if (node["kind"] == "sprite" && node["image"].is_string() && imageMatches(node["image"])) found.push_back(node);
    return found;
}

// The stars come in dump order, which the checks below take as level order: entry 0 is level 1.
Strings starImages(const json& dump) {
    Strings stars;
    for (const auto& s : sprites(dump, [](const std::string& i) { return i.starts_with("star_"); }))
        stars.push_back(s["image"]);
    return stars;
}

struct Drag {
    float x1, y1, x2, y2;
};

// The drags of the script, in order.
std::vector<Drag> scriptDrags(const std::filesystem::path& script) {
    std::vector<Drag> drags;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command;
        Drag d{};
        // A line counts only if its first word is drag and four numbers follow; other commands and
        // blank lines fall through.
        if (words >> command && command == "drag" && words >> d.x1 >> d.y1 >> d.x2 >> d.y2) drags.push_back(d);
    }
    return drags;
}

int count(const json& list, const std::string& entry) { return int(std::count(list.begin(), list.end(), entry)); }

// The process id keeps test processes that run side by side apart. The file is removed, not
// created, so a first run finds no stored progress.
std::filesystem::path tempPath(const char* name) {
    auto p = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove(p);
    return p;
}

TEST(NewPlayerPath, LaunchPlayFinishLevelOneNextBackBack) {
    const auto settings = tempPath("shape-new-player");
    const GameRun run = runGame(NEW_PLAYER_SCRIPT, settings);
    ASSERT_EQ(run.exitCode, 0);
    // An ASSERT, since the checks below index d[0] to d[8].
    ASSERT_EQ(run.lines.size(), 9u);
    const auto& d = run.lines;

    EXPECT_EQ(d[0]["scene"], "HelloWorld");
    EXPECT_EQ(d[0]["urls"], json::array({SHAPE_AD_UNIT_ID}));

    EXPECT_EQ(d[1]["scene"], "LevelScreen");
    EXPECT_EQ(d[1]["urls"], json::array({"Admob_Intertitial"}));
    // The click that leads away comes after the others are stopped, so it is heard.
    EXPECT_EQ(d[1]["audio"], json::array({"play play_btn_click.mp3", "stop-all", "play nextPreviousBtnClick.mp3"}));
    EXPECT_EQ(starImages(d[1]), Strings(17, "star_dark.png"));

    EXPECT_EQ(d[2]["scene"], "Level1");
    EXPECT_EQ(d[2]["audio"], json::array({"play levelButtonClick.wav"}));

    // Every drag of the script starts on a waiting piece and ends on that piece's silhouette.
    ASSERT_EQ(d[3]["scene"], "Level1");
    const auto isPiece = [](const std::string& i) { return i.starts_with("sh") && !i.ends_with("_shadow.png"); };
    const auto pieces = sprites(d[3], isPiece);
    // Keyed by image name, so that a piece can find its silhouette by name. The positions come
    // from this dump, before any drag, and serve again after the pieces have snapped.
    std::map<std::string, json> silhouettes;
    for (const auto& s : sprites(d[3], [](const std::string& i) { return i.ends_with("_shadow.png"); }))
        silhouettes[s["image"]] = s;
    const auto drags = scriptDrags(NEW_PLAYER_SCRIPT);
    ASSERT_EQ(pieces.size(), 3u);
    ASSERT_EQ(drags.size(), pieces.size());
    for (const Drag& drag : drags) {
        SCOPED_TRACE("drag from " + std::to_string(drag.x1) + " " + std::to_string(drag.y1));
        // The coordinates are compared exactly, so the script must name a piece's position to the
        // digit; a point that is merely inside the piece fails.
        auto piece = std::find_if(pieces.begin(), pieces.end(),
                                  [&](const json& p) { return p["x"] == drag.x1 && p["y"] == drag.y1; });
        ASSERT_NE(piece, pieces.end());
        std::string shadow = (*piece)["image"];
        // Puts the suffix in front of the four characters of ".png", so "name.png" becomes
        // "name_shadow.png".
        shadow.insert(shadow.size() - 4, "_shadow");
        // Has to come before the lookups below, because operator[] on the map would add an empty
        // entry for a missing name.
        ASSERT_TRUE(silhouettes.count(shadow));
        EXPECT_EQ(silhouettes[shadow]["x"], drag.x2);
        EXPECT_EQ(silhouettes[shadow]["y"], drag.y2);
    }

    // All three snapped, and the level is stored.
    EXPECT_EQ(count(d[4]["audio"], "play rightShape.mp3"), 3);
    EXPECT_EQ(count(d[4]["audio"], "play wrongShape.mp3"), 0);
    // Compares the whole settings object, so any other key written on the way would fail too.
    EXPECT_EQ(d[4]["settings"], (json{{"Level1", 1}}));
    // A snapped piece must sit exactly on its silhouette, not just near it.
    for (const auto& piece : sprites(d[4], isPiece)) {
        std::string shadow = piece["image"];
        shadow.insert(shadow.size() - 4, "_shadow");
        EXPECT_EQ(piece["x"], silhouettes[shadow]["x"]) << shadow;
        EXPECT_EQ(piece["y"], silhouettes[shadow]["y"]) << shadow;
    }

    const auto next = sprites(d[5], [](const std::string& i) { return i == "btnNext.png"; });
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["tag"], 900);
    // Full opacity: by this dump the button has finished appearing.
    EXPECT_EQ(next[0]["opacity"], 255);
    EXPECT_EQ(count(d[5]["audio"], "play level_comp.mp3"), 1);

    EXPECT_EQ(d[6]["scene"], "Level2");

    EXPECT_EQ(d[7]["scene"], "LevelScreen");
    EXPECT_EQ(d[7]["audio"], json::array({"stop-all", "play nextPreviousBtnClick.mp3"}));
    // Only level 1 is lit. The same list is expected again from the second run.
    Strings stars(17, "star_dark.png");
    stars[0] = "star_light.png";
    EXPECT_EQ(starImages(d[7]), stars);

    EXPECT_EQ(d[8]["scene"], "HelloWorld");
    EXPECT_EQ(d[8]["audio"], json::array({"stop-all"}));
    EXPECT_EQ(d[8]["urls"], json::array({SHAPE_AD_UNIT_ID}));

    // The completion is on disk, and the next run starts from it.
    EXPECT_EQ(core::SettingsStore(settings).getInt("Level1"), 1);
    const auto second = tempPath("shape-second-run.script");
    // The stream is a temporary, so the file is written and closed before the game opens it. The
    // frame after the first back swaps in the main screen; the second back then ends the game
    // there, so the last dump never runs and the final line is the end event.
    std::ofstream(second) << "wait 1\ntap 730 195\nwait 0.6\nframe\ndump\nback\nframe\nback\ndump\n";
    const GameRun again = runGame(second, settings);
    EXPECT_EQ(again.exitCode, 0);
    ASSERT_EQ(again.lines.size(), 2u);
    EXPECT_EQ(again.lines[0]["scene"], "LevelScreen");
    EXPECT_EQ(starImages(again.lines[0]), stars);
    EXPECT_EQ(again.lines[1]["event"], "end");
    std::filesystem::remove(second);
    std::filesystem::remove(settings);
}

}  // namespace
