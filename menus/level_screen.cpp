#include "level_screen.h"

#include "app/screens.h"
#include "app/tuning.h"
#include "content/voice_lines.h"
#include "engine/core/sound_engine.h"
#include "engine/core/format.h"

namespace game {
namespace {

// Grid place of each level button in design units. The third row takes its x from the button
// above it in the second row, so the two rows line up whatever the scale.
struct GridPlace {
    float x, y;
    int copyXFrom;  // level number whose button's x is used, or 0 to use x
};
constexpr std::array<GridPlace, content::kLevelCount> kGrid{{
    {200, 565, 0}, {410, 565, 0}, {620, 565, 0}, {830, 565, 0},
    {110, 405, 0}, {310, 405, 0}, {510, 405, 0}, {710, 405, 0}, {915, 405, 0},
    {0, 245, 5},   {0, 245, 6},   {0, 245, 7},   {0, 245, 8},   {0, 245, 9},
    {140, 90, 0},  {365, 90, 0},  {590, 90, 0},
}};

constexpr int kLevelButtonTagBase = 100;

}  // namespace

std::unique_ptr<core::Scene> levelSelectScene() { return sceneWith<LevelScreen>(); }

bool LevelScreen::init() {
    initLayout();
    engine().host().openURL("Admob_Intertitial");

    addSprite("bg_levelscreen.png", windowCentre(), 0);
    backButton = &addSprite("btnBack.png", place(50, 620), 1);

    for (int n = 1; n <= content::kLevelCount; ++n) {
        const GridPlace& g = kGrid[size_t(n - 1)];
        core::Vec2 at = place(g.x, g.y);
        if (g.copyXFrom) at.x = levelButtons[size_t(g.copyXFrom - 1)]->x();
        core::Sprite& button = addSprite(core::numbered("level", n) + ".png", at, 1);
        button.setTag(kLevelButtonTagBase + n);
        levelButtons[size_t(n - 1)] = &button;

        const bool done = engine().settings().getInt(core::numbered("Level", n)) == 1;
        completionStars[size_t(n - 1)] = &addSprite(done ? "star_light.png" : "star_dark.png", button.position(), 2);
    }
    // A small wordless sign in the corner while progress cannot be saved: the parent notices,
    // the child is not scolded. The parents' screen says why.
    if (engine().settings().saveFailed()) saveSign = &addSprite("saveSign.png", place(978, 722), 1);
    sayAfter(kTuning.pickPictureAfter, content::kPickPictureLine);
    startFocus();
    return true;
}

std::vector<FocusSpot> LevelScreen::focusSpots() const {
    std::vector<FocusSpot> spots;
    for (const core::Sprite* button : levelButtons) spots.push_back(spotOf(*button, button->position()));
    spots.push_back(spotOf(*backButton, backButton->position()));
    return spots;
}

void LevelScreen::goToLevelScreen() {
    if (chosenLevel >= 3 && chosenLevel <= content::kLevelCount) engine().replaceScene(levelScene(chosenLevel));
}

void LevelScreen::goBackToMainScreen() { engine().replaceScene(mainScreenScene()); }

void LevelScreen::touchesBegan(core::TouchSet touches) {
    reduceTouch(touches);
    if (backButton->boundingBox().contains(touchPoint)) {
        pressBack(*backButton, [this] {
            engine().sound().playEffect("nextPreviousBtnClick.mp3");
            // The sum is a float; the factors are applied in double and the result narrowed.
            const float sum = scaleX + scaleY;
            backButton->run(core::sequence(core::scaleTo(0.3, float(double(sum) * 1.5 * 0.5)),
                                           core::scaleTo(0.3, float(double(sum) * 0.5))));
            timers().once("goBackToMainScreen", kTuning.backPressToMain, [this] { goBackToMainScreen(); });
        });
        return;
    }
    for (int n = 1; n <= content::kLevelCount; ++n) {
        if (!levelButtons[size_t(n - 1)]->boundingBox().contains(touchPoint)) continue;
        if (n <= 2) {
            engine().replaceScene(levelScene(n));
        } else {
            chosenLevel = n;
            goToLevelScreen();
        }
        return;
    }
}

void LevelScreen::touchesMoved(core::TouchSet touches) {
    reduceTouch(touches);
    moveDuringBack(touches);
}

void LevelScreen::touchesEnded(core::TouchSet touches) { releaseBack(touches); }
void LevelScreen::touchesCancelled(core::TouchSet touches) { releaseBack(touches); }

void LevelScreen::backKeyPressed() {
    backKeyThen(*backButton, [] {
        engine().sound().stopAllEffects();
        engine().replaceScene(mainScreenScene());
    });
}

}  // namespace game
