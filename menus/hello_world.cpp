#include "hello_world.h"

#include "app/screens.h"
#include "app/tuning.h"
#include "content/voice_lines.h"
#include "engine/core/sound_engine.h"

#ifndef SHAPE_AD_UNIT_ID
#error "SHAPE_AD_UNIT_ID comes from the build settings"
#endif

namespace game {

std::unique_ptr<core::Scene> mainScreenScene() { return sceneWith<HelloWorld>(); }

bool HelloWorld::init() {
    initLayout();
    engine().host().openURL(SHAPE_AD_UNIT_ID);

    backgroundSprite = &addSprite("bg_mainscreen.png", windowCentre(), 0);

    const float titleX = windowSize.width * 0.5f;
    titleSprite = &addSprite("title.png", {titleX, 600 * scaleY + 600 * scaleY}, 1);
    titleSprite->run(core::sequence(core::moveTo(0.2, {titleX, 460 * scaleY}),  // drop past the rest
                                    core::moveTo(0.2, {titleX, 540 * scaleY})));  // and bounce back

    auto particles = core::ParticleSystem::fromFile("fallingConfeti.plist");
    particles->setPosition({windowSize.width * 0.5f, 700 * scaleY});
    particles->setScale(scaleX, scaleY);
    particles->setDuration(-1);
    confetti = &addChild(std::move(particles), 1);

    playButton = &addSprite("btnPlay.png", place(730, 195), 1);
    playButton->setScale(scaleX * 0, scaleY * 0);
    const float bigX = float(double(scaleX) * 1.2), bigY = float(double(scaleY) * 1.2);
    const float smallX = float(double(scaleX) * 0.9), smallY = float(double(scaleY) * 0.9);
    playButton->run(core::sequence(core::delay(0.5), core::scaleTo(0.5, bigX, bigY),
                                   core::scaleTo(0.5, scaleX, scaleY)));
    playButton->run(core::repeatForever(core::sequence(core::delay(1.2), core::scaleTo(0.8, smallX, smallY),
                                                       core::scaleTo(0.8, scaleX, scaleY))));
    parentsButton = &addSprite("btnParents.png", place(60, 60), 1);
    sayAfter(kTuning.letsPlayAfter, content::kLetsPlayLine);
    return true;
}

void HelloWorld::goToPlayArea() {
    onceAssetsIn({730, 195}, [] {
        silenceThenClick("nextPreviousBtnClick.mp3");
        engine().replaceScene(levelSelectScene());
    });
}

void HelloWorld::touchesBegan(core::TouchSet touches) {
    reduceTouch(touches);
    if (parentsButton->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        onceAssetsIn({60, 60}, [] { engine().replaceScene(parentsGateScene()); });
        return;
    }
    if (!playButton->boundingBox().contains(touchPoint)) return;
    engine().sound().playEffect("play_btn_click.mp3");
    playButton->run(core::sequence(core::scaleTo(0.3, scaleX + scaleX, scaleY + scaleY),
                                   core::scaleTo(0.3, scaleX, scaleY)));
    timers().once("goToPlayArea", kTuning.playPressToLevels, [this] { goToPlayArea(); });
}

void HelloWorld::backKeyPressed() {
    backKeyThen(*parentsButton, [] { engine().end(); });
}

}  // namespace game
