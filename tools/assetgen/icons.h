#pragma once
// The application icon: the game's own pieces on a sky tile, drawn afresh at each size so the
// small ones stay crisp rather than being shrunk from a big one.

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace assetgen {

// The sizes a desktop's icon theme looks for, in pixels.
const std::vector<int>& appIconSizes();

// Draws the icon filling the square canvas.
void drawAppIcon(Canvas& c);

// Writes OUT/hicolor/NxN/apps/NAME.png for every size; throws on failure.
void writeAppIcons(const std::filesystem::path& out, const std::string& name);

}  // namespace assetgen
