#include "sdl_sound_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/read_file.h"
#include "engine/core/texture.h"

namespace audio {
namespace {

bool gOpen = false;  // SDL_mixer is one per process

// Channel 0 is speech's own; the effects take the others, as group 1.
constexpr int kSpeechChannel = 0, kEffectGroup = 1;

// "voice/LANG/NAME.ext" with plain parts: the language and the stem, or nothing.
std::optional<std::pair<std::string, std::string>> splitVoiceLine(const std::string& line) {
    const std::string prefix = "voice/";
    if (!line.starts_with(prefix)) return std::nullopt;
    const std::string rest = line.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string language = rest.substr(0, slash), file = rest.substr(slash + 1);
    if (!core::isPlainFileName(language) || !core::isPlainFileName(file)) return std::nullopt;
    return std::pair{language, std::filesystem::path(file).stem().string()};
}

int mixerVolume(float volume) {
    if (!(volume >= 0)) return 0;  // NaN too
    return int(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlSoundEngine> SdlSoundEngine::open(std::filesystem::path assetRoot) {
    assert(!gOpen && "one SDL sound engine at a time");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::warn(std::string("sound: no audio (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    // A cut-short WAV is a bad file, not a shorter sound: refuse it so it warns.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    // WAV needs nothing; without MP3 those files warn when played. OGG is for own recordings.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        core::warn(std::string("sound: no audio device (") + Mix_GetError() + "); playing silently");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kEffectChannels + 1);
    Mix_ReserveChannels(1);  // speech's lane: effects never take it
    Mix_GroupChannels(1, kEffectChannels, kEffectGroup);
    gOpen = true;
    return std::unique_ptr<SdlSoundEngine>(new SdlSoundEngine(std::move(assetRoot)));
}

SdlSoundEngine::SdlSoundEngine(std::filesystem::path assetRoot)
    : root_(std::move(assetRoot)), effectsVolume_(MIX_MAX_VOLUME) {}

SdlSoundEngine::~SdlSoundEngine() {
    // Channels first: a chunk may not be freed while it plays.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
}

namespace {

// The MP3 decoder writes a line to stderr for every bad frame it meets; a damaged file would
// flood the terminal. While a file decodes, stderr goes to a scratch file, and what landed
// there becomes one warning. Loading happens on the game's thread, between frames.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        scratch_ = std::tmpfile();
        saved_ = scratch_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(scratch_), STDERR_FILENO);
    }
    // Lines the decoder wrote meanwhile.
    int finish() {
        if (saved_ < 0) return 0;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        int lines = 0;
        std::rewind(scratch_);
        for (int c; (c = std::fgetc(scratch_)) != EOF;) lines += c == '\n';
        return lines;
    }
    ~QuietStderr() {
        finish();
        if (scratch_) std::fclose(scratch_);
    }

private:
    std::FILE* scratch_ = nullptr;
    int saved_ = -1;
};

}  // namespace

// Reads and decodes one file; nullptr with `why` set when it will not. `shownName` opens the
// warning about a damaged but playable file.
Mix_Chunk* SdlSoundEngine::load(const std::filesystem::path& path, const std::string& shownName, std::string& why) {
    const std::optional<std::string> bytes = core::readWholeFile(path, &why, core::kMaxSoundFileBytes);
    if (!bytes) return nullptr;
    SDL_RWops* in = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    QuietStderr quiet;
    Mix_Chunk* loaded = in ? Mix_LoadWAV_RW(in, 1) : nullptr;
    const int decoderLines = quiet.finish();
    if (!loaded) why = Mix_GetError();
    else if (decoderLines > 0)
        core::warn(shownName + "damaged (the decoder reported " + std::to_string(decoderLines) +
                   " problems); playing what could be decoded");
    return loaded;
}

Mix_Chunk* SdlSoundEngine::chunk(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    Mix_Chunk* loaded = nullptr;
    const std::string name = "sound " + core::quoteExcerpt(file, 80) + ": ";
    std::string why;
    // Spoken lines live one folder down, voice/LANG/; every other sound is a plain name.
    if (!core::isPlainFileName(file) && !splitVoiceLine(file)) why = "not a plain file name";
    else loaded = load(root_ / file, name, why);
    if (!loaded) core::warn(name + why + "; staying silent");
    chunks_.emplace(file, loaded);
    return loaded;
}

void SdlSoundEngine::setOwnVoiceFolders(std::vector<std::filesystem::path> folders) { ownVoices_ = std::move(folders); }

// An own recording of the line if one plays, else the pack's; looked up once per line.
Mix_Chunk* SdlSoundEngine::voiceChunk(const std::string& line) {
    const auto parts = splitVoiceLine(line);
    if (!parts) {
        if (chunks_.emplace(line, nullptr).second)
            core::warn("sound " + core::quoteExcerpt(line, 80) + ": not a spoken line; staying silent");
        return nullptr;
    }
    if (!voiceSources_.contains(line)) {
        const auto& [language, stem] = *parts;
        for (const std::filesystem::path& folder : ownVoices_)
            for (const char* ext : {".mp3", ".ogg", ".wav"}) {
                const std::filesystem::path own = folder / language / (stem + ext);
                std::error_code error;
                if (!std::filesystem::is_regular_file(own, error)) continue;
                const std::string name = "own recording " + core::quoteExcerpt(own.string(), 80) + ": ";
                std::string why;
                if (Mix_Chunk* loaded = load(own, name, why)) {
                    chunks_[line] = loaded;  // freed with the others
                    voiceSources_[line] = own;
                    return loaded;
                }
                core::warn(name + why + "; saying the game's own line instead");
            }
        voiceSources_[line] = root_ / line;
    }
    return chunk(line);
}

void SdlSoundEngine::speak(const std::string& line) {
    Mix_HaltChannel(kSpeechChannel);  // a new line stops the one still speaking
    speaking_.clear();
    Mix_Chunk* c = voiceChunk(line);
    if (!c || Mix_PlayChannel(kSpeechChannel, c, 0) < 0) return;
    Mix_Volume(kSpeechChannel, MIX_MAX_VOLUME);
    speaking_ = line;
}

std::string SdlSoundEngine::speakingLine() const { return Mix_Playing(kSpeechChannel) ? speaking_ : std::string(); }

std::filesystem::path SdlSoundEngine::voiceSource(const std::string& line) const {
    const auto it = voiceSources_.find(line);
    return it == voiceSources_.end() ? std::filesystem::path() : it->second;
}

void SdlSoundEngine::playEffect(const std::string& file) {
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    int channel = Mix_PlayChannel(-1, c, 0);
    if (channel < 0) {
        // Every channel busy: the oldest effect makes way, a new one matters more.
        const int oldest = Mix_GroupOldest(kEffectGroup);
        if (oldest < 0) return;
        Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(oldest, c, 0);
    }
    if (channel >= 0) Mix_Volume(channel, effectsVolume_);
}

void SdlSoundEngine::stopAllEffects() { Mix_HaltChannel(-1); }
void SdlSoundEngine::pauseAllEffects() {
    // The mixer stamps a pause with SDL's millisecond clock, and a stamp of 0 reads as "not
    // paused": in the first millisecond after start (and at each wrap of the clock) the pause
    // would be lost.
    if (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(-1);
}
void SdlSoundEngine::resumeAllEffects() { Mix_Resume(-1); }

void SdlSoundEngine::setEffectsVolume(float volume) {
    effectsVolume_ = mixerVolume(volume);
    Mix_Volume(-1, effectsVolume_);
    Mix_Volume(kSpeechChannel, MIX_MAX_VOLUME);
}

int SdlSoundEngine::playingEffects() const { return Mix_Playing(-1); }

std::unique_ptr<SoundEngine> makeSoundEngine(const std::filesystem::path& assetRoot, bool mute,
                                             std::vector<std::filesystem::path> ownVoices) {
    if (!mute)
        if (auto engine = SdlSoundEngine::open(assetRoot)) {
            engine->setOwnVoiceFolders(std::move(ownVoices));
            return engine;
        }
    return std::make_unique<SilentSoundEngine>();
}

}  // namespace audio
