// The headless driver and its JSON dump: the fixed contract later tools read. ScriptRun in-process
// through host::runScript, and as the real executable for exit codes and standard error.

#include "hosts/desktop/script_driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/settings_store.h"
#include "engine/core/texture.h"
#include "hosts/script/dump.h"
#include "hosts/script/script.h"

namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

struct ScriptRun {
    int code = -1;
    std::vector<std::string> lines;  // standard output, one per line
    std::vector<Json> json() const {
        std::vector<Json> out;
        for (const auto& l : lines) out.push_back(Json::parse(l));
        return out;
    }
};

ScriptRun runInProcess(const std::string& script, host::Options options = {}) {
    auto parsed = host::parseScript(script, {options.render});
    if (auto* e = std::get_if<host::ScriptError>(&parsed)) {
        ADD_FAILURE() << "script:" << e->line << ": " << e->message;
        return {};
    }
    std::ostringstream out;
    ScriptRun run;
    run.code = host::runScript(options, std::get<std::vector<host::ScriptCommand>>(parsed), out);
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

Strings keysOf(const Json& j) {
    Strings keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "shape-driver-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

TEST(ScriptDump, HasTheContractKeysInOrderAndPlainNumbers) {
    const ScriptRun run = runInProcess("dump\nwait 2.5\ndump\n");
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    const auto dumps = run.json();
    for (const Json& d : dumps) {
        EXPECT_EQ(keysOf(d), (Strings{"t", "scene", "nodes", "audio", "urls", "settings"}));
        EXPECT_EQ(d["scene"], "HelloWorld");
        ASSERT_TRUE(d["nodes"].is_array());
        bool sawSprite = false, sawParticles = false;
        for (const Json& n : d["nodes"]) {
            if (n["kind"] == "sprite") {
                sawSprite = true;
                EXPECT_EQ(keysOf(n), (Strings{"kind", "image", "tag", "x", "y", "scaleX", "scaleY", "rotation", "opacity",
                                              "z", "bbox"}));
                EXPECT_TRUE(n["image"].is_string() || n["image"].is_null());
                EXPECT_TRUE(n["tag"].is_number_integer() || n["tag"].is_null());
                EXPECT_TRUE(n["opacity"].is_number_integer());
                EXPECT_TRUE(n["z"].is_number_integer());
                ASSERT_EQ(n["bbox"].size(), 4u);
                for (const Json& v : n["bbox"]) EXPECT_TRUE(v.is_number());
            } else if (n["kind"] == "particles") {
                sawParticles = true;
                EXPECT_EQ(keysOf(n), (Strings{"kind", "file", "x", "y", "z", "active"}));
                EXPECT_TRUE(n["active"].is_boolean());
            } else {
                ADD_FAILURE() << "unexpected node kind " << n["kind"];
            }
        }
        EXPECT_TRUE(sawSprite);
        EXPECT_TRUE(sawParticles);
        EXPECT_TRUE(d["settings"].is_object());
    }
    // One line each, numbers as plain as they can be: 0 and 2.5, 512 not 512.0.
    EXPECT_EQ(run.lines[0].rfind("{\"t\":0,\"scene\":\"HelloWorld\",\"nodes\":[", 0), 0u) << run.lines[0];
    EXPECT_EQ(run.lines[1].rfind("{\"t\":2.5,\"scene\":\"HelloWorld\",", 0), 0u) << run.lines[1];
    for (const auto& line : run.lines) {
        EXPECT_FALSE(std::regex_search(line, std::regex("[0-9]\\.0[,\\]}]"))) << line;
    }
    const Json& background = dumps[0]["nodes"][0];
    EXPECT_EQ(background["image"], "bg_mainscreen.png");
    EXPECT_EQ(background["tag"], nullptr);
    EXPECT_EQ(background["x"], 512);
    EXPECT_EQ(background["y"], 384);
    EXPECT_EQ(background["z"], 0);
}

TEST(ScriptDump, NumbersAreTheShortestTextThatReadsBackTheSame) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {host::plainNumber(85.0f), "85"},
        {host::plainNumber(0.9f), "0.9"},  // not 0.8999999761581421
        {host::plainNumber(0.2f), "0.2"},
        {host::plainNumber(-12.75f), "-12.75"},
        {host::plainNumber(-0.0f), "0"},
        {host::plainNumber(48.301270f), "48.30127"},
        {host::plainNumber(2.5), "2.5"},
        {host::plainNumber(0.0), "0"},
        {host::plainNumber(1.0 / 60), "0.016666666666666666"},
        {host::plainNumber(9000001.0), "9000001"},
    };
    for (const auto& [json, text] : cases) EXPECT_EQ(json.dump(), text);
}

