#pragma once
// The way into the parents' corner: a sum in words that a small child cannot read, and six
// numbered buttons in a random order. The right one opens the parents' screen; a wrong one,
// the back button or the Back key go back to the main screen.

#include <array>

#include "app/screen_layer.h"

namespace game {

struct GateQuestion {
    int picture;  // gateQuestionK.png
    int answer;
};
// The questions the pictures ask, in the pictures' order.
inline constexpr std::array<GateQuestion, 6> kGateQuestions{{{1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 6}, {6, 5}}};
inline constexpr int kGateLowestAnswer = 5;  // the buttons show 5 … 10

class ParentsGate final : public ScreenLayer {
public:
    bool init();
    void touchesBegan(core::TouchSet touches) override;
    void backKeyPressed() override;
    std::string_view screenName() const override { return "ParentsGate"; }

    int answer = 0;
    core::Sprite* question = nullptr;
    core::Sprite* backButton = nullptr;
    std::array<core::Sprite*, 6> answerButtons{};
    std::array<int, 6> answerValues{};  // the number each button shows
};

}  // namespace game
