// Every kind of asset file missing, empty, cut short or replaced by garbage: the game still
// runs every screen, shows placeholders, writes one warning per broken file it uses, and
// finishes a level with its balloons.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "broken_files.h"
#include "tour.h"
#include "content/level_table.h"

namespace {

using namespace reliability;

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
