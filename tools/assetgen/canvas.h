#pragma once
// Small helpers over cairo shared by every drawing file: an owned image surface, colours,
// a seeded random source and a few paths that recur (rounded boxes, stars, outlined text).

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// 0xRRGGBB, as designers write colours.
constexpr Rgb hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);  // towards white
Rgb darker(Rgb c, double t);   // towards black

void setColor(cairo_t* cr, Rgb c, double alpha = 1);

// An ARGB image with its drawing context; frees both.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Premultiplied BGRA words, rows `stride()` bytes apart; flushes pending drawing first.
    uint32_t* pixels();
    int stride() const;
    // Throws on failure, so a broken pack never looks complete.
    void save(const std::filesystem::path& path);

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// SplitMix64: tiny, seedable and the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    explicit Rng(std::string_view name);  // seeded from the asset's name
    uint64_t next();
    double uniform();                      // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A star of `points` tips around (cx, cy), first tip straight up.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5, double turn = 0);

// Strokes and fills the current path the way all lettering here looks: dark rim, white rim,
// then the fill shaded from `top` to `bottom`.
void paintOutlined(cairo_t* cr, double size, Rgb fill, double rim, double top, double bottom);

// Big friendly text centred on (cx, cy): dark rim, white rim, then the fill.
void outlinedText(cairo_t* cr, std::string_view text, double cx, double cy, double size, Rgb fill,
                  double rim = 0.12);

// A glossy round button face filling the square of side `d` at the origin, with the lower
// rim darker so it reads as something to press.
void roundButton(cairo_t* cr, double d, Rgb face);

}  // namespace assetgen
