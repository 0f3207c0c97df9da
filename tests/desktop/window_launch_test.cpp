// shape-puzzle without --script hands the run to shape-puzzle-window beside it, with the same
// arguments; a script run never starts it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Process {
    int code = -1;
    std::string out, err;
};

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "shape-launch-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~ScratchDir() { fs::remove_all(path); }
    fs::path path;
};

// Runs `exe args` with no display at all, so a window program that starts says so and ends.
Process runWithoutDisplay(const fs::path& exe, const std::string& args, const std::string& stdinText = "") {
    ScratchDir dir;
    const auto in = dir.path / "in", out = dir.path / "out", err = dir.path / "err";
    std::ofstream(in) << stdinText;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + exe.string() + "' " + args +
                                " <'" + in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Process p;
    p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const fs::path& f) {
        std::ifstream s(f);
        return std::string(std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>());
    };
    p.out = slurp(out), p.err = slurp(err);
    return p;
}

TEST(WindowLaunch, WithoutAScriptTheWindowProgramRunsWithTheSameArguments) {
    struct Case {
        const char* name;
        const char* args;
    };
    const Case cases[] = {
        {"no arguments", ""},
        {"window options", "--mute --size 800x600 --level 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Process p = runWithoutDisplay(SHAPE_PUZZLE_EXE, c.args);
        EXPECT_EQ(p.code, 1);
        // The window program's own words: it was started and found no display.
        EXPECT_EQ(p.err, "shape-puzzle: no display to open a window on; run headless with --script FILE\n");
    }
}

TEST(WindowLaunch, BadOptionsAreRefusedBeforeAnyWindowProgram) {
    const Process p = runWithoutDisplay(SHAPE_PUZZLE_EXE, "--size 0x0");
    EXPECT_EQ(p.code, 2);
    EXPECT_EQ(p.err.find("no display"), std::string::npos) << p.err;
}

TEST(WindowLaunch, AMissingWindowProgramIsReportedAndScriptsStillRun) {
    ScratchDir dir;
    const fs::path lonely = dir.path / "shape-puzzle";
    fs::copy_file(SHAPE_PUZZLE_EXE, lonely);
    fs::permissions(lonely, fs::perms::owner_all);

    const Process window = runWithoutDisplay(lonely, "");
    EXPECT_EQ(window.code, 1);
    EXPECT_NE(window.err.find("cannot start the window program"), std::string::npos) << window.err;
    EXPECT_NE(window.err.find((dir.path / "shape-puzzle-window").string()), std::string::npos) << window.err;

    // The headless driver needs nothing but itself (and assets, which it replaces with placeholders).
    const Process script = runWithoutDisplay(lonely, "--script - --assets '" + dir.path.string() + "'", "frame\ndump\n");
    EXPECT_EQ(script.code, 0) << script.err;
    EXPECT_NE(script.out.find("\"scene\":\"HelloWorld\""), std::string::npos) << script.out;
}

}  // namespace
