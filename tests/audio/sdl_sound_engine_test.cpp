// The SDL2_mixer sound engine on SDL's "disk" audio driver, which writes the mixed output to a
// file as raw samples (the engine opens 16-bit stereo), so a test can hear what was played.
//
// The mixer runs on SDL's audio thread at the pace of a real device; the tests wait for the
// samples they need, giving up after a generous deadline so a broken mixer fails instead of
// hanging.

#include "engine/audio/sdl_sound_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/core/core_fixture.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kFrameBytes = 4;                // 16-bit stereo
constexpr size_t kBufferBytes = 1024 * kFrameBytes;  // the engine asks for 1024-frame buffers

// A 16-bit stereo WAV of a 440 Hz tone.
std::string toneWav(double seconds, double amplitude = 0.5) {
    const auto frames = uint32_t(seconds * kRate);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        const auto s = int16_t(std::lround(amplitude * 32767 * std::sin(2 * 3.14159265358979 * 440 * i / kRate)));
        for (int channel = 0; channel < 2; ++channel) data.append(reinterpret_cast<const char*>(&s), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(2) + u32(kRate) +
           u32(kRate * 4) + u16(4) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

class SdlSoundEngineTest : public ::testing::Test {
protected:
    SdlSoundEngineTest() {
        assets.write("tone.wav", toneWav(3.0));
        assets.write("broken.mp3", "ID3 this is no sound at all");
        output = assets / "mixed.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }

    std::unique_ptr<audio::SdlSoundEngine> open() {
        auto engine = audio::SdlSoundEngine::open(assets.path());
        EXPECT_NE(engine, nullptr) << "the disk audio driver did not open";
        return engine;
    }

    size_t written() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(output, ec);
        return ec ? 0 : size_t(size);
    }
    // Waits until `bytes` of output exist. False if the mixer never got there.
    bool waitForBytes(size_t bytes) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (written() < bytes)
            if (std::chrono::steady_clock::now() > deadline) return false;
            else std::this_thread::yield();
        return true;
    }
    // Loudest sample in [from, to) bytes of the output.
    int loudest(size_t from, size_t to) const {
        std::ifstream in(output, std::ios::binary);
        in.seekg(std::streamoff(from));
        std::vector<int16_t> samples((to - from) / 2);
        in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    // Waits until the output from `from` on holds a sample louder than `threshold`; returns
    // the byte count at that moment, or 0.
    size_t waitForSound(size_t from, int threshold = 1000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const size_t now = written();
            if (now > from && loudest(from, now) > threshold) return now;
            std::this_thread::yield();
        }
        return 0;
    }
    // Whether the output stays silent for `buffers` buffers, starting four buffers after
    // `from`: what was mixed before a call may still be on its way to the file (a buffer being
    // mixed, one being written, and the file's own write buffer).
    bool staysSilent(size_t from, int buffers = 12) const {
        const size_t start = from + 4 * kBufferBytes;
        if (!waitForBytes(start + size_t(buffers) * kBufferBytes)) return false;
        return loudest(start, start + size_t(buffers) * kBufferBytes) == 0;
    }

    core_test::ScratchDir assets;
    std::filesystem::path output;
};

TEST_F(SdlSoundEngineTest, AnEffectIsHeardUntilStopAllSilencesIt) {
    auto engine = open();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(waitForBytes(4 * kBufferBytes));
    EXPECT_EQ(loudest(0, written()), 0) << "silence before anything plays";

    engine->playEffect("tone.wav");
    const size_t heard = waitForSound(written());
    ASSERT_GT(heard, 0u) << "the tone never reached the output";
    ASSERT_EQ(engine->playingEffects(), 1) << "the tone is longer than this test; it must still play";

    engine->stopAllEffects();
    EXPECT_EQ(engine->playingEffects(), 0);
    EXPECT_TRUE(staysSilent(written()));
}

TEST_F(SdlSoundEngineTest, EffectsOverlapAndTheOldestMakesWayWhenEveryChannelIsBusy) {
    auto engine = open();
    ASSERT_TRUE(engine);
    engine->playEffect("tone.wav");
    engine->playEffect("tone.wav");
    EXPECT_EQ(engine->playingEffects(), 2);
    for (int i = 0; i < audio::kEffectChannels + 4; ++i) engine->playEffect("tone.wav");
    EXPECT_EQ(engine->playingEffects(), audio::kEffectChannels);
}

TEST_F(SdlSoundEngineTest, PauseAllHoldsTheEffectsAndResumeAllBringsThemBack) {
    auto engine = open();
    ASSERT_TRUE(engine);
    engine->playEffect("tone.wav");
    ASSERT_GT(waitForSound(written()), 0u);

    engine->pauseAllEffects();
    EXPECT_TRUE(staysSilent(written()));
    EXPECT_EQ(engine->playingEffects(), 1) << "a paused effect is not a stopped one";

    engine->resumeAllEffects();
    EXPECT_GT(waitForSound(written()), 0u) << "the tone did not come back";
}

TEST_F(SdlSoundEngineTest, TheEffectsVolumeReachesPlayingAndLaterEffects) {
    auto engine = open();
    ASSERT_TRUE(engine);
    engine->playEffect("tone.wav");
    ASSERT_GT(waitForSound(written()), 0u);
    engine->setEffectsVolume(0);
    EXPECT_TRUE(staysSilent(written())) << "the playing effect went quiet";
    engine->stopAllEffects();
    engine->playEffect("tone.wav");
    EXPECT_TRUE(staysSilent(written())) << "a new effect plays at the volume set";
    engine->setEffectsVolume(1);
    EXPECT_GT(waitForSound(written()), 0u);
}

TEST_F(SdlSoundEngineTest, MusicCallsWithoutMusicAreHarmless) {
    auto engine = open();
    ASSERT_TRUE(engine);
    const int warnings = core::warningCount();
    engine->setMusicVolume(0.2f);
    engine->pauseMusic();
    engine->resumeMusic();
    engine->setMusicVolume(-1);
    engine->setMusicVolume(2);
    EXPECT_EQ(core::warningCount(), warnings);
    EXPECT_TRUE(staysSilent(written(), 4));
}

TEST_F(SdlSoundEngineTest, AFileThatCannotPlayIsOneWarningAndSilence) {
    const char* const names[] = {"absent.wav", "broken.mp3", "../tone.wav", "sub/tone.wav", ""};
    auto engine = open();
    ASSERT_TRUE(engine);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const int warnings = core::warningCount();
        engine->playEffect(name);
        engine->playEffect(name);
        EXPECT_EQ(core::warningCount(), warnings + 1);
        EXPECT_EQ(engine->playingEffects(), 0);
    }
    // And the engine still plays what it can.
    engine->playEffect("tone.wav");
    EXPECT_GT(waitForSound(written()), 0u);
}

