#include "bench_game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/entry_points.h"
#include "app/screens.h"

namespace bench {

std::filesystem::path assetRoot() {
    if (const char* env = std::getenv("SHAPE_PUZZLE_ASSETS"); env && *env) return env;
    return SHAPE_BENCH_ASSETS;
}

void checkAssets() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    if (!std::filesystem::exists(assetRoot() / "fruit.plist"))
        std::fprintf(stderr, "bench: no asset pack in %s; images are placeholders and particles emit nothing\n",
                     assetRoot().c_str());
}

namespace {
class LongestRise final : public core::RandomSource {
public:
    explicit LongestRise(uint64_t seed) : base_(core::seededRandom(seed)) {}
    uint32_t next() override { return base_->next() | 7u; }

private:
    std::unique_ptr<core::RandomSource> base_;
};
}  // namespace

std::unique_ptr<core::RandomSource> longestRiseRandom(uint64_t seed) { return std::make_unique<LongestRise>(seed); }

BenchGame::BenchGame(core::Renderer* renderer, std::unique_ptr<core::RandomSource> random) {
    checkAssets();
    core::EngineServices services;
    services.sound = &sound_;
    services.host = &host_;
    services.renderer = renderer;
    services.random = random ? std::move(random) : core::seededRandom(1);
    engine_ = std::make_unique<core::Engine>(core::EngineConfig{assetRoot(), std::nullopt}, std::move(services));
    game::onSurfaceCreated(1024, 768);
}

BenchGame::~BenchGame() = default;

void BenchGame::frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(1.0 / 60);
}

void BenchGame::touch(core::TouchPhase phase, core::Vec2 design) {
    const core::TouchInput finger{0, engine_->designToPixel(design)};
    engine_->touches(phase, {&finger, 1});
}

void BenchGame::tap(core::Vec2 design) {
    touch(core::TouchPhase::Began, design);
    touch(core::TouchPhase::Ended, design);
}

game::LevelScene& BenchGame::startLevel(int n) {
    engine_->replaceScene(game::levelScene(n));
    engine_->frame(0);
    return *level();
}

game::LevelScene* BenchGame::level() { return dynamic_cast<game::LevelScene*>(engine_->runningScreen()); }

void BenchGame::placeAllPieces() {
    game::LevelScene& scene = *level();
    frames(60);  // the pieces have landed
    for (int rank = 1; rank <= scene.pieceCount; ++rank) {
        const core::Vec2 from = scene.homePositions[size_t(rank - 1)];
        const content::Point target = scene.record().targetOfRank(rank);
        const core::Vec2 to{target.x * scene.scaleX, target.y * scene.scaleY};
        // Short steps, so the finger never outruns the smallest piece.
        const int steps = std::max(1, int(std::hypot(to.x - from.x, to.y - from.y) / 8));
        touch(core::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            touch(core::TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            frames(1);
        }
        touch(core::TouchPhase::Ended, to);
    }
}

game::LevelScene& BenchGame::playToCelebrationPeak() {
    startLevel(6);
    placeAllPieces();
    frames(int(13.5 * 60));
    return *level();
}

}  // namespace bench
