#include "game_app.h"

#include "engine/core/sound_engine.h"
#include "engine/core/engine.h"
#include "screens.h"

namespace game {

bool GameApp::launched() {
    auto& engine = core::Engine::current();
    engine.attachView();
    engine.setShowStats(false);
    engine.setFrameInterval(1.0 / 60);
    engine.sound().setMusicVolume(0.2f);
    engine.sound().setEffectsVolume(1.0f);
    engine.setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
    engine.runFirstScene(mainScreenScene());
    return true;
}

void GameApp::enteredBackground() {
    auto& engine = core::Engine::current();
    engine.stopLoop();
    engine.sound().pauseMusic();
    engine.sound().pauseAllEffects();
}

void GameApp::willEnterForeground() {
    auto& engine = core::Engine::current();
    engine.startLoop();
    engine.sound().resumeMusic();
    engine.sound().resumeAllEffects();
}

}  // namespace game
