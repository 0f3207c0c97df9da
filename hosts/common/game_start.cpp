#include "game_start.h"

#include "app/entry_points.h"
#include "app/screens.h"

namespace host {

std::unique_ptr<core::Engine> startGame(GameStart start) {
    auto engine = std::make_unique<core::Engine>(std::move(start.config), std::move(start.services));
    game::onSurfaceCreated(start.width, start.height);
    if (start.level) {
        engine->replaceScene(game::levelScene(start.level));
        if (start.settleLevel) engine->frame(0);
    }
    return engine;
}

}  // namespace host
