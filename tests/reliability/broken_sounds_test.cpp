// The mixer-backed sound engine over broken sound files: every broken effect the game plays
// warns once, however often it is played, and stays silent; sound files that are fine play
// without a word. SDL's dummy audio driver: no device needed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "broken_files.h"
#include "engine/audio/sdl_sound_engine.h"
#include "engine/core/log.h"
#include "tour.h"

namespace {

using namespace reliability;

// What the game plays on its tour, and every other sound file in the pack.
std::set<std::string> soundNames(const CleanPack& clean) {
    std::set<std::string> names = clean.sounds;
    for (const auto& entry : std::filesystem::directory_iterator(clean.dir)) {
        const auto ext = entry.path().extension();
        if (ext == ".mp3" || ext == ".wav") names.insert(entry.path().filename().string());
    }
    return names;
}

class BrokenSound : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenSound, WarnsOncePerFileAndGoesOn) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const Breakage breakage = GetParam();
    const CleanPack& clean = cleanPack();
    ASSERT_FALSE(clean.sounds.empty());
    const auto dir = scratchDir("sound-" + std::string(breakageName(breakage)));
    copyTree(clean.dir, dir);
    std::set<std::string> broken = breakAll(dir, "mp3", breakage);
    broken.merge(breakAll(dir, "wav", breakage));
    brokenFilesTried() += int(broken.size());

    const int before = core::warningCount();
    testing::internal::CaptureStderr();
    {
        auto engine = audio::SdlSoundEngine::open(dir);
        ASSERT_TRUE(engine) << "the dummy driver did not open";
        for (int round = 0; round < 3; ++round)
            for (const auto& name : soundNames(clean)) engine->playEffect(name);
        engine->stopAllEffects();
    }
    const auto warned = warnedNames(testing::internal::GetCapturedStderr());

    std::multiset<std::string> expected;
    for (const auto& name : soundNames(clean))
        if (broken.count(name)) expected.insert(name);
    ASSERT_FALSE(expected.empty()) << "the game plays none of the broken files";
    EXPECT_EQ(core::warningCount() - before, int(warned.size()));
    if (breakage != Breakage::Truncated) {
        EXPECT_EQ(warned, expected);
        return;
    }
    // The mixer plays what is left of a cut-short file when it can (MP3 frames, WAV data by
    // default), so only "never twice, never about a good file" holds for every file.
    for (const auto& name : warned) {
        EXPECT_EQ(warned.count(name), 1u) << name;
        EXPECT_EQ(expected.count(name), 1u) << name;
    }
    for (const auto& name : expected)
        if (!warned.count(name)) std::printf("cut-short %s plays what is left, without a warning\n", name.c_str());
}

TEST(CleanSounds, PlayWithoutAWarning) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const CleanPack& clean = cleanPack();
    const int before = core::warningCount();
    auto engine = audio::SdlSoundEngine::open(clean.dir);
    ASSERT_TRUE(engine);
    for (const auto& name : soundNames(clean)) engine->playEffect(name);
    EXPECT_EQ(core::warningCount(), before);
    EXPECT_GT(engine->playingEffects(), 0);
}

// A sound file past the cap is not read at all; one of valid frame headers over random
// payload, which makes the decoder complain about every frame, gives one warning line in all.
TEST(HostileSounds, OneWarningLineEachAndNoHugeRead) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto dir = scratchDir("sound-hostile");
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "huge.mp3", std::ios::binary) << "ID3";
        std::filesystem::resize_file(dir / "huge.mp3", 60u << 20);  // a hole: no disk taken
        std::ofstream noisy(dir / "noisy.mp3", std::ios::binary);
        uint32_t rng = 12345;
        for (int frame = 0; frame < 400; ++frame) {
            // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame.
            noisy << '\xFF' << '\xFB' << '\x90' << '\x64';
            for (int i = 4; i < 417; ++i) {
                rng = rng * 1664525u + 1013904223u;
                noisy << char(rng >> 24);
            }
        }
    }
    auto engine = audio::SdlSoundEngine::open(dir);
    ASSERT_TRUE(engine);
    for (const char* name : {"huge.mp3", "noisy.mp3"}) {
        SCOPED_TRACE(name);
        const int before = core::warningCount();
        testing::internal::CaptureStderr();
        for (int round = 0; round < 3; ++round) engine->playEffect(name);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said.substr(0, 2000);
        EXPECT_EQ(core::warningCount(), before + 1);
        EXPECT_NE(said.find(name), std::string::npos) << said;
        if (std::string(name) == "huge.mp3") {
            EXPECT_NE(said.find("too large"), std::string::npos) << said;
        }
    }
    engine->stopAllEffects();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(AllBreakages, BrokenSound,
                         ::testing::Values(Breakage::Missing, Breakage::Empty, Breakage::Truncated, Breakage::Garbage),
                         [](const auto& info) { return std::string(breakageName(info.param)); });

}  // namespace
