// Where an executable looks for its asset pack when neither --assets nor SHAPE_PUZZLE_ASSETS
// says: beside it in the build tree, else the installed data folder from its own folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/desktop/options.h"

namespace {

namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "shape-lookup-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~ScratchDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(AssetLookup, BuildTreeThenInstalledLayoutFromTheExecutablesFolder) {
    struct Case {
        const char* name;
        const char* exeDir;
        std::vector<const char*> folders;  // made under the scratch folder
        const char* expected;
        bool assetsFile = false;  // a file named assets beside the executable
    };
    const Case cases[] = {
        {"build tree", "build", {"build/assets"}, "build/assets"},
        {"installed under a prefix", "opt/x/bin", {"opt/x/bin", "opt/x/share/shape-puzzle"}, "opt/x/share/shape-puzzle"},
        {"Debian's games folder", "usr/games", {"usr/games", "usr/share/shape-puzzle"}, "usr/share/shape-puzzle"},
        // A build tree inside a prefix that also has the installed pack: the build tree's own first.
        {"build tree beside an installed pack", "opt/x/bin", {"opt/x/bin/assets", "opt/x/share/shape-puzzle"}, "opt/x/bin/assets"},
        // Nothing there: the installed place, so the warnings name where the pack belongs.
        {"nothing installed", "usr/bin", {"usr/bin"}, "usr/share/shape-puzzle"},
        // A file called assets is not a pack.
        {"assets is a file", "usr/bin", {"usr/bin", "usr/share/shape-puzzle"}, "usr/share/shape-puzzle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        for (const char* f : c.folders) fs::create_directories(dir.path / f);
        if (c.assetsFile) std::ofstream(dir.path / c.exeDir / "assets") << "x";
        EXPECT_EQ(host::assetsNear(dir.path / c.exeDir), dir.path / c.expected);
    }
}

TEST(AssetLookup, TheOptionAndTheEnvironmentComeFirst) {
    ::setenv("SHAPE_PUZZLE_ASSETS", "/from/environment", 1);
    host::Options options;
    EXPECT_EQ(host::assetFolder(options), fs::path("/from/environment"));
    options.assets = "/from/option";
    EXPECT_EQ(host::assetFolder(options), fs::path("/from/option"));
    ::setenv("SHAPE_PUZZLE_ASSETS", "", 1);
    options.assets.reset();
    // An empty variable counts as unset: the executable's own folder decides.
    EXPECT_EQ(host::assetFolder(options), host::assetsNear(fs::read_symlink("/proc/self/exe").parent_path()));
}

}  // namespace
