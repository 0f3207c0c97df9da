#pragma once
// The level select screen's small sign that progress is not being saved: a storage disk with a
// red alert dot. No words: it is for the parent, and the parents' screen says why.

#include "canvas.h"

namespace assetgen {

inline constexpr int kSaveSignSide = 72;
inline constexpr const char* kSaveSignFile = "saveSign.png";

void drawSaveSign(Canvas& c);

}  // namespace assetgen
