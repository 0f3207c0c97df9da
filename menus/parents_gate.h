#pragma once
// The way into the parents' corner: a sum in words that a small child cannot read, and six
// numbered buttons in a random order. The right one opens the parents' screen; a wrong one,
// the back button or the Back key go back to the main screen.

#include <array>

#include "app/screen_layer.h"
#include "content/gate_questions.h"

namespace game {

class ParentsGate final : public ScreenLayer {
public:
    bool init();
    void touchesBegan(core::TouchSet touches) override;
    void backKeyPressed() override;
    std::string_view screenName() const override { return "ParentsGate"; }

    int answer = 0;
    core::Sprite* question = nullptr;
    core::Sprite* backButton = nullptr;
    std::array<core::Sprite*, content::kGateAnswerCount> answerButtons{};
    std::array<int, content::kGateAnswerCount> answerValues{};  // the number each button shows
};

}  // namespace game
