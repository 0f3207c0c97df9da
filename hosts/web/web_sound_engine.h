#pragma once
// The sound engine of the browser host: every call goes to Web Audio (web_audio.js).
//
// Browsers keep sound off until the player first touches the page; the host calls
// unlockSound() from inside each touch, click and key event, and effects started before that
// play once it happens.

#include <string>

#include "engine/core/sound_engine.h"

namespace web {

class WebSoundEngine final : public audio::SoundEngine {
public:
    // `assetRoot` is the folder of the sound files in the page's file system.
    explicit WebSoundEngine(std::string assetRoot);

    void playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;
    // A line whose language package has not arrived yet is silence, not a warning.
    void speak(const std::string& line) override;

    // Decodes `file` ahead of its first play, so that play starts at once.
    void preload(const std::string& file);

private:
    std::string root_;
};

// Lets sound start; call from inside a user gesture's event handler.
void unlockSound();

}  // namespace web
