#pragma once
// The way into the parents' corner, reached by holding the main screen's padlock: a sum in
// words that a small child cannot read, answered with two digits on a large number pad. The
// second digit decides: right opens the parents' screen; wrong goes back to the main screen
// and rests the padlock (GateRest). A take-back key removes a first digit typed wrong. The
// back button and the Back key go back to the main screen, with no rest.

#include <array>
#include <string>

#include "app/screen_layer.h"
#include "content/gate_questions.h"

namespace game {

class ParentsGate final : public ScreenLayer {
public:
    bool init();
    void touchesBegan(core::TouchSet touches) override;
    void backKeyPressed() override;
    std::string_view screenName() const override { return "ParentsGate"; }
    void assetsAdded() override;

    void typeDigit(int digit);
    void takeBackDigit();

    int answer = 0;
    std::string typed;  // the digits so far
    core::Sprite* question = nullptr;
    core::Sprite* backButton = nullptr;
    core::Sprite* takeBack = nullptr;
    std::array<core::Sprite*, 10> keys{};  // keys[d] types d
    std::array<core::Sprite*, content::kGateAnswerDigits> slots{};

private:
    void showSlots();
    std::string questionImage() const;  // question `asked` in the screen's language
    size_t asked = 0;                   // in content::kGateQuestions
};

}  // namespace game
