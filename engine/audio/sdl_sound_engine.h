#pragma once
// The sound engine that plays: SDL2_mixer on the default audio device.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/sound_engine.h"

struct Mix_Chunk;

namespace audio {

inline constexpr int kEffectChannels = 16;

class SdlSoundEngine final : public SoundEngine {
public:
    // Opens the audio device; nullptr (after one warning) when there is none. Effects are read
    // from `assetRoot` on first play and kept. At most one SdlSoundEngine exists at a time.
    static std::unique_ptr<SdlSoundEngine> open(std::filesystem::path assetRoot);
    ~SdlSoundEngine() override;
    SdlSoundEngine(const SdlSoundEngine&) = delete;
    SdlSoundEngine& operator=(const SdlSoundEngine&) = delete;

    // A name that is not a plain file name, a missing file or one that will not decode is
    // one warning per name and silence.
    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    // No music is ever started; these only keep the mixer's music state in step.
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;

    // Effects sounding now (paused ones included).
    int playingEffects() const;

private:
    explicit SdlSoundEngine(std::filesystem::path assetRoot);
    Mix_Chunk* chunk(const std::string& file);

    std::filesystem::path root_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed once, stays silent
    int effectsVolume_;
};

// The SDL engine, or a silent one when `mute` is set or no device opens.
std::unique_ptr<SoundEngine> makeSoundEngine(const std::filesystem::path& assetRoot, bool mute);

}  // namespace audio
