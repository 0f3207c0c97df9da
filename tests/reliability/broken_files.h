#pragma once
// Scratch asset folders and the four ways the broken-asset tests damage a file.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace reliability {

enum class Breakage { Missing, Empty, Truncated, Garbage };
std::string_view breakageName(Breakage b);

// A fresh, empty folder under the system's temporary folder, removed at process exit.
std::filesystem::path scratchDir(const std::string& name);
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);

struct CleanPack {
    std::filesystem::path dir;
    std::set<std::string> standIns;  // names the generated pack lacked
    std::set<std::string> sounds;    // effects the game played on a tour of it
};
// testing_support::assetRoot() copied into `dir` (nothing if there is no pack yet).
CleanPack copyPack(const std::filesystem::path& dir);
// Writes a small valid file for `name` (PNG, particle list or WAV by its extension) if the
// pack has none; MP3 names get WAV data, which the mixer reads by content.
void addStandIn(CleanPack& pack, const std::string& name);

// Breaks every file in `dir` whose name ends in ".<extension>"; returns their names.
std::set<std::string> breakAll(const std::filesystem::path& dir, const std::string& extension, Breakage how);

// Files broken so far in this process, for the closing figure.
int& brokenFilesTried();

}  // namespace reliability