TEST(ScriptDump, AudioAndUrlsAreTheCallsSinceThePreviousDump) {
    const ScriptRun run = runInProcess("dump\ndump\nbackground\nforeground\ndump\n");
    const auto d = run.json();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["audio"], (Json{"music-volume 0.2", "effects-volume 1"}));
    ASSERT_EQ(d[0]["urls"].size(), 1u);
    EXPECT_TRUE(d[0]["urls"][0].is_string());
    EXPECT_EQ(d[1]["audio"], Json::array());
    EXPECT_EQ(d[1]["urls"], Json::array());
    EXPECT_EQ(d[2]["audio"], (Json{"pause-music", "pause-all", "resume-music", "resume-all"}));
}

TEST(ScriptDump, SettingsShowTheStoredIntegerKeys) {
    ScratchDir dir;
    const auto file = dir.path / "settings";
    {
        core::SettingsStore store(file);
        store.setInt("Level3", 1);
        store.setInt("Level12", 1);
        ASSERT_TRUE(store.flush());
    }
    host::Options options;
    options.settings = file;
    const ScriptRun run = runInProcess("dump\n", options);
    ASSERT_EQ(run.lines.size(), 1u);
    const Json settings = run.json()[0]["settings"];
    EXPECT_EQ(keysOf(settings), (Strings{"Level12", "Level3"}));
    EXPECT_EQ(settings["Level3"], 1);
    EXPECT_EQ(run.json()[0]["scene"], "HelloWorld");  // stored progress does not change the first screen
}

TEST(ScriptDriver, TimeCountsFramesAndTouchesTakeNone) {
    const ScriptRun run = runInProcess(
        "frame\ndump\n"
        "frame 59\ndump\n"
        "tap 5 5\ndown 5 5\nmove 6 6\nup 6 6\ncancel 6 6\ndump\n"
        "drag 10 10 20 20 6\ndump\n"
        "wait 0.25\ndump\n");
    const auto d = run.json();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0]["t"], 1.0 / 60);
    EXPECT_EQ(d[1]["t"], 1);
    EXPECT_EQ(d[2]["t"], 1);
    EXPECT_EQ(d[3]["t"], 66.0 / 60);  // one frame after each of the six moves
    EXPECT_EQ(d[4]["t"], 81.0 / 60);
}

TEST(ScriptDriver, InTheBackgroundFramesDoNotRunAndTimeStandsStill) {
    const ScriptRun run = runInProcess("wait 1\nbackground\nframe 60\nwait 2\ndump\nforeground\nframe 30\ndump\n");
    const auto d = run.json();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["t"], 1);
    EXPECT_EQ(d[1]["t"], 1.5);
}

TEST(ScriptDriver, ADumpRightAfterATapThatReplacesTheSceneStillShowsTheOldScene) {
    // Play leads to level select after 0.6 s; there a level button replaces the scene at once.
    const ScriptRun run = runInProcess("wait 1\ntap 730 195\nwait 1\ndump\ntap 200 565\ndump\nframe\ndump\n");
    const auto d = run.json();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["scene"], "LevelScreen");
    EXPECT_EQ(d[1]["scene"], "LevelScreen");
    EXPECT_EQ(d[1]["t"], d[0]["t"]);
    EXPECT_EQ(d[2]["scene"], "Level1");
}

TEST(ScriptDriver, TheGameEndingPrintsTheEndEventAndStops) {
    const ScriptRun run = runInProcess("wait 0.5\ndump\nback\ndump\nframe 10\n");
    EXPECT_EQ(run.code, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[1], "{\"event\":\"end\",\"t\":0.5}");
}

TEST(ScriptDriver, ARepeatedSurfaceLeavesTheGameAsItWas) {
    const ScriptRun run = runInProcess("wait 0.5\ndump\nsurface 640 480\ndump\n");
    const auto d = run.json();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1]["scene"], "HelloWorld");
    EXPECT_EQ(d[1]["t"], d[0]["t"]);
    EXPECT_EQ(d[1]["nodes"], d[0]["nodes"]);
    EXPECT_EQ(d[1]["audio"], Json::array());
    EXPECT_EQ(d[1]["urls"], Json::array());
}

