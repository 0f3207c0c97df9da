#pragma once
// Starting the game, the same on every host: the engine with the host's services, the game
// launched on the first surface, and optionally straight into a level.

#include <memory>

#include "engine/core/engine.h"

namespace host {

struct GameStart {
    core::EngineConfig config;
    core::EngineServices services;  // the host's sound, renderer, open-URL and random source
    int width = 0, height = 0;      // the first surface, in pixels
    int level = 0;                  // 0: the main screen; else that level
    // The level swap takes effect in a frame that takes no time, so the first thing seen (or
    // dumped) is the level. A window leaves it to its first real frame, which draws it.
    bool settleLevel = true;
};

// Makes the engine and launches the game on its first surface. The services must outlive the
// engine returned.
std::unique_ptr<core::Engine> startGame(GameStart start);

}  // namespace host
