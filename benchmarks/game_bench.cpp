// The game's own work per frame, per touch and per screen change, with drawing left out
// (the engine's null renderer). Frames that change the game are timed one at a time; the
// setup that leads to them is not.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/screens.h"
#include "bench_game.h"
#include "engine/core/renderer.h"
#include "levels/celebration.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;
constexpr int kSixPieceLevel = 6;
// Seconds from the last placement: the stream runs until 15 s; with every balloon on its
// longest rise (12 s) the sky is fullest from about 13.5 s to 15.5 s.
constexpr double kPeakFrom = 13.5, kPeakTo = 15.5;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int balloonsInFlight(const core::Node& scene) {
    int n = 0;
    for (const auto& child : scene.children())
        if (auto tag = child->tag(); tag && *tag > game::kBalloonTagBase) ++n;
    return n;
}

// A game in the state under test; made again when its window of frames is used up.
struct Window {
    std::unique_ptr<bench::BenchGame> game;
    int framesLeft = 0;
};

enum class Moment { CelebrationPeak, LastPlacement, MainScreen };

void prepare(Window& w, Moment moment) {
    w.game.reset();
    w.game = std::make_unique<bench::BenchGame>(nullptr, bench::longestRiseRandom(7));
    if (moment == Moment::MainScreen) {
        w.game->frames(120);  // the title has landed, the confetti falls steadily
        w.framesLeft = 600;
        return;
    }
    w.game->startLevel(kSixPieceLevel);
    w.game->placeAllPieces();
    if (moment == Moment::LastPlacement) {
        w.framesLeft = 60;  // the bursts of the last pieces
        return;
    }
    w.game->frames(int(kPeakFrom * 60));
    w.framesLeft = int((kPeakTo - kPeakFrom) * 60);
}

// Manual time: engine.frame(1/60) as a whole. Counters: the draw-list build of the same
// state timed on its own, the rest (update = frame − draw list), and what the frame held.
void frameBenchmark(benchmark::State& state, Moment moment) {
    Window w;
    core::DrawList list;
    double drawListSeconds = 0, frameSeconds = 0, balloons = 0, quads = 0;
    for (auto _ : state) {
        if (w.framesLeft == 0) prepare(w, moment);
        core::Engine& engine = w.game->engine();
        const auto t0 = Clock::now();
        engine.frame(kFrame);
        const auto t1 = Clock::now();
        list.quads.clear();
        buildDrawList(*engine.runningScene(), list);
        const auto t2 = Clock::now();
        --w.framesLeft;
        state.SetIterationTime(seconds(t1 - t0));
        frameSeconds += seconds(t1 - t0);
        drawListSeconds += seconds(t2 - t1);
        balloons += balloonsInFlight(*engine.runningScreen());
        quads += double(list.quads.size());
    }
    const double n = double(state.iterations());
    state.counters["frame_us"] = frameSeconds / n * 1e6;
    state.counters["drawlist_us"] = drawListSeconds / n * 1e6;
    state.counters["update_us"] = (frameSeconds - drawListSeconds) / n * 1e6;
    state.counters["balloons"] = balloons / n;
    state.counters["quads"] = quads / n;
}

void BM_Frame_CelebrationPeak(benchmark::State& s) { frameBenchmark(s, Moment::CelebrationPeak); }
void BM_Frame_LastPlacement(benchmark::State& s) { frameBenchmark(s, Moment::LastPlacement); }
void BM_Frame_MainScreen(benchmark::State& s) { frameBenchmark(s, Moment::MainScreen); }
BENCHMARK(BM_Frame_CelebrationPeak)->UseManualTime()->Iterations(2400)->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_LastPlacement)->UseManualTime()->Iterations(1200)->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_MainScreen)->UseManualTime()->Iterations(2400)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// ---- the pop test after a long play ----

// Taps during the fullest sky of a celebration that starts with balloonCounter at 100,000.
// Arg 1: on the earliest balloon (it pops); arg 0: on open sky (every live balloon tested).
void BM_PopTest(benchmark::State& state) {
    const bool hit = state.range(0) == 1;
    game::balloonCounter = 100000;
    bench::BenchGame game(nullptr, bench::longestRiseRandom(3));
    game.startLevel(kSixPieceLevel);
    game.placeAllPieces();
    game.frames(int(kPeakFrom * 60));
    game::LevelScene& scene = *game.level();

    core::Node* earliest = nullptr;
    for (const auto& child : scene.children())
        if (auto tag = child->tag(); tag && *tag > game::kBalloonTagBase && (!earliest || *tag < *earliest->tag()))
            earliest = child.get();
    // Every rise stops, so the balloons stay where the finger is.
    for (const auto& child : scene.children())
        if (child->tag() && *child->tag() > game::kBalloonTagBase) child->stopAllActions();
    const core::Vec2 at = hit ? earliest->position() : core::Vec2{600, 20};
    const core::TouchInput finger{0, game.engine().designToPixel(at)};

    int sinceCleanup = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        game.engine().touches(core::TouchPhase::Began, {&finger, 1});
        game.engine().touches(core::TouchPhase::Ended, {&finger, 1});
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        if (++sinceCleanup == 256) {  // each pop starts an animation: drop them, untimed
            earliest->stopAllActions();
            game.sound().calls.clear();
            sinceCleanup = 0;
        }
    }
    state.counters["balloons"] = balloonsInFlight(scene);
    state.counters["balloonCounter"] = game::balloonCounter;
}
BENCHMARK(BM_PopTest)->Arg(1)->Arg(0)->UseManualTime()->Repetitions(7)->Unit(benchmark::kMicrosecond);

// ---- entering a level ----

// From the level select screen into the six-piece level: building the scene, swapping it in
// (the old one goes, the cache is purged) and its first frame. Arg 0: a new engine, so every
// image is decoded for the first time. Arg 1: the level was played just before, then left
// for the level select screen.
void BM_LevelEntry(benchmark::State& state) {
    const bool seenBefore = state.range(0) == 1;
    std::unique_ptr<bench::BenchGame> game;
    for (auto _ : state) {
        game.reset();
        game = std::make_unique<bench::BenchGame>();
        if (seenBefore) {
            game->startLevel(kSixPieceLevel);
            game->frames(60);
        }
        game->engine().replaceScene(game::levelSelectScene());
        game->frames(30);
        const auto t0 = Clock::now();
        game->engine().replaceScene(game::levelScene(kSixPieceLevel));
        game->engine().frame(kFrame);
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
    }
}
BENCHMARK(BM_LevelEntry)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
