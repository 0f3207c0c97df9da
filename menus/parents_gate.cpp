#include "parents_gate.h"

#include <string>
#include <utility>

#include "app/screens.h"
#include "engine/core/sound_engine.h"

namespace game {

std::unique_ptr<core::Scene> parentsGateScene() { return sceneWith<ParentsGate>(); }

bool ParentsGate::init() {
    initLayout();
    auto& random = engine().random();
    addSprite("bg_parents.png", windowCentre(), 0);
    backButton = &addSprite("btnBack.png", place(70, 690), 1);

    const size_t asked = random.next() % content::kGateQuestions.size();
    answer = content::kGateQuestions[asked].answer;
    question = &addSprite("gateQuestion" + std::to_string(asked + 1) + ".png", place(512, 545), 1);

    for (size_t i = 0; i < answerValues.size(); ++i) answerValues[i] = content::kGateLowestAnswer + int(i);
    for (size_t i = answerValues.size() - 1; i > 0; --i) std::swap(answerValues[i], answerValues[random.next() % (i + 1)]);
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        const float x = 312 + 200 * float(i % 3), y = i < 3 ? 370 : 170;
        answerButtons[i] = &addSprite("gateAnswer" + std::to_string(answerValues[i]) + ".png", place(x, y), 1);
    }
    return true;
}

void ParentsGate::touchesBegan(core::TouchSet touches) {
    reduceTouch(touches);
    if (backButton->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        engine().replaceScene(mainScreenScene());
        return;
    }
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        if (!answerButtons[i]->boundingBox().contains(touchPoint)) continue;
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        engine().replaceScene(answerValues[i] == answer ? parentsScene() : mainScreenScene());
        return;
    }
}

void ParentsGate::backKeyPressed() { engine().replaceScene(mainScreenScene()); }

}  // namespace game
