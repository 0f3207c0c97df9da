#pragma once
// The real game set up for benchmarks: an engine with recording sound and host, the renderer
// the benchmark chooses, the launch through the surface entry point, and helpers that play a
// level the way a child does, through the engine's input path.

#include <filesystem>
#include <memory>

#include "engine/core/sound_engine.h"
#include "engine/core/engine.h"
#include "levels/level_scene.h"

namespace bench {

// The generated asset pack: $SHAPE_PUZZLE_ASSETS, else the build's assets folder.
std::filesystem::path assetRoot();
// Says once on stderr when the asset pack is missing (figures then mean little).
void checkAssets();

// Seeded numbers with the three low bits always set: every balloon takes the longest rise
// (12 s), so the most balloons the game ever has are in flight at once.
std::unique_ptr<core::RandomSource> longestRiseRandom(uint64_t seed);

class BenchGame {
public:
    // `renderer` is borrowed (nullptr: the engine's null renderer). Starts the main screen.
    explicit BenchGame(core::Renderer* renderer = nullptr, std::unique_ptr<core::RandomSource> random = nullptr);
    ~BenchGame();

    core::Engine& engine() { return *engine_; }
    audio::RecordingSoundEngine& sound() { return sound_; }
    void frames(int n);
    void touch(core::TouchPhase phase, core::Vec2 design);
    void tap(core::Vec2 design);

    // Replaces the running scene with level `n` and swaps it in with a frame of no time.
    game::LevelScene& startLevel(int n);
    game::LevelScene* level();
    // Waits for the pieces to land, then drags each onto its silhouette, in rank order.
    // Returns with the last piece just placed.
    void placeAllPieces();
    // The heaviest frame the game has: the six-piece level 6 completed, every burst in the
    // scene, and the sky at its fullest (13.5 s after the last placement, with every balloon on
    // its longest rise when the game was made with longestRiseRandom).
    game::LevelScene& playToCelebrationPeak();

private:
    audio::RecordingSoundEngine sound_;
    core::RecordingHost host_;
    std::unique_ptr<core::Engine> engine_;
};

}  // namespace bench
