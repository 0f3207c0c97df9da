/*
 * Configures the running engine at launch, fixed defaults first and the parents' stored options
 * over them, and opens the main screen last. Going to the background stops the loop and quiets the
 * sound; coming back restores both.
 */
#include "game_app.h"

#include "engine/core/sound_engine.h"
#include "engine/core/engine.h"
#include "play_rules.h"
#include "screens.h"

namespace game {

bool GameApp::launched() {
    auto& engine = core::Engine::current();
    engine.attachView();
    engine.setShowStats(false);
    engine.setFrameInterval(1.0 / 60);
    engine.sound().setMusicVolume(0.2f);
    // Full volume and the stretched fit unless a parent chose otherwise.
    const ParentOptions options = currentParentOptions();
    engine.sound().setEffectsVolume(effectsVolumeLevel(options.volume));
    engine.setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
    // Replaces the ExactFit just set when keepShape is on, so it has to come after
    // setDesignResolution.
    applyViewFit(engine, options);
    speechMemory() = {};
    gateRest() = {};
    engine.setRestAfter(options.rest ? kTuning.restAfter : 0);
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
