#pragma once
// The sound effects, synthesised: mono 44.1 kHz, peak-normalised, faded at both ends.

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

}  // namespace assetgen
