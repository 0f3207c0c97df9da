// Every kind of asset file missing, empty, cut short or replaced by garbage: the game still
// runs every screen, shows placeholders, writes one warning per broken file it uses, and
// finishes a level with its balloons.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/screens.h"
#include "broken_files.h"
#include "engine/core/log.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "tests/levels/level_play.h"

namespace {

using namespace reliability;
using level_play::GameHarness;

// What one tour of the game used and saw.
struct TourLog {
    std::set<std::string> images, particleFiles, sounds;
    std::vector<std::string> screens;
    std::map<std::string, bool> placeholderShown;  // image name -> its sprite showed the placeholder
    std::map<std::string, bool> particlesEmitted;  // particle file -> some system of it emitted
    bool balloonsRose = false;
    int completionKey = 0;
};

void observe(const core::Node& node, TourLog& log) {
    if (auto* sprite = dynamic_cast<const core::Sprite*>(&node); sprite && !sprite->imageName().empty()) {
        log.images.insert(sprite->imageName());
        log.placeholderShown[sprite->imageName()] |= sprite->texture() && sprite->texture()->placeholder();
    }
    if (auto* system = dynamic_cast<const core::ParticleSystem*>(&node)) {
        log.particleFiles.insert(system->fileName());
        log.particlesEmitted[system->fileName()] |= !system->particles().empty();
        if (system->texture()) log.images.insert(system->texture()->name());
    }
    for (const auto& child : node.children()) observe(*child, log);
}

void runFrames(GameHarness& h, int n, TourLog& log) {
    for (int i = 0; i < n; ++i) {
        h.frames(1);
        observe(h.screen(), log);
    }
}

// Main screen, level select, every level, then level 1 played to its end with balloons.
TourLog tour(const std::filesystem::path& assets) {
    testing_support::HarnessOptions options;
    options.assets = assets;
    options.seed = 3;
    GameHarness h(options);
    TourLog log;
    runFrames(h, 120, log);
    log.screens.push_back(h.screenName());

    h.engine().replaceScene(game::levelSelectScene());
    runFrames(h, 60, log);
    log.screens.push_back(h.screenName());

    for (int n = 1; n <= content::kLevelCount; ++n) {
        h.startLevel(n);
        runFrames(h, 60, log);
        log.screens.push_back(h.screenName());
    }

    h.startLevel(1);
    runFrames(h, 60, log);
    level_play::placeAll(h);
    for (int i = 0; i < 8 * 60 && !log.balloonsRose; ++i) {
        runFrames(h, 1, log);
        log.balloonsRose = !level_play::balloons(h).empty();
    }
    runFrames(h, 120, log);
    log.completionKey = h.engine().settings().getInt(content::level(1).completionKey());
    for (const auto& call : h.takeAudio())
        if (call.starts_with("play ")) log.sounds.insert(call.substr(5));
    return log;
}

std::vector<std::string> expectedScreens() {
    std::vector<std::string> s{"HelloWorld", "LevelScreen"};
    for (int n = 1; n <= content::kLevelCount; ++n) s.push_back("Level" + std::to_string(n));
    return s;
}

// The names the warnings of `stderrText` are about, one entry per warning line.
std::multiset<std::string> warnedNames(const std::string& stderrText) {
    static const std::regex line(R"re(shape-puzzle: warning: [a-z ]+ "([^"]*)")re");
    std::multiset<std::string> names;
    for (auto it = std::sregex_iterator(stderrText.begin(), stderrText.end(), line); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

struct TourRun {
    TourLog log;
    std::multiset<std::string> warned;
    int warnings = 0;
};

TourRun tourCapturingWarnings(const std::filesystem::path& assets) {
    const int before = core::warningCount();
    testing::internal::CaptureStderr();
    TourRun run;
    run.log = tour(assets);
    run.warned = warnedNames(testing::internal::GetCapturedStderr());
    run.warnings = core::warningCount() - before;
    return run;
}

// The generated pack, completed with stand-ins for whatever the game asks for and the pack
// lacks, so the test stands even while the generator is incomplete. Made once per process.
const CleanPack& cleanPack() {
    static const CleanPack pack = [] {
        CleanPack p = copyPack(scratchDir("clean"));
        testing::internal::CaptureStderr();  // the stand-ins' own "missing" warnings
        const TourLog first = tour(p.dir);
        testing::internal::GetCapturedStderr();
        for (const auto& name : first.images) addStandIn(p, name);
        for (const auto& name : first.particleFiles) addStandIn(p, name);
        for (const auto& name : first.sounds) addStandIn(p, name);
        return p;
    }();
    return pack;
}

TEST(BrokenAssets, TheCleanPackRunsEveryScreenWithoutAWarning) {
    const TourRun run = tourCapturingWarnings(cleanPack().dir);
    EXPECT_EQ(run.warnings, 0) << "first: " << (run.warned.empty() ? "" : *run.warned.begin());
    EXPECT_EQ(run.log.screens, expectedScreens());
    EXPECT_TRUE(run.log.balloonsRose);
    EXPECT_EQ(run.log.completionKey, 1);
    EXPECT_FALSE(run.log.images.empty());
    EXPECT_FALSE(run.log.particleFiles.empty());
    EXPECT_FALSE(run.log.sounds.empty());
    for (const auto& [name, shown] : run.log.placeholderShown) EXPECT_FALSE(shown) << name;
}

class BrokenKind : public ::testing::TestWithParam<std::tuple<std::string, Breakage>> {};

TEST_P(BrokenKind, EveryScreenRunsWithPlaceholdersAndOneWarningPerFile) {
    const auto& [extension, breakage] = GetParam();
    const CleanPack& clean = cleanPack();
    const auto dir = scratchDir(extension + "-" + std::string(breakageName(breakage)));
    copyTree(clean.dir, dir);
    const std::set<std::string> broken = breakAll(dir, extension, breakage);
    ASSERT_FALSE(broken.empty()) << "the pack has no " << extension << " file";
    brokenFilesTried() += int(broken.size());

    const TourRun run = tourCapturingWarnings(dir);
    EXPECT_EQ(run.log.screens, expectedScreens());
    EXPECT_TRUE(run.log.balloonsRose) << "the finished level released no balloons";
    EXPECT_EQ(run.log.completionKey, 1);

    // The files of this kind the game used: from the tour itself, or from the clean tour for
    // sounds, which the recording sound engine never opens.
    std::set<std::string> used;
    const auto& names = extension == "png" ? run.log.images : extension == "plist" ? run.log.particleFiles : run.log.sounds;
    for (const auto& n : names)
        if (broken.count(n)) used.insert(n);
    ASSERT_FALSE(used.empty()) << "the tour used no " << extension << " file";

    const bool opensFiles = extension == "png" || extension == "plist";
    std::multiset<std::string> expected;
    if (opensFiles) expected.insert(used.begin(), used.end());
    EXPECT_EQ(run.warned, expected) << "one warning per broken file used, and no other";
    EXPECT_EQ(run.warnings, int(expected.size()));

    auto flag = [](const std::map<std::string, bool>& m, const std::string& n) { return m.count(n) && m.at(n); };
    if (extension == "png") {
        for (const auto& n : used) EXPECT_TRUE(flag(run.log.placeholderShown, n)) << n << " shows no placeholder";
    } else if (extension == "plist") {
        for (const auto& n : used) EXPECT_FALSE(flag(run.log.particlesEmitted, n)) << n << " emitted from a broken file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, BrokenKind,
    ::testing::Combine(::testing::Values("png", "plist", "mp3", "wav"),
                       ::testing::Values(Breakage::Missing, Breakage::Empty, Breakage::Truncated, Breakage::Garbage)),
    [](const auto& info) {
        return std::get<0>(info.param) + "_" + std::string(breakageName(std::get<1>(info.param)));
    });

// The figure for the record: how many damaged files the run went through.
class Tally : public ::testing::Environment {
    void TearDown() override { std::printf("%d broken files tried\n", brokenFilesTried()); }
};
const auto* const kTally = ::testing::AddGlobalTestEnvironment(new Tally);

}  // namespace
