/*
 * Turns the integers in the settings store into ParentOptions, and those into the PlayRules a
 * screen plays by. Reading checks every number's range, so later steps can cast and index without
 * checking again. PlayRules::from begins with the default rules and overrides what the options ask
 * for, while applyEngineOptions pushes the engine's share straight into the engine. The device
 * language, speech memory and gate rest are kept per process, outside any screen.
 */
#include "play_rules.h"

#include "engine/core/engine.h"
#include "content/voice_lines.h"
#include "engine/core/sound_engine.h"

namespace game {

ParentOptions readParentOptions(const core::SettingsStore& settings) {
    // Exactly 1 counts as on; a stored 2 or -1 reads as off.
    auto on = [&](std::string_view key) { return settings.getInt(key) == 1; };
    ParentOptions o;
    o.gentleDrops = on(option_key::kGentleDrops);
    o.hints = on(option_key::kHints);
    o.keepShape = on(option_key::kKeepShape);
    o.childLock = on(option_key::kChildLock);
    o.shortCelebration = on(option_key::kShortCelebration);
    const int volume = settings.getInt(option_key::kVolume);
    // The range test comes before the cast, so a stored 7 keeps Full rather than making a value
    // with no enumerator.
    if (volume == 1 || volume == 2) o.volume = EffectsVolume(volume);
    o.voice = on(option_key::kVoice);
    const int language = settings.getInt(option_key::kLanguage);
    // Stored counting from 1 so that 0 can mean no choice: 3 becomes index 2, while 0 or a number
    // past the count leaves -1, the device's language.
    if (language >= 1 && language <= content::kLanguageCount) o.language = language - 1;
    const int play = settings.getInt(option_key::kSwitchPlay);
    if (play == 1 || play == 2) o.switchPlay = SwitchPlay(play);
    const int speed = settings.getInt(option_key::kSwitchSpeed);
    if (speed == 1 || speed == 2) o.switchSpeed = SwitchSpeed(speed);
    o.leftHand = on(option_key::kLeftHand);
    o.calm = on(option_key::kCalm);
    o.rest = !on(option_key::kNoRest);
    return o;
}

namespace {
int gDeviceLanguage = 0;
}

void setDeviceLanguage(int language) {
    gDeviceLanguage = language >= 0 && language < content::kLanguageCount ? language : 0;
}
int deviceLanguage() { return gDeviceLanguage; }
int chosenLanguage(const ParentOptions& options) { return options.language >= 0 ? options.language : gDeviceLanguage; }

SpeechMemory& speechMemory() {
    static SpeechMemory memory;
    return memory;
}

GateRest& gateRest() {
    static GateRest rest;
    return rest;
}

ParentOptions currentParentOptions() { return readParentOptions(core::Engine::current().settings()); }

bool storeParentOption(core::SettingsStore& settings, std::string_view key, int value) {
    settings.setInt(key, value);
    return settings.flush();
}

float effectsVolumeLevel(EffectsVolume volume) {
    switch (volume) {
        case EffectsVolume::Quiet: return 0.3f;
        case EffectsVolume::Off: return 0.0f;
        // Full leaves the switch for the shared return, which also gives full volume to a value
        // outside the enum.
        case EffectsVolume::Full: break;
    }
    return 1.0f;
}

void applyViewFit(core::Engine& engine, const ParentOptions& options) {
    engine.setResolutionPolicy(options.keepShape ? core::ResolutionPolicy::ShowAll : core::ResolutionPolicy::ExactFit);
}

void applyEngineOptions(core::Engine& engine, const ParentOptions& options) {
    engine.sound().setEffectsVolume(effectsVolumeLevel(options.volume));
    applyViewFit(engine, options);
    engine.setRestAfter(options.rest ? kTuning.restAfter : 0);
}

PlayRules PlayRules::from(const ParentOptions& options) {
    PlayRules r;
    if (options.gentleDrops) {
        r.snapInsideSilhouette = true;
        r.snapRadius = kTuning.gentleSnapRadius;
        r.snapGlide = kTuning.snapGlide;
        r.missGlide = kTuning.missGlide;
        r.missSound = "softReturn.mp3";
        r.followAtAnySpeed = true;
        r.pickHalfSide = kTuning.gentlePickHalfSide;
    }
    if (options.hints) {
        r.hintDelay = kTuning.hintDelay;
        r.hintBounceEvery = kTuning.hintBounceEvery;
    }
    if (options.shortCelebration) r.celebrationEnd = kTuning.shortCelebrationEnd;
    if (options.childLock) r.backHold = kTuning.backHold;
    if (options.voice) r.voiceLanguage = chosenLanguage(options);
    // Both ways of playing turn keyPlay on; a switchStep above 0 is what tells one switch from
    // keys afterwards.
    if (options.switchPlay != SwitchPlay::Off) r.keyPlay = true;
    if (options.switchPlay == SwitchPlay::OneSwitch) {
        // Indexed by SwitchSpeed, so the order must match its values: Medium 0, Slow 1, Fast 2.
        const double steps[] = {kTuning.switchStepMedium, kTuning.switchStepSlow, kTuning.switchStepFast};
        r.switchStep = steps[int(options.switchSpeed)];
    }
    r.leftHand = options.leftHand;
    r.calm = options.calm;
    if (options.calm) {
        r.balloonInterval = kTuning.calmBalloonInterval;
        r.balloonRiseScale = kTuning.calmBalloonRiseScale;
    }
    // Above the finger and to the side away from the hand, so the finger never hides it.
    if (options.gentleDrops)
        r.dragOffset = {options.leftHand ? kTuning.dragOffsetSide : -kTuning.dragOffsetSide, kTuning.dragOffsetUp};
    return r;
}

}  // namespace game
