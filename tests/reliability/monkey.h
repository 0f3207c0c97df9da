#pragma once
// The monkey: seeded random input for the real game through the engine's input path — taps,
// drags, several fingers at once, cancels, the Back key, keys and gamepad buttons, background and foreground, surface
// re-creation and waits of every length — with the game's invariants checked after every
// event, among them that a level never strands a piece out of a finger's reach. A failing run is cut down to the shortest event list that still fails.
//
// The run is split into segments, each a fresh launch over the settings file the previous one
// left, so a failure replays from the start of its segment. Runs and replays happen in forked
// children: a crash or a sanitizer report is a failure like any other.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace monkey {

inline constexpr int kMaxFingers = 5;

struct Finger {
    int id = 0;
    float x = 0, y = 0;  // design units, origin bottom-left
};

struct Event {
    enum class Kind : uint8_t { Down, Move, Up, Cancel, Back, Background, Foreground, Surface, Wait, Key };
    Kind kind = Kind::Wait;
    uint8_t fingerCount = 0;
    int frames = 0;             // Wait
    int width = 0, height = 0;  // Surface
    uint8_t key = 0;            // Key: an index in kMonkeyKeys
    Finger fingers[kMaxFingers]{};
};

// The keys and gamepad buttons the monkey presses, by the hosts' shared names; "button " marks
// a gamepad's.
inline constexpr const char* kMonkeyKeys[] = {"Left", "Right", "Up", "Down", "Return", "Space", "Tab", "Escape",
                                             "button A", "button B", "button X", "button DPadLeft", "button DPadDown"};

// One line, as a failure report prints it: "down 0@512,384 1@10,20", "wait 12", "surface 800x600".
std::string describe(const Event& event);

// What a segment starts from.
struct SegmentStart {
    uint64_t seed = 0;         // the balloons' random source
    std::string settingsText;  // the settings file as it stood, empty if there was none
    int balloonCounter = 0, selectedBalloon = 0;  // the game state that outlives scenes
};

struct RunOptions {
    uint64_t seed = 1;
    uint64_t events = 100'000;
    int segmentEvents = 4000;  // events per launch, at most
    std::string startSettings;  // the settings file of the first launch; empty: none
};

struct RunStats {
    uint64_t events = 0, frames = 0, launches = 0, levelsCompleted = 0, sceneChanges = 0;
    std::vector<std::string> screensSeen;  // each screen class that ran, once
};

struct RunResult {
    bool clean = false;
    RunStats stats;
    std::string failure;              // what broke: an invariant, a signal or an exit status
    std::vector<Event> shortest;      // the shortest failing list found, from its segment's start
    SegmentStart start;               // where that list starts
    uint64_t failingSegment = 0;
};

RunResult run(const RunOptions& options);

// Replays `events` from `start` in this process; the first broken invariant, if any.
std::optional<std::string> replay(const SegmentStart& start, const std::vector<Event>& events);

}  // namespace monkey
