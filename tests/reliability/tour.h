#pragma once
// A tour of the whole game on a given asset folder: main screen, level select, every level,
// then level 1 played to its end with balloons; with what it used and saw on the way.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "broken_files.h"

namespace reliability {

// What one tour of the game used and saw.
struct TourLog {
    std::set<std::string> images, particleFiles, sounds;
    std::vector<std::string> screens;
    std::map<std::string, bool> placeholderShown;  // image name -> its sprite showed the placeholder
    std::map<std::string, bool> particlesEmitted;  // particle file -> some system of it emitted
    bool balloonsRose = false;
    int completionKey = 0;
};

TourLog tour(const std::filesystem::path& assets);
// The running screens the tour passes, in order.
std::vector<std::string> expectedScreens();

struct TourRun {
    TourLog log;
    std::multiset<std::string> warned;
    int warnings = 0;
};

// The tour, with the warnings it wrote (each line's quoted file name) taken off stderr.
TourRun tourCapturingWarnings(const std::filesystem::path& assets);
// The names the warnings of `stderrText` are about, one entry per warning line.
std::multiset<std::string> warnedNames(const std::string& stderrText);

// The generated pack, completed with stand-ins for whatever the game asks for and the pack
// lacks, so the tests stand even while the generator is incomplete. Made once per process.
const CleanPack& cleanPack();

}  // namespace reliability
