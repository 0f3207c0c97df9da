#pragma once
// Command-line options of the shape-puzzle executable.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace host {

struct Options {
    std::optional<std::string> script;  // "-" reads standard input
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> settings;
    std::optional<std::filesystem::path> assets;
    int width = 1024, height = 768;
    bool sizeGiven = false;
    bool render = false;
    bool mute = false;
    bool fullscreen = false;
    int level = 0;  // start straight in this level (1 … 17)
};

// Nullopt after printing what is wrong to stderr.
std::optional<Options> parseOptions(int argc, char** argv);
void printUsage();

// --assets, else $SHAPE_PUZZLE_ASSETS, else the assets folder beside the executable.
std::filesystem::path assetFolder(const Options& options);

}  // namespace host
