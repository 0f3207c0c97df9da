/*
 * Asks one randomly picked question and takes its answer digit by digit from an on-screen number
 * pad. The string typed holds the whole state of the entry: the slot pictures are drawn from it,
 * and its length tells whether the answer is complete. touchesBegan passes a key's digit to
 * typeDigit, which compares the number once the slots are full and reports the result to the
 * shared gateRest. The main screen reads that same state when it is built, which is how a wrong
 * answer comes to rest the padlock.
 */
#include "parents_gate.h"

#include "app/play_rules.h"
#include "app/screens.h"
#include "content/parents_words.h"
#include "engine/core/sound_engine.h"

namespace game {
namespace {

// Where key d sits: 1 … 5 on the upper row, 6 … 9 and 0 below, as on a phone turned sideways.
core::Vec2 keyPlace(int digit) {
    // Slots count from 0 along the upper row and on into the lower one, with 0 last. Key 7 has
    // slot 6: column 1, so x is 232 + 140 = 372, and y is 170.
    const int slot = digit == 0 ? 9 : digit - 1;
    return {232 + 140 * float(slot % 5), slot < 5 ? 320.0f : 170.0f};
}

// With "4" typed, slot 0 gets gateSlot4.png and slot 1 the blank gateSlot.png.
std::string slotImage(const std::string& typed, size_t i) {
    return i < typed.size() ? "gateSlot" + std::string(1, typed[i]) + ".png" : "gateSlot.png";
}

}  // namespace

std::unique_ptr<core::Scene> parentsGateScene() { return sceneWith<ParentsGate>(); }

bool ParentsGate::init() {
    initLayout();
    addSprite("bg_parents.png", windowCentre(), 0);
    backButton = &addSprite("btnBack.png", place(70, 690), 1);

    // The remainder keeps the index inside the table, which must not be empty.
    asked = engine().random().next() % content::kGateQuestions.size();
    answer = content::kGateQuestions[asked].answer;
    question = &addSprite(questionImage(), place(540, 630), 1);

    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = &addSprite(slotImage(typed, i), place(452 + 120 * float(i), 470), 1);
    takeBack = &addSprite("gateKeyBack.png", place(712, 470), 1);
    for (int d = 0; d < 10; ++d) {
        const core::Vec2 at = keyPlace(d);
        keys[size_t(d)] = &addSprite("gateKey" + std::to_string(d) + ".png", place(at.x, at.y), 1);
    }
    return true;
}

std::string ParentsGate::questionImage() const {
    // Picture numbers start at 1 while asked starts at 0. This plain name is also the fallback for
    // the localized picture.
    const std::string asks = "gateQuestion" + std::to_string(asked + 1) + ".png";
    return pictureOr(content::localizedPicture(asks, chosenLanguage(currentParentOptions())), asks);
}

// The browser brings a language's words after the gate may have asked in English.
void ParentsGate::assetsAdded() {
    const std::string image = questionImage();
    question->setTexture(engine().textures().get(image), image);
}

void ParentsGate::showSlots() {
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string image = slotImage(typed, i);
        slots[i]->setTexture(engine().textures().get(image), image);
    }
}

// Expects a digit from 0 to 9 and at least one free slot; touchesBegan sees to both. The slots are
// redrawn before the length test, so the last digit is shown too.
void ParentsGate::typeDigit(int digit) {
    typed += char('0' + digit);
    showSlots();
    if (typed.size() < slots.size()) return;
    // The digits are read as one decimal number: "4" then "2" gives 42, and "07" counts as 7.
    if (std::stoi(typed) == answer) {
        gateRest().rightAnswer();
        engine().replaceScene(parentsScene());
    } else {
        // Recorded before the main screen is made, because its init looks at gateRest to decide
        // whether to show the ring.
        gateRest().wrongAnswer(engine().time());
        engine().replaceScene(mainScreenScene());
    }
}

void ParentsGate::takeBackDigit() {
    if (typed.empty()) return;
    typed.pop_back();
    showSlots();
}

void ParentsGate::touchesBegan(core::TouchSet touches) {
    reduceTouch(touches);
    // Decided: the screen is going, and nothing more is typed.
    if (typed.size() >= slots.size()) return;
    if (backButton->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        engine().replaceScene(mainScreenScene());
        return;
    }
    if (takeBack->boundingBox().contains(touchPoint)) {
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        takeBackDigit();
        return;
    }
    for (int d = 0; d < 10; ++d) {
        if (!keys[size_t(d)]->boundingBox().contains(touchPoint)) continue;
        engine().sound().playEffect("nextPreviousBtnClick.mp3");
        typeDigit(d);
        return;
    }
}

void ParentsGate::backKeyPressed() { engine().replaceScene(mainScreenScene()); }

}  // namespace game
