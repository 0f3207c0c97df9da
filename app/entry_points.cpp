#include "entry_points.h"

#include <memory>

#include "engine/core/engine.h"
#include "game_app.h"
#include "screen_layer.h"

namespace game {

void onSurfaceCreated(int width, int height) {
    auto& engine = core::Engine::current();
    if (!engine.viewAttached()) {
        engine.setFrameSize({float(width), float(height)});
        engine.runApplication(std::make_unique<GameApp>());
        return;
    }
    // The surface was re-created, usually after the graphics context was lost: bring every
    // graphics resource back. A surface of another size (the device turned) is where the host
    // draws from now on, so touches map through it too; nothing is rebuilt.
    engine.setFrameSize({float(width), float(height)});
    engine.renderer().contextRecreated();
    engine.textures().reloadAll();
    engine.notifications().post(kForegroundNotification);
}

void onAssetsAdded() {
    if (auto* screen = dynamic_cast<ScreenLayer*>(core::Engine::current().runningScreen())) screen->assetsAdded();
}

}  // namespace game
