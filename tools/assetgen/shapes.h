#pragma once
// The puzzle pieces: a catalogue of outlines a small child can name, each drawn as a coloured
// piece and as its silhouette with the very same opaque outline.

#include "canvas.h"

namespace assetgen {

enum class ShapeKind {
    Circle, Square, Triangle, Star, Heart, Gem, Moon, Flower, Fish, House, Car, Cloud, Leaf, Tree, Boat,
    Rocket, Apple, Sun, Hexagon, Drop, Mushroom, Umbrella, Butterfly, Bell, Crown, Pentagon, IceCream,
    Cat, Bolt, Carrot,
};

const char* shapeName(ShapeKind kind);

struct Size {
    int w = 0;
    int h = 0;
};

// Pixel size of a piece image whose longer side is `side`; the other side follows the outline.
Size pieceSize(ShapeKind kind, int side);

// Draws the piece on a transparent canvas of exactly pieceSize(kind, longer side).
void drawPiece(Canvas& canvas, ShapeKind kind, Rgb color);

// Fills `out` (same size as `piece`) with the dark, solid silhouette in one tone with a pale
// rim: every pixel's coverage is the piece's, so a snapped piece hides its silhouette exactly.
void drawSilhouette(Canvas& piece, Canvas& out, ShapeKind kind);

}  // namespace assetgen
