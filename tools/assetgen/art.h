#pragma once
// What every picture of the pack looks like. Each function draws onto a canvas the caller
// has made at the size given beside it; main.cpp decides the file names.

#include <vector>

#include "canvas.h"
#include "shapes.h"

namespace assetgen {

struct PieceArt {
    ShapeKind kind;
    Rgb color;
};

// Shape K of level N at [K - 1], one theme per level.
const std::vector<PieceArt>& levelPieces(int level);
const char* levelTheme(int level);
// "red", "sky", …: the first half of a piece's voice key.
const char* colourName(Rgb color);

void drawLevelBackground(Canvas& c, int level);  // 1024 × 768
void drawMainBackground(Canvas& c);              // 1024 × 768
void drawLevelSelectBackground(Canvas& c);       // 1024 × 768

inline constexpr int kTitleWidth = 760, kTitleHeight = 210;
inline constexpr int kPlaySide = 180;
inline constexpr int kLevelButtonWidth = 150, kLevelButtonHeight = 130;
inline constexpr int kStarImageWidth = 190, kStarImageHeight = 170;
inline constexpr int kBalloonWidth = 120, kBalloonHeight = 180;
inline constexpr int kBalloonColors = 4, kPopFrames = 5;

void drawTitle(Canvas& c);
void drawPlayButton(Canvas& c);
void drawBackButton(Canvas& c);  // layout::kCornerButtonSide square
void drawNextButton(Canvas& c);
void drawLevelButton(Canvas& c, int level);
void drawCompletionStar(Canvas& c, bool lit);
void drawSidePanel(Canvas& c);  // layout::kPanelWidth × kPanelHeight
void drawBalloon(Canvas& c, int color);
void drawBalloonPop(Canvas& c, int color, int frame);  // frame 1 … kPopFrames
void drawConfettiParticle(Canvas& c);                   // 32 × 32
void drawSparkleParticle(Canvas& c);                    // 64 × 64
void drawFocusRing(Canvas& c);                          // 128 × 128, focusRing.png
void drawSoftGlow(Canvas& c);                           // 128 × 128, softGlow.png

}  // namespace assetgen
