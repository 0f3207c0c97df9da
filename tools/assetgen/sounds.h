#pragma once
// The sound effects, synthesised: mono 44.1 kHz, peak-normalised, faded at both ends.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

struct SoundDef {
    std::string fileName;  // ".mp3" goes through LAME, ".wav" is written as 16-bit PCM
    std::vector<float> (*synth)();
    float peak;  // normalised to this
};

const std::vector<SoundDef>& soundDefs();
void writeSound(const SoundDef& def, const std::filesystem::path& folder);

// Mono 16-bit samples through LAME at `rate` and `kbps`, with the Info frame that lets
// decoders drop the encoder's delay. Same samples, same bytes.
void writeMp3(const std::filesystem::path& path, const std::vector<int16_t>& pcm, int rate = kSampleRate,
              int kbps = 128);

}  // namespace assetgen
