#pragma once
// The two values of the balloon celebration that outlive every level scene: how many balloons
// the process has released (the n-th carries tag kBalloonTagBase + n, so tags never repeat) and
// the colour of the current celebration (0 until its first balloon draws one, then 1 … 4).

namespace game {

inline constexpr int kBalloonTagBase = 9000000;
inline constexpr int kBalloonColours = 4;

extern int balloonCounter;
extern int selectedBalloon;

}  // namespace game
