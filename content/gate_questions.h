#pragma once
// The sums the parents' gate asks, in words a small child cannot read. The asset generator
// draws question K (1-based) as gateQuestionK.png; the gate checks the answer beside it. The
// six answer buttons show kGateLowestAnswer and the five numbers after it.

#include <array>

namespace content {

struct GateQuestion {
    const char* words;
    int answer;
};

inline constexpr std::array<GateQuestion, 6> kGateQuestions{{
    {"three plus four", 7},
    {"two plus six", 8},
    {"five plus four", 9},
    {"four plus six", 10},
    {"three plus three", 6},
    {"two plus three", 5},
}};
inline constexpr int kGateLowestAnswer = 5;
inline constexpr int kGateAnswerCount = 6;

}  // namespace content
