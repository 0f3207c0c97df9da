#include "save_sign.h"

#include <cmath>

namespace assetgen {

void drawSaveSign(Canvas& c) {
    cairo_t* cr = c.cr();
    const double s = kSaveSignSide;
    // The disk: a dark body with a cut corner, a metal shutter at the top, a label below.
    const double x = s * 0.08, y = s * 0.08, w = s * 0.72, h = s * 0.72, cut = s * 0.14;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w - cut, y);
    cairo_line_to(cr, x + w, y + cut);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    setColor(cr, hex(0x4a5a78));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x26304a));
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
    roundedRect(cr, x + w * 0.22, y + s * 0.02, w * 0.5, h * 0.3, s * 0.02);
    setColor(cr, hex(0xc9d1dc));
    cairo_fill(cr);
    roundedRect(cr, x + w * 0.52, y + h * 0.06, w * 0.12, h * 0.18, s * 0.01);
    setColor(cr, hex(0x4a5a78));
    cairo_fill(cr);
    roundedRect(cr, x + w * 0.14, y + h * 0.52, w * 0.72, h * 0.4, s * 0.03);
    setColor(cr, hex(0xf4f6f8));
    cairo_fill(cr);

    // The alert dot, its mark drawn as a bar and a dot so no font is needed.
    const double cx = s * 0.72, cy = s * 0.72, r = s * 0.25;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setColor(cr, hex(0xd8432f));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xffffff));
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
    roundedRect(cr, cx - r * 0.14, cy - r * 0.62, r * 0.28, r * 0.78, r * 0.12);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy + r * 0.45, r * 0.16, 0, 2 * M_PI);
    cairo_fill(cr);
}

}  // namespace assetgen
