#pragma once
// The sums the parents' gate asks, in words a small child cannot read. The asset generator
// draws question K (1-based) as gateQuestionK.png; the gate checks the answer beside it. Every
// answer has two digits (10 … 19), typed on the gate's number pad, so a guess is right one
// time in a hundred.

#include <array>

namespace content {

struct GateQuestion {
    const char* words;
    int answer;
};

inline constexpr std::array<GateQuestion, 10> kGateQuestions{{
    {"seven plus eight", 15},
    {"six plus five", 11},
    {"nine plus four", 13},
    {"eight plus eight", 16},
    {"nine plus nine", 18},
    {"seven plus three", 10},
    {"eight plus four", 12},
    {"nine plus five", 14},
    {"eight plus nine", 17},
    {"ten plus nine", 19},
}};
inline constexpr int kGateAnswerDigits = 2;

}  // namespace content