// Speech: its own lane beside the effects, a new line cutting the old, stop-all and pause
// taking it along, and full volume whatever the effects' volume.
TEST_F(SdlSoundEngineTest, ANewLineCutsTheOneSpeakingAndStopAllSilencesSpeech) {
    std::filesystem::create_directories(assets / "voice/en");
    assets.write("voice/en/long.mp3", toneWav(3.0));  // a WAV under any name decodes
    assets.write("voice/en/other.mp3", toneWav(3.0));
    auto engine = open();
    ASSERT_TRUE(engine);
    engine->setEffectsVolume(0);
    engine->speak("voice/en/long.mp3");
    ASSERT_GT(waitForSound(written()), 0u) << "speech is heard with the effects turned off";
    EXPECT_EQ(engine->speakingLine(), "voice/en/long.mp3");
    for (int i = 0; i < audio::kEffectChannels + 2; ++i) engine->playEffect("tone.wav");
    EXPECT_EQ(engine->speakingLine(), "voice/en/long.mp3") << "effects never take speech's lane";

    engine->speak("voice/en/other.mp3");
    EXPECT_EQ(engine->speakingLine(), "voice/en/other.mp3");
    EXPECT_EQ(engine->playingEffects(), audio::kEffectChannels + 1) << "one line speaks, the other was cut";

    engine->pauseAllEffects();
    EXPECT_TRUE(staysSilent(written()));
    EXPECT_EQ(engine->speakingLine(), "voice/en/other.mp3") << "paused, not stopped";
    engine->resumeAllEffects();
    engine->stopAllEffects();
    EXPECT_EQ(engine->speakingLine(), "");
    EXPECT_TRUE(staysSilent(written()));
}

