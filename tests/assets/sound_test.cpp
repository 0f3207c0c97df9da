// The sound effects through the decoder the sound engine uses: short, loud enough, never
// starting or stopping with a click, and the wrong-drop sound low and soft.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "asset_support.h"
#include "content/voice_lines.h"

namespace {

using namespace asset_test;

// The device is opened at this rate and chunks are converted to it on loading, so a sample count
// divided by kRate is a length in seconds whatever the file's own rate.
constexpr int kRate = 44100;

// Opens the audio device once before the first test and closes it after the last; decode() depends
// on it being open.
class Mixer : public ::testing::Environment {
public:
    void SetUp() override {
        // Has to come before SDL_Init, which picks the driver. The dummy driver lets the tests run
        // on a machine with no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        // One channel of signed 16-bit samples: decode() reads the chunk buffer as a plain int16_t
        // array and relies on exactly this format.
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it must not be deleted here.
const auto* const kMixer = ::testing::AddGlobalTestEnvironment(new Mixer);

// Samples in -1 … 1, decoded as the game would decode them.
std::vector<float> decode(const std::string& name) {
    const std::string path = (assetDir() / name).string();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty vector tells the caller there is nothing to measure.
        ADD_FAILURE() << name << ": " << Mix_GetError();
        return {};
    }
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    // alen counts bytes, two to a sample: 88,200 bytes are 44,100 samples, or one second.
    std::vector<float> samples(chunk->alen / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = pcm[i] / 32768.0f;
    // The samples have been copied out by now; pcm points into the chunk and is invalid after this
    // call.
    Mix_FreeChunk(chunk);
    return samples;
}

struct SoundCase {
    const char* file;
    double longest;  // seconds
};

class SoundFile : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, IsShortNormalisedAndFreeOfClicks) {
    const std::vector<float> s = decode(GetParam().file);
    // Fatal because the loops below index from both ends: past this line there are more than 2,205
    // samples, ample for the 44 read at the start and the 88 at the end.
    ASSERT_GT(s.size(), size_t(kRate / 20)) << "shorter than 50 ms";
    EXPECT_LE(double(s.size()) / kRate, GetParam().longest);

