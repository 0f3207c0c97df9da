#pragma once
// Command-line options of the shape-puzzle executable.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    std::optional<std::string> script;  // "-" reads standard input
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> settings;
    std::optional<std::filesystem::path> assets;
    std::optional<std::filesystem::path> voice;  // own recordings, DIR/LANG/NAME.mp3|ogg|wav
    int width = 1024, height = 768;
    bool sizeGiven = false;
    bool render = false;
    bool mute = false;
    bool fullscreen = false;
    int level = 0;  // start straight in this level (1 … 17)
    // Seconds without input before the game rests, in place of the parents' 3 minutes (for
    // measuring a resting window without waiting for it).
    std::optional<int> restAfter;
    // Draw slow idle motions every frame too (for measuring what drawing them every second saves).
    bool everyFrame = false;
};

// Nullopt after printing what is wrong to stderr.
std::optional<Options> parseOptions(int argc, char** argv);
void printUsage();

// "shape-puzzle (Shape Puzzle) VERSION", the answer to --version.
const char* versionLine();

// --assets, else $SHAPE_PUZZLE_ASSETS, else assetsNear(the executable's folder).
std::filesystem::path assetFolder(const Options& options);

// Where own recordings are looked for, the first with a line winning: --voice, then
// voice/ beside the settings in the player's data folder.
std::vector<std::filesystem::path> ownVoiceFolders(const Options& options);

// The language LANGUAGE, LC_ALL, LC_MESSAGES and LANG ask for, in that order: an index in
// content::kLanguages, English when none is one the game speaks.
int languageFromEnvironment();

// The asset pack of an executable in `exeDir`: `exeDir/assets` when that folder exists (the build
// tree), else the installed data folder relative to `exeDir` (`../share/shape-puzzle` for a
// bin/ folder), so an installed copy works under any prefix or unpacked anywhere.
std::filesystem::path assetsNear(const std::filesystem::path& exeDir);

}  // namespace host