TEST_F(SdlSoundEngineTest, AnOwnRecordingReplacesItsLineAndABrokenOneFallsBackWithOneWarning) {
    std::filesystem::create_directories(assets / "voice/de");
    for (const char* line : {"red_circle", "praise1", "praise2", "finished"})
        assets.write(std::string("voice/de/") + line + ".mp3", toneWav(0.5));
    core_test::ScratchDir first, second;
    std::filesystem::create_directories(first / "de");
    std::filesystem::create_directories(second / "de");
    first.write("de/red_circle.ogg", toneWav(1.0));       // any of the three endings
    second.write("de/red_circle.wav", toneWav(1.0));      // the first folder wins
    first.write("de/praise1.wav", "RIFF not a sound");    // broken: the second folder's, then
    second.write("de/praise1.mp3", toneWav(1.0));
    first.write("de/praise2.wav", "RIFF not a sound");    // broken, nothing else: the pack's
    auto engine = open();
    ASSERT_TRUE(engine);
    engine->setOwnVoiceFolders({first.path(), second.path()});
    struct Case {
        const char* line;
        std::filesystem::path source;
        int warnings;
    };
    const Case cases[] = {
        {"voice/de/red_circle.mp3", first / "de/red_circle.ogg", 0},
        {"voice/de/praise1.mp3", second / "de/praise1.mp3", 1},
        {"voice/de/praise2.mp3", assets / "voice/de/praise2.mp3", 1},
        {"voice/de/finished.mp3", assets / "voice/de/finished.mp3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int warnings = core::warningCount();
        engine->speak(c.line);
        engine->speak(c.line);  // said again: no second warning
        EXPECT_EQ(engine->voiceSource(c.line), c.source);
        EXPECT_EQ(engine->speakingLine(), c.line);
        EXPECT_EQ(core::warningCount(), warnings + c.warnings);
    }
    // Only spoken lines go through the voice folders, and no path leaves them.
    const int warnings = core::warningCount();
    engine->speak("voice/../tone.wav");
    engine->speak("tone.wav");
    EXPECT_EQ(engine->speakingLine(), "");
    EXPECT_EQ(core::warningCount(), warnings + 2);
}

TEST_F(SdlSoundEngineTest, WithoutADeviceOrWhenMutedTheGameGetsASilentEngine) {
    struct Case {
        const char* name;
        const char* driver;
        bool mute;
        int warnings;
    };
    const Case cases[] = {
        {"no such audio driver", "no-such-driver", false, 1},
        {"muted: the device is never opened", "disk", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        const int warnings = core::warningCount();
        auto engine = audio::makeSoundEngine(assets.path(), c.mute);
        ASSERT_NE(engine, nullptr);
        EXPECT_NE(dynamic_cast<audio::SilentSoundEngine*>(engine.get()), nullptr);
        engine->setMusicVolume(0.2f);
        engine->setEffectsVolume(1);
        engine->playEffect("tone.wav");
        engine->pauseAllEffects();
        engine->resumeAllEffects();
        engine->stopAllEffects();
        EXPECT_EQ(core::warningCount(), warnings + c.warnings);
        EXPECT_FALSE(std::filesystem::exists(output)) << "nothing was opened";
    }
}

}  // namespace
