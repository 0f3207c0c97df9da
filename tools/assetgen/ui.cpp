// Buttons, title, side panel, stars, balloons and particle textures.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "art.h"
#include "layout.h"

namespace assetgen {
namespace {

constexpr double kPi = std::numbers::pi;
// The shared dark outline of the arrows, buttons, stars, balloons and focus ring; changing it
// changes them together.
const Rgb kInk = hex(0x2b2140);

// Draws a right-pointing arrow on a 100-unit grid scaled to a button of side d. For the left one x
// becomes d - x, so on a 100 pixel button the tip moves from 76 to 24.
void arrow(cairo_t* cr, double d, bool pointsLeft) {
    const double s = d / 100;
    cairo_save(cr);
    if (pointsLeft) {
        cairo_translate(cr, d, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_move_to(cr, 30 * s, 40 * s);
    cairo_line_to(cr, 52 * s, 40 * s);
    cairo_line_to(cr, 52 * s, 24 * s);
    cairo_line_to(cr, 76 * s, 48 * s);
    cairo_line_to(cr, 52 * s, 72 * s);
    cairo_line_to(cr, 52 * s, 56 * s);
    cairo_line_to(cr, 30 * s, 56 * s);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 7 * s);
    // The line is centred on the outline and the white fill then covers its inner half, so a rim
    // of 3.5 units is left outside. The path has to be kept for that fill.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

const Rgb kLevelColors[] = {hex(0xe8383d), hex(0xff8c1a), hex(0xf2b705), hex(0x3cb043), hex(0x1abc9c),
                            hex(0x2e86de), hex(0x9b59d0), hex(0xff5fa8)};

// Only lays down the path; the caller strokes and fills it. The outline is made in a unit square
// and stretched to rx and ry, and the restore comes before any stroke so that the pen is not
// stretched too. It is widest slightly above the centre and narrows to the bottom, where the knot
// goes.
void balloonBody(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_move_to(cr, 0, 1);
    cairo_curve_to(cr, -0.55, 0.9, -1, 0.45, -1, -0.1);
    cairo_curve_to(cr, -1, -0.7, -0.55, -1, 0, -1);
    cairo_curve_to(cr, 0.55, -1, 1, -0.7, 1, -0.1);
    cairo_curve_to(cr, 1, 0.45, 0.55, 0.9, 0, 1);
    cairo_close_path(cr);
    cairo_restore(cr);
}

const Rgb kBalloonPaint[] = {hex(0xe8383d), hex(0x2e86de), hex(0x3cb043), hex(0xffc21f)};

// Colours count from 1, and a number out of range takes the nearest end: 0 gives the first.
// kBalloonColors must not exceed the four paints listed above.
Rgb balloonColor(int color) { return kBalloonPaint[std::clamp(color, 1, kBalloonColors) - 1]; }

}  // namespace

void drawTitle(Canvas& c) {
    cairo_t* cr = c.cr();
    const std::string word = "Shape Puzzle";
    const Rgb letters[] = {hex(0xe8383d), hex(0xff8c1a), hex(0xffd21f), hex(0x3cb043), hex(0x2e86de),
                           hex(0x9b59d0)};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // A trial size for measuring. Text grows in proportion to its font size, so the room divided
    // by the measured size gives the final one: 650 pixels of room for a word measured at 700
    // would give about 93.
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t all;
    cairo_text_extents(cr, word.c_str(), &all);
    // As large as fits with room for the rims and the bobbing.
    const double size = 100 * std::min((kTitleWidth - 50) / all.width, (kTitleHeight - 60) / all.height);
    cairo_set_font_size(cr, size);
    // Measured again, since the centring below needs the extents at the final size. The bearings
    // are subtracted to centre the ink and not the pen position.
    cairo_text_extents(cr, word.c_str(), &all);
    double x = (kTitleWidth - all.width) / 2 - all.x_bearing;
    const double baseline = (kTitleHeight - all.height) / 2 - all.y_bearing;
    int colour = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        // One byte is one letter only because the word is plain ASCII.
        const std::string ch = word.substr(i, 1);
        cairo_text_extents_t e;
        cairo_text_extents(cr, ch.c_str(), &e);
        if (ch != " ") {
            // Letters bob up and down a little, like toy blocks.
            const double bob = (colour % 2 ? -1 : 1) * size * 0.06;
            cairo_move_to(cr, x, baseline + bob);
            cairo_text_path(cr, ch.c_str());
            // The colour counter moves on for letters only, so the space disturbs neither the
            // colours nor the alternating bob. With six colours the seventh letter, the "u", is
            // red again.
            paintOutlined(cr, size, letters[colour++ % 6], 0.09, baseline - size * 0.75, baseline);
        }
        // Added for the space as well, which is what keeps the two words apart.
        x += e.x_advance;
    }
}

void drawPlayButton(Canvas& c) {
    cairo_t* cr = c.cr();
    const double d = kPlaySide;
    roundButton(cr, d, hex(0x3cb043));
    // The triangle sits to the right of the middle on purpose of balance: its corners average x =
    // 0.51 and y = 0.49 of the side, close to the button's centre.
    cairo_move_to(cr, d * 0.4, d * 0.28);
    cairo_line_to(cr, d * 0.74, d * 0.49);
    cairo_line_to(cr, d * 0.4, d * 0.7);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, kInk);
    cairo_set_line_width(cr, d * 0.07);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void drawBackButton(Canvas& c) {
    roundButton(c.cr(), layout::kCornerButtonSide, hex(0xff8c1a));
    arrow(c.cr(), layout::kCornerButtonSide, true);
}

void drawNextButton(Canvas& c) {
    // Raspberry: stands out on grass, sea, sand, snow and dusk alike, and is not the back
    // button's orange.
    roundButton(c.cr(), layout::kCornerButtonSide, hex(0xff2d95));
    arrow(c.cr(), layout::kCornerButtonSide, false);
}

void drawLevelButton(Canvas& c, int level) {
    cairo_t* cr = c.cr();
    const double w = kLevelButtonWidth, h = kLevelButtonHeight;
    // Levels count from 1 and the eight colours repeat, so level 9 is red like level 1. A level of
    // 0 would index before the array.
    const Rgb face = kLevelColors[(level - 1) % 8];
    roundedRect(cr, 0, 0, w, h, 26);
    setColor(cr, kInk);
    cairo_fill(cr);
    // Layers from back to front: the ink leaves a 5 pixel rim around a darker body, and the
    // lighter face laid on it is 10 pixels shorter, so the body shows as a lip along the bottom
    // and the button looks raised.
    roundedRect(cr, 5, 5, w - 10, h - 10, 22);
    setColor(cr, darker(face, 0.3));
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 5, 0, h - 18);
    const Rgb hi = lighter(face, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, face.r, face.g, face.b);
    roundedRect(cr, 5, 5, w - 10, h - 20, 22);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A translucent white strip near the top, the gloss; it goes on after the face and before the
    // number.
    roundedRect(cr, 16, 11, w - 32, 18, 9);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    // The number sits a little low and left, clear of the star in the top right corner.
    outlinedText(cr, std::to_string(level), w / 2 - 6, h / 2 + 4, level > 9 ? 64 : 76, {1, 1, 1}, 0.09);
}

void drawCompletionStar(Canvas& c, bool lit) {
    cairo_t* cr = c.cr();
    // Centred on the level button by the game, so the star goes to the button's top right corner.
    const double cx = kStarImageWidth / 2.0 + kLevelButtonWidth / 2.0 - 10;
    // The star's centre is 10 pixels in from the button's right edge and 6 below its top. With a
    // radius of 28 and 3 pixels of rim it reaches about 21 pixels past the side and 25 above the
    // top, so the star image must be that much larger than the button around the shared centre.
    const double cy = kStarImageHeight / 2.0 - kLevelButtonHeight / 2.0 + 6;
    const double r = 28;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    starPath(cr, cx, cy, r, r * 0.48);
    setColor(cr, kInk, lit ? 1 : 0.75);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    if (lit) {
        // The bright spot is set up and to the left of the centre, which makes the star look
        // rounded.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - 6, cy - 8, 2, cx, cy, r);
        cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.97, 0.7);
        cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.78, 0.05);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    } else {
        // An unlit star is see-through, fill and rim both, so the button behind it shows faintly.
        cairo_set_source_rgba(cr, 0.45, 0.43, 0.55, 0.8);
        cairo_fill(cr);
    }
}

