/*
 * Builds the main screen and routes its touches to the level select, the parents' gate or the end
 * of the program. init places the sprites, then lets showRest adjust the padlock from the shared
 * gateRest state, so a rest begun at the gate carries on here with the time it has left.
 * touchesBegan tests the padlock before Play. A hold on the padlock leads to the gate, while a
 * press on Play sets a timer that calls goToPlayArea. The restRing pointer doubles as the flag
 * that the padlock is resting.
 */
#include "hello_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

    // One branch runs, so either calmGlow or confetti stays null for the life of the screen.
    if (rules.calm) {
        // A still, soft light where the confetti would fall.
        core::Sprite& glow = addSprite("softGlow.png", {windowSize.width * 0.5f, 640 * scaleY}, 1);
        glow.setScale(scaleX * 6, scaleY * 2.5f);
        calmGlow = &glow;
    } else {
        auto particles = core::ParticleSystem::fromFile("fallingConfeti.plist");
        particles->setPosition({windowSize.width * 0.5f, 700 * scaleY});
        particles->setScale(scaleX, scaleY);
        particles->setDuration(-1);
        particles->setIdleMotion(true);  // it drifts down slowly enough to show at half rate
        confetti = &addChild(std::move(particles), 1);
    }

    playButton = &addSprite("btnPlay.png", place(730, 195), 1);
    // Starts at zero size so that the first action below makes the button grow out of nothing.
    playButton->setScale(scaleX * 0, scaleY * 0);
    const float bigX = float(double(scaleX) * 1.2), bigY = float(double(scaleY) * 1.2);
    const float smallX = float(double(scaleX) * 0.9), smallY = float(double(scaleY) * 0.9);
    // Growth starts at 0.5 s, passes full size to reach 1.2 times at 1 s, and settles at full size
    // at 1.5 s.
    playButton->run(core::sequence(core::delay(0.5), core::scaleTo(0.5, bigX, bigY),
                                   core::scaleTo(0.5, scaleX, scaleY)));
    // A round lasts 1.2 + 0.8 + 0.8 = 2.8 s: a wait, a shrink to 0.9 and a return to full size.
    playButton->run(core::repeatForever(core::sequence(core::delay(1.2), core::scaleTo(0.8, smallX, smallY),
                                                       core::scaleTo(0.8, scaleX, scaleY))));
    parentsButton = &addSprite("btnParents.png", place(60, 60), 1);
    sayAfter(kTuning.letsPlayAfter, content::kLetsPlayLine);
    // Has to follow the creation of parentsButton, whose texture and position showRest uses.
    showRest();
    startFocus();
    return true;
}

// Only Play: the padlock is for grown-ups, who touch.
std::vector<FocusSpot> HelloWorld::focusSpots() const { return {spotOf(*playButton, playButton->position())}; }

namespace {
constexpr int kRestFrames = 12;  // restRing12.png (full) … restRing1.png, a twelfth less each
}

void HelloWorld::showRest() {
    const GateRest& rest = gateRest();
    const double now = engine().time();
    if (!rest.resting(now)) return;
    parentsButton->setTexture(engine().textures().get("btnParents_resting.png"), "btnParents_resting.png");
    // The ring shows what is left of the rest, a twelfth at a time.
    const double step = rest.length / kRestFrames, left = rest.until - now;
    // Rounding up keeps a part-used twelfth on show, and the clamp keeps the number within the
    // pictures that exist, 1 to 12.
    const int shown = std::clamp(int(std::ceil(left / step)), 1, kRestFrames);
    std::vector<std::string> after;
    for (int f = shown - 1; f >= 1; --f) after.push_back("restRing" + std::to_string(f) + ".png");
    restRing = &addSprite("restRing" + std::to_string(shown) + ".png", parentsButton->position(), 2);
    // Clearing restRing is what lets touchesBegan accept the padlock again; the normal picture
    // returns in the same step.
    auto end = core::call([this] {
        restRing->removeFromParent();
        restRing = nullptr;
        parentsButton->setTexture(engine().textures().get("btnParents.png"), "btnParents.png");
    });
    // The first picture stands for the part-used twelfth, the later ones for a full step. With a
    // length of 60 and 32 left, step is 5, 6.4 rounds up to picture 7, and first is 32 - 30 = 2;
    // pictures 6 to 1 then take 5 each, so the ring goes exactly when the rest ends. When picture
    // 1 is already showing, after is empty and first is all the time left.
    const double first = left - step * double(shown - 1);
    if (after.empty())
        restRing->run(core::sequence(core::delay(first), std::move(end)));
    else
        restRing->run(core::sequence(core::delay(first), core::animateFrames(std::move(after), step), std::move(end)));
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
        // A resting padlock still swallows the touch, so it does not go on to the Play test.
        if (restRing) return;
        startHold(*parentsButton, kTuning.padlockHold, [this] {
            engine().sound().playEffect("nextPreviousBtnClick.mp3");
            onceAssetsIn({60, 60}, [] { engine().replaceScene(parentsGateScene()); });
        });
        return;
    }
    if (!playButton->boundingBox().contains(touchPoint)) return;
    engine().sound().playEffect("play_btn_click.mp3");
    playButton->run(core::sequence(core::scaleTo(0.3, scaleX + scaleX, scaleY + scaleY),
                                   core::scaleTo(0.3, scaleX, scaleY)));
    // The delay leaves the press animation and its sound some time before the screen changes.
    timers().once("goToPlayArea", kTuning.playPressToLevels, [this] { goToPlayArea(); });
}

void HelloWorld::touchesMoved(core::TouchSet touches) { moveDuringHold(touches); }
void HelloWorld::touchesEnded(core::TouchSet touches) { releaseHold(touches); }
void HelloWorld::touchesCancelled(core::TouchSet touches) { releaseHold(touches); }

void HelloWorld::backKeyPressed() {
    backKeyThen(*parentsButton, [] { engine().end(); });
}

}  // namespace game
