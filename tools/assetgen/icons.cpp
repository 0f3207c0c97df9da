#include "icons.h"

#include <algorithm>
#include <cmath>

#include "shapes.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Paints `piece` centred on (cx, cy), turned by `degrees` clockwise.
void paintCentred(cairo_t* cr, Canvas& piece, double cx, double cy, double degrees) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, degrees * kPi / 180);
    cairo_set_source_surface(cr, piece.surface(), -piece.width() / 2.0, -piece.height() / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

const std::vector<int>& appIconSizes() {
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

void drawAppIcon(Canvas& c) {
    cairo_t* cr = c.cr();
    const double s = c.width();
    // Themes leave a little air round an icon; the tile keeps to it.
    // Whole pixels for the margin and the rim keep the small sizes sharp.
    const double m = std::max(1.0, std::floor(s / 16)), side = s - 2 * m, r = side * 0.22;
    const double rim = std::max(1.0, std::round(s / 40));

    roundedRect(cr, m + rim / 2, m + rim / 2, side - rim, side - rim, r);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, m, 0, m + side);
    const Rgb top = hex(0x7fd0ff), low = hex(0xd8f3ff);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, low.r, low.g, low.b);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);

    // A green hill along the bottom, as on the main screen.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, s);
    cairo_curve_to(cr, s * 0.3, s * 0.62, s * 0.7, s * 0.92, s, s * 0.7);
    cairo_line_to(cr, s, s);
    cairo_close_path(cr);
    setColor(cr, hex(0x7cd05a));
    cairo_fill(cr);
    cairo_restore(cr);

    roundedRect(cr, m + rim / 2, m + rim / 2, side - rim, side - rim, r);
    setColor(cr, hex(0x2b2440));
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);

    const Rgb yellow = hex(0xffd21f);
    if (s < 48) {
        // Too small for a shadow to read, and for a piece's thick outline: one big star.
        starPath(cr, s / 2, s / 2 + side * 0.04, side * 0.42, side * 0.19);
        setColor(cr, yellow);
        cairo_fill_preserve(cr);
        setColor(cr, hex(0x2b2440));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, std::max(1.0, s / 24));
        cairo_stroke(cr);
        return;
    }
    // The game in one picture: a star's shadow, and the star on its way in to it, with a red
    // circle already home.
    const Size starSize = pieceSize(ShapeKind::Star, int(std::lround(side * 0.54)));
    Canvas star(starSize.w, starSize.h), shadow(starSize.w, starSize.h);
    drawPiece(star, ShapeKind::Star, yellow);
    drawSilhouette(star, shadow, ShapeKind::Star);
    const Size circleSize = pieceSize(ShapeKind::Circle, int(std::lround(side * 0.3)));
    Canvas circle(circleSize.w, circleSize.h);
    drawPiece(circle, ShapeKind::Circle, hex(0xe8383d));

    paintCentred(cr, shadow, m + side * 0.64, m + side * 0.63, 0);
    paintCentred(cr, circle, m + side * 0.24, m + side * 0.74, 0);
    paintCentred(cr, star, m + side * 0.38, m + side * 0.36, -14);
}

void writeAppIcons(const std::filesystem::path& out, const std::string& name) {
    // Sizes an older generator drew would otherwise be installed for ever.
    std::filesystem::remove_all(out / "hicolor");
    for (int size : appIconSizes()) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const auto dir = out / "hicolor" / folder / "apps";
        std::filesystem::create_directories(dir);
        Canvas c(size, size);
        drawAppIcon(c);
        c.save(dir / (name + ".png"));
    }
}

}  // namespace assetgen