void drawSidePanel(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = layout::kPanelWidth, h = layout::kPanelHeight;
    // The left part lies off screen; only the right edge is rounded.
    roundedRect(cr, -40, 0, w + 40, h, 36);
    setColor(cr, hex(0x8d5524));
    cairo_fill(cr);
    // Starts at the same x as the brown shape but ends 6 pixels short of it at the top, bottom and
    // right, which leaves the brown as a border.
    roundedRect(cr, -40, 6, w + 34, h - 12, 30);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.93, 0.78);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.86, 0.64);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // A dashed line like stitching, 20 pixels from the top and bottom and 34 from the right edge
    // (-40 + w + 6). Its left side lies off the canvas as well.
    roundedRect(cr, -40, 20, w + 6, h - 40, 22);
    const double dash[] = {10, 8};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgba(cr, 0.55, 0.33, 0.14, 0.45);
    cairo_stroke(cr);
}

void drawBalloon(Canvas& c, int color) {
    cairo_t* cr = c.cr();
    const Rgb face = balloonColor(color);
    // The body spans y from 2 to 122. The knot and the string are placed from cy + ry, so they
    // follow if the body is resized.
    const double w = kBalloonWidth, cx = w / 2, cy = 62, rx = 52, ry = 60;
    // String first, so the knot covers its end.
    cairo_move_to(cr, cx, cy + ry + 6);
    cairo_curve_to(cr, cx - 14, cy + ry + 30, cx + 14, cy + ry + 70, cx - 4, kBalloonHeight - 3);
    setColor(cr, kInk, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The knot's tip, at y = 120, is tucked under the body, which is painted later. Its base at
    // 132 covers the start of the string at 128.
    cairo_move_to(cr, cx, cy + ry - 2);
    cairo_line_to(cr, cx + 8, cy + ry + 10);
    cairo_line_to(cr, cx - 8, cy + ry + 10);
    cairo_close_path(cr);
    setColor(cr, darker(face, 0.2));
    cairo_fill_preserve(cr);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    balloonBody(cr, cx, cy, rx, ry);
    setColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    // The highlight circle is off centre, up and to the left, where the white glint is also
    // placed.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 18, cy - 24, 4, cx, cy, ry);
    const Rgb hi = lighter(face, 0.5);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, face.r, face.g, face.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_translate(cr, cx - 22, cy - 28);
    cairo_rotate(cr, -0.6);
    // Turns the unit circle into a tilted oval of 9 by 16. The transform is undone before the
    // fill; the path already holds its final points.
    cairo_scale(cr, 9, 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

// Draws one frame of the burst on the same centre as drawBalloon, so the picture does not jump
// when the balloon is swapped for it. Frames 1 and 2 return early, and any other number is drawn
// as scraps, for which the sizes are meant to be 3 to 5.
void drawBalloonPop(Canvas& c, int color, int frame) {
    cairo_t* cr = c.cr();
    const Rgb face = balloonColor(color);
    const double cx = kBalloonWidth / 2.0, cy = 62;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (frame == 1) {
        // Stretched to bursting.
        balloonBody(cr, cx, cy, 56, 58);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        setColor(cr, lighter(face, 0.15));
        cairo_fill(cr);
        return;
    }
    if (frame == 2) {
        // The bang: a jagged burst with a white heart.
        starPath(cr, cx, cy, 56, 30, 10);
        setColor(cr, kInk);
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        setColor(cr, face);
        cairo_fill(cr);
        starPath(cr, cx, cy, 32, 16, 10, 0.3);
        cairo_set_source_rgb(cr, 1, 1, 0.85);
        cairo_fill(cr);
        return;
    }
    // Frames 3 to 5: scraps fly outwards, shrink and fade.
    const double t = (frame - 2) / 3.0;
    // For frames 3, 4 and 5, t is 1/3, 2/3 and 1: the scraps sit 34, 44 and 54 pixels out, their
    // size falls from about 12 to 9 to 5.6, and their opacity from 0.8 to 0.6 to 0.4.
    const double spread = 24 + 30 * t, size = 14 * (1.1 - t * 0.7), alpha = 1.0 - 0.6 * t;
    for (int i = 0; i < 8; ++i) {
        // Eight scraps 45 degrees apart, turned by 0.3 radians so that they do not line up with
        // the axes. Each also spins a little further from frame to frame through the t * 2 below.
        const double a = i * kPi / 4 + 0.3;
        const double x = cx + spread * std::cos(a), y = cy + spread * std::sin(a);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a + t * 2);
        cairo_move_to(cr, -size, -size * 0.4);
        cairo_line_to(cr, size * 0.8, -size * 0.6);
        cairo_line_to(cr, size, size * 0.5);
        cairo_line_to(cr, -size * 0.6, size * 0.4);
        cairo_close_path(cr);
        cairo_restore(cr);
        setColor(cr, kInk, alpha);
        cairo_set_line_width(cr, 3);
        cairo_stroke_preserve(cr);
        setColor(cr, face, alpha);
        cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3;
        // Small sparks on a ring of their own that widens with the scraps, from about 41 pixels in
        // frame 3 to 59 in frame 5, while they shrink.
        const double r = (spread + 12) * 0.9;
        starPath(cr, cx + r * std::cos(a), cy + r * std::sin(a), 7 * (1 - t * 0.5), 3 * (1 - t * 0.5), 4);
        cairo_set_source_rgba(cr, 1, 0.85, 0.2, alpha);
        cairo_fill(cr);
    }
}

void drawConfettiParticle(Canvas& c) {
    // White, so the particle colours tint it; the grey rim becomes a darker shade of each
    // piece's colour and keeps pale pieces readable against the sky.
    cairo_t* cr = c.cr();
    // The grey piece is 2 pixels larger on each side than the white one painted over it. Where a
    // tint multiplies the texture, the rim keeps 62% of the tint's brightness.
    roundedRect(cr, 8, 3, 16, 26, 3);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
    cairo_fill(cr);
    roundedRect(cr, 10, 5, 12, 22, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void drawSparkleParticle(Canvas& c) {
    // A white star with a dark rim and a soft glow: tinted gold by the burst, it reads on
    // pale boards and dark ones alike.
    cairo_t* cr = c.cr();
    // The glow reaches zero opacity at radius 32, exactly where the circle ends, so no edge shows.
    cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 6, 32, 32, 32);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 32, 32, 32, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    starPath(cr, 32, 33, 25, 11);
    setColor(cr, kInk, 0.6);
    cairo_set_line_width(cr, 3.5);
    // The rim is stroked before the white fill, which covers its inner half and keeps the star
    // itself pure white for tinting.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void drawFocusRing(Canvas& c) {
    // Bright gold inside a dark rim and a white halo: it reads on every board, the panel and the
    // menus' skies. Stretched over whatever it marks, so the strokes stay well inside.
    cairo_t* cr = c.cr();
    const double side = 128;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The line runs 8 pixels inside the edge. The widest stroke reaches 7 pixels out from it,
    // leaving 1 pixel free; a wider one would be cut off.
    roundedRect(cr, 8, 8, side - 16, side - 16, 22);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    // Three strokes follow the same path from wide to narrow, each covering the middle of the one
    // before. Widths 14, 9 and 5 leave 2.5 pixels of white and 2 of ink on either side of the
    // gold, so another order would hide the narrower ones.
    cairo_set_line_width(cr, 14);
    cairo_stroke_preserve(cr);
    setColor(cr, kInk, 0.9);
    cairo_set_line_width(cr, 9);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xffc21f));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

void drawSoftGlow(Canvas& c) {
    // A warm light that fades to nothing at its edge: the calm screen's sparkle.
    cairo_t* cr = c.cr();
    // Past its last stop a cairo gradient keeps that stop's colour, here fully transparent, so
    // painting the whole canvas leaves the corners beyond radius 64 empty.
    cairo_pattern_t* g = cairo_pattern_create_radial(64, 64, 0, 64, 64, 64);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.8, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.92, 0.65, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.6, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

}  // namespace assetgen
