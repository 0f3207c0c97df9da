#pragma once
// How big each piece may be. The level table fixes where silhouettes lie and where pieces
// wait; the pictures have to fit around those numbers, so their sizes are worked out here.

#include <array>
#include <vector>

#include "content/level_table.h"
#include "shapes.h"

namespace assetgen::layout {

// The side panel, centred where the level scene puts it; its left part hangs off screen.
inline constexpr double kPanelX = 76, kPanelY = 340;
inline constexpr int kPanelWidth = 180, kPanelHeight = 700;
inline constexpr double panelRight() { return kPanelX + kPanelWidth / 2.0; }
inline constexpr double panelTop() { return kPanelY + kPanelHeight / 2.0; }

// Back and Next buttons of a level, and the Next button's swing once it comes alive.
inline constexpr int kCornerButtonSide = 100;
inline constexpr double kBackX = 950, kBackY = 630, kNextX = 950, kNextY = 65, kNextSwing = 15;

inline constexpr int kMaxSide = 150;  // larger pieces crowd the board
inline constexpr double kMargin = 4;  // air between things that must not touch

struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box& o, double gap) const {
        return x0 < o.x1 + gap && o.x0 < x1 + gap && y0 < o.y1 + gap && o.y0 < y1 + gap;
    }
};

// Box of a w × h picture centred on (x, y), scaled, and turned by up to `degrees` either way.
Box boxAround(double x, double y, double w, double h, double scale = 1, double degrees = 0);

// Piece sizes of one level, shape K at [K - 1]: all pieces grow together and each stops at
// the first rule it would break (board, buttons, panel, neighbours in the panel).
std::vector<Size> pieceSizes(const content::LevelRecord& level, const std::vector<ShapeKind>& kinds);

}  // namespace assetgen::layout
