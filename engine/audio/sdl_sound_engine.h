#pragma once
// The sound engine that plays: SDL2_mixer on the default audio device.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    // The game never starts music: there is nothing to pause, resume or turn down.
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float volume) override;
    // On a channel of its own, at full volume whatever the effects' volume: Voice on is the
    // parent's say. A line is "voice/LANG/NAME.mp3"; an own recording LANG/NAME.mp3, .ogg or
    // .wav in one of the own-voice folders plays instead, and one that will not decode is one
    // warning and the pack's line.
    void speak(const std::string& line) override;

    // Folders of own recordings, the first that has a line winning; each holds LANG/ folders.
    void setOwnVoiceFolders(std::vector<std::filesystem::path> folders);

    // Effects sounding now (paused ones and speech included).
    int playingEffects() const;
    // The line speaking now, paused or not; empty when none is.
    std::string speakingLine() const;
    // The file line `line` plays from once said: an own recording or the pack's.
    std::filesystem::path voiceSource(const std::string& line) const;

private:
    explicit SdlSoundEngine(std::filesystem::path assetRoot);
    Mix_Chunk* chunk(const std::string& file);
    Mix_Chunk* load(const std::filesystem::path& path, const std::string& shownName, std::string& why);
    Mix_Chunk* voiceChunk(const std::string& line);

    std::filesystem::path root_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: failed once, stays silent
    std::vector<std::filesystem::path> ownVoices_;
    std::unordered_map<std::string, std::filesystem::path> voiceSources_;
    std::string speaking_;
    int effectsVolume_;
};

// The SDL engine, or a silent one when `mute` is set or no device opens. `ownVoices`: see
// setOwnVoiceFolders.
std::unique_ptr<SoundEngine> makeSoundEngine(const std::filesystem::path& assetRoot, bool mute,
                                             std::vector<std::filesystem::path> ownVoices = {});

}  // namespace audio
