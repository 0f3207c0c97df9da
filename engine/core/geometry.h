#pragma once
// Plain value types shared by the whole engine. Design units unless a name says pixels.

#include <algorithm>
#include <cstdint>

namespace core {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Axis-aligned box; containment includes every edge.
struct Rect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
    float width() const { return maxX - minX; }
    float height() const { return maxY - minY; }
    // Sharing an edge counts, as it does for contains().
    bool overlaps(const Rect& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

// 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine then(const Affine& outer) const {
        return {outer.a * a + outer.c * b,   outer.b * a + outer.d * b,
                outer.a * c + outer.c * d,   outer.b * c + outer.d * d,
                outer.a * tx + outer.c * ty + outer.tx, outer.b * tx + outer.d * ty + outer.ty};
    }
};

}  // namespace core