// A surface of another size: the picture is drawn at that size, exactly as on a surface made
// at that size from the start.
TEST(ScriptDriver, ThePictureFollowsASurfaceOfAnotherSize) {
    ScratchDir dir;
    const auto turned = dir.path / "turned.png", fresh = dir.path / "fresh.png";
    host::Options options;
    options.render = true;
    options.level = 1;
    const ScriptRun a = runInProcess("wait 0.9\nsurface 512 640\nframe\nscreenshot " + turned.string() + "\n", options);
    options.width = 512, options.height = 640, options.sizeGiven = true;
    const ScriptRun b = runInProcess("wait 0.9\nframe\nscreenshot " + fresh.string() + "\n", options);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return core::decodePng(bytes);
    };
    const auto picture = read(turned), reference = read(fresh);
    ASSERT_TRUE(picture && reference);
    EXPECT_EQ(picture->width, 512);
    EXPECT_EQ(picture->height, 640);
    EXPECT_TRUE(picture->rgba == reference->rgba);
}

TEST(ScriptDriver, TouchesAreInDesignUnitsWhateverTheSurfaceSize) {
    for (auto [w, h] : {std::pair{1024, 768}, {1920, 1080}, {600, 900}}) {
        host::Options options;
        options.width = w, options.height = h, options.sizeGiven = true;
        const ScriptRun run = runInProcess("wait 1\ntap 730 195\nwait 1\ndump\n", options);
        ASSERT_EQ(run.lines.size(), 1u);
        EXPECT_EQ(run.json()[0]["scene"], "LevelScreen") << w << "x" << h;
        EXPECT_EQ(run.json()[0]["nodes"][0]["x"], 512) << "positions stay in design units";
    }
}

TEST(ScriptDriver, RunsAreRepeatable) {
    const std::string script = "wait 1.3\ndump\ntap 730 195\nwait 0.7\ndump\n";
    host::Options options;
    options.seed = 7;
    EXPECT_EQ(runInProcess(script, options).lines, runInProcess(script, options).lines);
}

// ---- the executable ----

struct Process {
    int code = -1;
    std::string out, err;
};

Process runExecutable(const std::string& args, const std::string& stdinText = "") {
    ScratchDir dir;
    const auto in = dir.path / "in", out = dir.path / "out", err = dir.path / "err";
    std::ofstream(in) << stdinText;
    const std::string command = std::string("'") + SHAPE_PUZZLE_EXE + "' " + args + " <'" + in.string() + "' >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Process p;
    p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::filesystem::path& f) {
        std::ifstream s(f);
        return std::string(std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>());
    };
    p.out = slurp(out), p.err = slurp(err);
    return p;
}

TEST(Executable, ABadLineStopsTheRunBeforeAnythingRuns) {
    const Process p = runExecutable("--script -", "dump\nframe 3\n\nfrmae 2\ndump\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_EQ(p.out, "");  // not even the first dump
    EXPECT_EQ(p.err.rfind("script:4: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find("frmae"), std::string::npos);
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1);
}

TEST(Executable, EndsWithTheEndEventAndExitZero) {
    const Process p = runExecutable("--script -", "dump\nwait 0.25\nback\ndump\n");
    EXPECT_EQ(p.code, 0);
    const auto nl = p.out.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(p.out.substr(nl + 1), "{\"event\":\"end\",\"t\":0.25}\n");
    const Json first = Json::parse(p.out.substr(0, nl));
    EXPECT_EQ(first["scene"], "HelloWorld");
    EXPECT_EQ(first["audio"], (Json{"music-volume 0.2", "effects-volume 1"}));
}

TEST(Executable, ReadsAScriptFileAndRefusesAnUnreadableOne) {
    ScratchDir dir;
    const auto script = dir.path / "s.txt";
    std::ofstream(script) << "frame 6\ndump\n";
    const Process ok = runExecutable("--script '" + script.string() + "'");
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(Json::parse(ok.out)["t"], 0.1);

    for (const std::string& bad : {(dir.path / "missing.txt").string(), dir.path.string()}) {
        const Process p = runExecutable("--script '" + bad + "'");
        EXPECT_EQ(p.code, 2) << bad;
        EXPECT_EQ(p.out, "");
        EXPECT_NE(p.err.find("script"), std::string::npos) << p.err;
    }
}

TEST(Executable, BadOptionsExitTwo) {
    for (const char* args : {"--script", "--script - --size 0x5", "--script - --seed x", "--nonsense"}) {
        const Process p = runExecutable(args, "dump\n");
        EXPECT_EQ(p.code, 2) << args;
        EXPECT_EQ(p.out, "") << args;
    }
}

}  // namespace
