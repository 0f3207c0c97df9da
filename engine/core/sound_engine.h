#pragma once
// The sound engine the game talks to: short effects that overlap, and music controls.

#include <string>
#include <vector>

namespace audio {

class SoundEngine {
public:
    virtual ~SoundEngine() = default;
    // Starts `file` (a name in the asset folder) and returns at once; effects overlap.
    virtual void playEffect(const std::string& file) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;    // 0 … 1
    virtual void setEffectsVolume(float volume) = 0;  // 0 … 1
    // Says one spoken line, `line` being its path in the pack ("voice/de/red_circle.mp3").
    // Speech has a lane of its own beside the effects: a new line stops the one still
    // speaking, and stopAllEffects, pauseAllEffects and resumeAllEffects take it along.
    virtual void speak(const std::string& line) = 0;
};

// Plays nothing and keeps nothing: --mute, no audio device, or a host without a sound backend.
class SilentSoundEngine final : public SoundEngine {
public:
    void playEffect(const std::string&) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
    void speak(const std::string&) override {}
};

// Plays nothing and writes down every call, in the words the script driver prints
// ("play NAME", "stop-all", …).
class RecordingSoundEngine final : public SoundEngine {
public:
    void playEffect(const std::string& file) override { calls.push_back("play " + file); }
    void stopAllEffects() override { calls.push_back("stop-all"); }
    void pauseAllEffects() override { calls.push_back("pause-all"); }
    void resumeAllEffects() override { calls.push_back("resume-all"); }
    void pauseMusic() override { calls.push_back("pause-music"); }
    void resumeMusic() override { calls.push_back("resume-music"); }
    void setMusicVolume(float v) override { calls.push_back("music-volume " + number(v)); }
    void setEffectsVolume(float v) override { calls.push_back("effects-volume " + number(v)); }
    // A spoken line is written as the file it plays, so a dump shows what was said.
    void speak(const std::string& line) override { calls.push_back("play " + line); }

    std::vector<std::string> calls;

private:
    // Shortest text that reads back as the same float: 0.2, 1.
    static std::string number(float v);
};

}  // namespace audio
