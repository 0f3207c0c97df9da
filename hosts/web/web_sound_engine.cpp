/*
 * Forwards effect and speech calls to the page's JavaScript, putting the asset root before each
 * file name; the music calls do nothing.
 */
#include "web_sound_engine.h"

extern "C" {
// web_audio.js
void webAudioPlay(const char* path);
void webAudioPreload(const char* path);
void webAudioStopAll();
void webAudioPauseAll();
void webAudioResumeAll();
void webAudioSetEffectsVolume(float volume);
void webAudioUnlock();
void webAudioSpeak(const char* path);
}

namespace web {

WebSoundEngine::WebSoundEngine(std::string assetRoot) : root_(std::move(assetRoot)) {}

// The joined path is a temporary freed when this statement ends, so the JavaScript side must read
// the string before it returns. Root "a" and file "pop.mp3" give "a/pop.mp3".
void WebSoundEngine::playEffect(const std::string& file) { webAudioPlay((root_ + "/" + file).c_str()); }
void WebSoundEngine::preload(const std::string& file) { webAudioPreload((root_ + "/" + file).c_str()); }
void WebSoundEngine::stopAllEffects() { webAudioStopAll(); }
void WebSoundEngine::pauseAllEffects() { webAudioPauseAll(); }
void WebSoundEngine::resumeAllEffects() { webAudioResumeAll(); }
// The game never starts music: there is nothing to pause, resume or turn down.
void WebSoundEngine::pauseMusic() {}
void WebSoundEngine::resumeMusic() {}
void WebSoundEngine::setMusicVolume(float) {}
void WebSoundEngine::setEffectsVolume(float volume) { webAudioSetEffectsVolume(volume); }

// `line` is a file name under the root, not text to synthesise.
void WebSoundEngine::speak(const std::string& line) { webAudioSpeak((root_ + "/" + line).c_str()); }

void unlockSound() { webAudioUnlock(); }

}  // namespace web
