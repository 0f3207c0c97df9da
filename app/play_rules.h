#pragma once
// The parents' corner: options a grown-up turns on, and the rules value the screens play by.
// Every option starts off (full volume), and the rules built from all-off options are the
// game's own numbers, so with nothing turned on the game plays exactly as it always has.
// The options live in the settings store beside the levels' keys, under names of their own
// that can never read as "Level1" … "Level17".

#include <array>
#include <string>
#include <string_view>

#include "engine/core/geometry.h"
#include "engine/core/settings_store.h"
#include "tuning.h"

namespace core {
class Engine;
}

namespace game {

enum class EffectsVolume { Full = 0, Quiet = 1, Off = 2 };
// Play without dragging: the keys (or a gamepad) move a highlight, or one switch selects while
// the highlight steps by itself.
enum class SwitchPlay { Off = 0, Keys = 1, OneSwitch = 2 };
// How often the highlight steps under one switch. Medium is the default and is stored as 0.
enum class SwitchSpeed { Medium = 0, Slow = 1, Fast = 2 };

struct ParentOptions {
    bool gentleDrops = false;
    bool hints = false;
    bool keepShape = false;
    bool childLock = false;
    bool shortCelebration = false;
    EffectsVolume volume = EffectsVolume::Full;
    bool voice = false;
    int language = -1;  // an index in content::kLanguages; -1: the device's language
    SwitchPlay switchPlay = SwitchPlay::Off;
    SwitchSpeed switchSpeed = SwitchSpeed::Medium;
    bool leftHand = false;
    bool calm = false;
    // Rest when nobody plays is the one option that starts on: it changes nothing while anyone
    // plays. Its key says "no rest", so an absent key still reads as its default.
    bool rest = true;
    friend bool operator==(const ParentOptions&, const ParentOptions&) = default;
};

// The stored keys, one per option.
namespace option_key {
inline constexpr std::string_view kGentleDrops = "parents.gentle_drops";
inline constexpr std::string_view kHints = "parents.hints";
inline constexpr std::string_view kKeepShape = "parents.keep_shape";
inline constexpr std::string_view kChildLock = "parents.child_lock";
inline constexpr std::string_view kShortCelebration = "parents.short_celebration";
inline constexpr std::string_view kVolume = "parents.volume";  // 0 full, 1 quiet, 2 off
inline constexpr std::string_view kVoice = "parents.voice";
inline constexpr std::string_view kLanguage = "parents.language";  // 1 … 8 in content::kLanguages; absent: the device's
inline constexpr std::string_view kSwitchPlay = "parents.switch_play";    // 0 off, 1 keys, 2 one switch
inline constexpr std::string_view kSwitchSpeed = "parents.switch_speed";  // 0 medium, 1 slow, 2 fast
inline constexpr std::string_view kLeftHand = "parents.left_hand";
inline constexpr std::string_view kCalm = "parents.calm";
inline constexpr std::string_view kNoRest = "parents.no_rest";  // 0 rest when idle, 1 never
inline constexpr std::array kAll{kGentleDrops, kHints,      kKeepShape, kChildLock, kShortCelebration, kVolume, kVoice,
                                 kLanguage,    kSwitchPlay, kSwitchSpeed, kLeftHand, kCalm,            kNoRest};
}  // namespace option_key

// Missing keys and values out of range read as off.
ParentOptions readParentOptions(const core::SettingsStore& settings);
ParentOptions currentParentOptions();  // from the running engine's store
// Stores one option and flushes at once, as progress is; true once it is on disk.
bool storeParentOption(core::SettingsStore& settings, std::string_view key, int value);

float effectsVolumeLevel(EffectsVolume volume);
// The options that live in the engine rather than on a screen: how the board fits the surface,
// the effects volume and rest when nobody plays. Called at launch and whenever a parent changes one of them.
void applyEngineOptions(core::Engine& engine, const ParentOptions& options);
// Only the view fit; every screen calls this as it is built, so it follows the stored value.
void applyViewFit(core::Engine& engine, const ParentOptions& options);

// The language the host's device asks for, an index in content::kLanguages (English when it
// asks for none we speak). Hosts set it before the game launches; it stays for the process.
void setDeviceLanguage(int language);
int deviceLanguage();
// The language the game speaks and the parents' screen is written in: the parent's choice,
// else the device's.
int chosenLanguage(const ParentOptions& options);

// What the voice keeps across screens for the whole run: whose turn the praise is, and
// whether the way to play was said. Each launch starts afresh.
struct SpeechMemory {
    int praiseTurn = 0;
    bool toldHowToPlay = false;
};
SpeechMemory& speechMemory();

// The padlock's rest after wrong answers at the gate, on the engine clock. It lives while the
// game runs, across screens; launch starts it afresh.
struct GateRest {
    double until = 0;   // engine time at which the padlock answers again
    double length = 0;  // of the rest now running (or last run)
    int wrongInARow = 0;
    bool resting(double now) const { return now < until; }
    // A wrong answer at engine time `now`: the padlock rests, longer from the second in a row.
    void wrongAnswer(double now) {
        ++wrongInARow;
        length = wrongInARow >= 2 ? kTuning.gateLongRest : kTuning.gateRest;
        until = now + length;
    }
    void rightAnswer() { wrongInARow = 0; }
};
GateRest& gateRest();

// The numbers a screen plays by, built from the options when the screen is built.
struct PlayRules {
    // A drop snaps when the piece's centre lies in the drop zone on its silhouette, or, with
    // these, inside the silhouette's own box or within snapRadius of its centre.
    bool snapInsideSilhouette = false;
    float snapRadius = 0;
    double snapGlide = 0;  // seconds to glide onto the silhouette; 0: it jumps there
    double missGlide = 0;  // seconds to glide home after a miss; 0: it jumps home
    std::string missSound = "wrongShape.mp3";
    bool followAtAnySpeed = false;  // the dragged piece stays with its finger however fast
    float pickHalfSide = 0;         // a waiting piece also answers within this of its centre
    double hintDelay = 0;           // seconds without a touch before a hint; 0: never
    double hintBounceEvery = 0;
    double celebrationEnd = kTuning.celebrationEnd;  // from the last placement to a usable Next
    double backHold = 0;         // seconds a back button must be held; 0: a touch acts
    int voiceLanguage = -1;      // the language lines are said in; -1: the game says nothing
    // Play without dragging: keys move a highlight over the screen's buttons and pieces; with
    // switchStep it also steps by itself every switchStep seconds and any select key picks.
    bool keyPlay = false;
    double switchStep = 0;
    // Left hand: the level's panel and pieces at the right edge, its buttons and silhouettes
    // mirrored to match.
    bool leftHand = false;
    // Calm screen: no rocking, a soft glow for confetti and bursts, fewer and slower balloons.
    bool calm = false;
    double balloonInterval = kTuning.balloonInterval;  // seconds between balloons
    double balloonRiseScale = 1;   // times a balloon's own rise time
    // Where a dragged piece floats from the finger, in design units; zero: under the finger.
    core::Vec2 dragOffset{};

    static PlayRules from(const ParentOptions& options);
    friend bool operator==(const PlayRules&, const PlayRules&) = default;
};

}  // namespace game