    float peak = 0, jump = 0;
    double energy = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        peak = std::max(peak, std::abs(s[i]));
        energy += double(s[i]) * s[i];
        // The largest step between neighbouring samples; the first sample has no predecessor and
        // is skipped.
        if (i) jump = std::max(jump, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_GE(peak, 0.6f) << "normalised to a healthy level";
    EXPECT_LT(peak, 0.99f) << "with headroom, never clipped";
    EXPECT_GT(std::sqrt(energy / s.size()), 0.02) << "more than a blip";
    EXPECT_LT(jump, 0.5f) << "a step that big is a click";
    // Fades at both ends: a sound that opens or ends at full swing clicks.
    float opening = 0, ending = 0;
    for (size_t i = 0; i < size_t(kRate / 1000); ++i) opening = std::max(opening, std::abs(s[i]));
    for (size_t i = 0; i < size_t(kRate / 500); ++i) ending = std::max(ending, std::abs(s[s.size() - 1 - i]));
    EXPECT_LT(opening, 0.15f) << "loud within its first millisecond";
    EXPECT_LT(ending, 0.05f) << "still sounding in its last two milliseconds";
}

INSTANTIATE_TEST_SUITE_P(AssetSounds, SoundFile,
                         ::testing::Values(SoundCase{"play_btn_click.mp3", 1.5}, SoundCase{"nextPreviousBtnClick.mp3", 1.5},
                                           SoundCase{"levelButtonClick.wav", 1.5}, SoundCase{"pickShape.mp3", 1.5},
                                           SoundCase{"rightShape.mp3", 1.5}, SoundCase{"wrongShape.mp3", 1.5},
                                           SoundCase{"level_comp.mp3", 3.0}, SoundCase{"pop.mp3", 1.5}),
                         [](const auto& info) {
                             // Test names may hold only letters and digits here, so
                             // play_btn_click.mp3 becomes playbtnclick. Two files differing only
                             // in extension or underscores would collide.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// Zero crossings per second of the loud part: about twice the main pitch.
double crossingsPerSecond(const std::vector<float>& s) {
    // Both ends are trimmed to the first and last sample reaching a tenth of the peak, so faint
    // noise in a lead-in or tail adds no crossings and silence does not dilute the rate.
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    size_t first = 0, last = s.size();
    while (first < s.size() && std::abs(s[first]) < peak * 0.1f) ++first;
    while (last > first && std::abs(s[last - 1]) < peak * 0.1f) --last;
    int crossings = 0;
    // Zero counts as positive, so a wave that touches zero from above and rises again is not a
    // crossing. A 400 Hz tone crosses twice a cycle, giving about 800.
    for (size_t i = first + 1; i < last; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * double(kRate) / double(std::max<size_t>(last - first, 1));
}

TEST(AssetSounds, WrongDropIsALowBoingAndTheRightDropChimesHigher) {
    const double wrong = crossingsPerSecond(decode("wrongShape.mp3"));
    const double right = crossingsPerSecond(decode("rightShape.mp3"));
    EXPECT_LT(wrong, 2 * 400.0) << "the wrong-drop sound keeps below about 400 Hz";
    EXPECT_GT(right, 2 * wrong) << "the happy chime sits well above it";
}

TEST(AssetSounds, LevelCompleteIsTheLongestTune) {
    // Lengths compare directly as sample counts because every file is decoded at the same rate.
    const size_t fanfare = decode("level_comp.mp3").size();
    for (const std::string& name : soundsTheGameNames())
        if (name != "level_comp.mp3") {
            EXPECT_LT(decode(name).size(), fanfare) << name;
        }
}

// Loudness as the synthesiser's finishing measures it: the RMS of the 10 ms windows that carry
// voice, in dB of full scale.
double voicedLoudness(const std::vector<float>& s) {
    // 441 samples. A shorter remainder at the end of the sound is left out.
    const size_t window = kRate / 100;
    double sum = 0;
    size_t counted = 0;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double w = 0;
        for (size_t i = at; i < at + window; ++i) w += double(s[i]) * s[i];
        // Windows under 0.01 RMS (-40 dB) are pauses; counting them would make a line with long
        // gaps seem quieter than its speech.
        if (std::sqrt(w / double(window)) < 0.01) continue;
        sum += w;
        counted += window;
    }
    // The sum is of squares, hence 10 and not 20 times the logarithm: an RMS of 0.1 gives -20 dB.
    // With no voiced window, -120 stands in for the logarithm of zero.
    return counted ? 10 * std::log10(sum / double(counted)) : -120;
}

TEST(AssetVoices, EveryLineInEveryLanguageDecodesLastsAFewSecondsAndSitsAtOneLoudness) {
    // Each extreme starts at the opposite end of the scale, so the first decoded line normally
    // sets both.
    double quietest = 0, loudest = -120;
    std::string quietestName, loudestName;
    for (const content::Language& language : content::kLanguages)
        for (const content::VoiceLine& line : content::voiceLines()) {
            const std::string name = "voice/" + std::string(language.code) + "/" + std::string(line.key) + ".mp3";
            const std::vector<float> s = decode(name);
            if (s.empty()) continue;  // decode() has said why
            const double seconds = double(s.size()) / kRate;
            EXPECT_GE(seconds, 0.3) << name;
            EXPECT_LE(seconds, 3.0) << name;
            float peak = 0;
            for (float v : s) peak = std::max(peak, std::abs(v));
            EXPECT_LT(peak, 0.99f) << name << " clips";
            const double db = voicedLoudness(s);
            if (db < quietest) quietest = db, quietestName = name;
            if (db > loudest) loudest = db, loudestName = name;
        }
    EXPECT_LE(loudest - quietest, 4.0) << "loudest " << loudestName << " at " << loudest << " dB, quietest "
                                       << quietestName << " at " << quietest << " dB";
    // Beside the effects (peaks near -1.4 dB) speech sits a little below, never drowned.
    EXPECT_GT(quietest, -24.0);
    EXPECT_LT(loudest, -12.0);
}

// Set equality fails on a missing file as well as on a stray one, so a new voice line needs its
// file in every language folder.
TEST(AssetVoices, EveryLanguageFolderHoldsTheSameFilesAndNothingElse) {
    std::set<std::string> expected;
    for (const content::VoiceLine& line : content::voiceLines()) expected.insert(std::string(line.key) + ".mp3");
    std::set<std::string> languages;
    for (const auto& folder : std::filesystem::directory_iterator(assetDir() / "voice")) {
        languages.insert(folder.path().filename().string());
        std::set<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) names.insert(file.path().filename().string());
        EXPECT_EQ(names, expected) << folder.path();
    }
    // The loop above visits only folders that exist; this comparison catches a language with no
    // folder, and a folder with no language.
    std::set<std::string> codes;
    for (const content::Language& language : content::kLanguages) codes.insert(std::string(language.code));
    EXPECT_EQ(languages, codes);
}

}  // namespace
