#pragma once
// The draw list of the heaviest frame, kept with the game that owns its textures.

#include <memory>

#include "bench_game.h"
#include "engine/core/renderer.h"

namespace bench {

struct FrozenFrame {
    std::unique_ptr<BenchGame> game;
    core::DrawList list;
};

inline FrozenFrame heaviestFrame() {
    FrozenFrame f{std::make_unique<BenchGame>(nullptr, longestRiseRandom(7)), {}};
    f.game->playToCelebrationPeak();
    f.game->frames(1);
    f.list = f.game->engine().drawList();
    return f;
}

// Runs of equal texture and blend state in draw order: the fewest draw calls a renderer that
// binds one texture per call could make.
inline size_t stateRuns(const core::DrawList& list) {
    size_t runs = 0;
    for (size_t i = 0; i < list.quads.size(); ++i)
        if (i == 0 || list.quads[i].texture != list.quads[i - 1].texture || !(list.quads[i].blend == list.quads[i - 1].blend))
            ++runs;
    return runs;
}

}  // namespace bench
