/*
 * Draws toy shapes with cairo as vector paths, and turns finished pieces into flat shadows. Each
 * outline is built in its own units of roughly 100 to a side, measured by its filled extents, then
 * scaled and centred on a canvas with room left for the ink line. A piece is painted in layers
 * from that one path: ink stroke, gradient fill, then details and a shine clipped to the inside.
 * The shadow is computed from the piece's pixels and not from the path, so the piece has to be
 * drawn first. Measuring and drawing share the same extents and outline width, which keeps a
 * canvas sized by pieceSize fitting its shape closely.
 */
#include "shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <stdexcept>

namespace assetgen {
namespace {

constexpr double kPi = std::numbers::pi;
const Rgb kInk = hex(0x2b2140);

// The new sub-path stops cairo_arc from joining the circle to the previous part with a straight
// line. Angles grow from +x towards +y, which is clockwise on a y-down canvas, the same turn
// polygon() gives its points.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

// Stretches a unit circle. The matrix is restored before anything is stroked, so a later pen keeps
// an even width; the path itself survives cairo_restore. Both radii must be non-zero, or the
// matrix becomes singular and the context goes into an error state.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
}

// Every part of an outline turns the same way, so overlapping parts join instead of
// cancelling into holes under the winding rule.
void polygon(cairo_t* cr, std::initializer_list<std::array<double, 2>> pts) {
    // Twice the signed area, by the shoelace sum; positive means clockwise with y down. The
    // triangle (50,0), (100,88), (0,88) gives 4400 + 8800 - 4400 = 8800 and keeps its order. The
    // rocket's left fin gives -768 and is walked backwards, while its mirrored right fin gives
    // +768.
    double area = 0;
    for (auto p = pts.begin(); p != pts.end(); ++p) {
        // The last point pairs with the first, closing the sum.
        const auto& q = (p + 1 == pts.end()) ? *pts.begin() : *(p + 1);
        area += (*p)[0] * q[1] - q[0] * (*p)[1];
    }
    // With no current point, the first cairo_line_to acts as a move, so neither loop needs a
    // special first step.
    cairo_new_sub_path(cr);
    if (area >= 0)
        for (const auto& p : pts) cairo_line_to(cr, p[0], p[1]);
    else
        for (auto p = std::rbegin(pts); p != std::rend(pts); ++p) cairo_line_to(cr, (*p)[0], (*p)[1]);
    cairo_close_path(cr);
}

// Corners lie on a circle of radius r around (50, 50). With turn 0 the first corner points
// straight up; a turn of half a step, as the hexagon has, puts a flat side on top.
void regular(cairo_t* cr, int sides, double r, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        const double a = -kPi / 2 + turn + 2 * kPi * i / sides;
        cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// A crescent: the big disc minus a disc shifted up and right.
void moon(cairo_t* cr) {
    // The two circles must cross, so d has to lie between r1 - r2 and r1 + r2, here 8 and 92;
    // otherwise acos gets a value outside its range and every point becomes NaN. These numbers
    // give d of about 31.3.
    const double x1 = 50, y1 = 50, r1 = 50, x2 = 78, y2 = 36, r2 = 42;
    const double d = std::hypot(x2 - x1, y2 - y1), phi = std::atan2(y2 - y1, x2 - x1);
    // Law of cosines: alpha is the angle, seen from the big disc's centre, between the line to the
    // other centre and each crossing point. Here it is about 57 degrees, which puts the crescent's
    // tips near (56, 0) and (93, 75).
    const double alpha = std::acos((r1 * r1 + d * d - r2 * r2) / (2 * r1 * d));
    const double px = x1 + r1 * std::cos(phi - alpha), py = y1 + r1 * std::sin(phi - alpha);
    const double qx = x1 + r1 * std::cos(phi + alpha), qy = y1 + r1 * std::sin(phi + alpha);
    cairo_new_sub_path(cr);
    // The long way round the big disc, from the lower tip through the bottom and left to the upper
    // tip. Adding a full turn keeps the end angle above the start.
    cairo_arc(cr, x1, y1, r1, phi + alpha, phi - alpha + 2 * kPi);
    // Back to the lower tip along the small disc's left side, against the first arc's direction,
    // which hollows the crescent out.
    cairo_arc_negative(cr, x2, y2, r2, std::atan2(py - y2, px - x2), std::atan2(qy - y2, qx - x2));
    cairo_close_path(cr);
}

// A leaf with toothed edges and a stem: the teeth keep it from reading as a drop or an egg.
void leaf(cairo_t* cr) {
    constexpr int kSteps = 120, kTeeth = 4;
    // Half the leaf's width at t, from 0 at the tip to 1 at the base. The sine brings it to
    // nothing at both ends, and the last factor makes the lower half slimmer. The saw peaks at t =
    // 0, 0.25, 0.5 and so on: at 0.5 the width is 44 * 0.875 = 38.5, while in a notch such as
    // 0.375 the body is cut to 82 percent.
    auto halfWidth = [](double t) {
        const double body = 44 * std::pow(std::sin(kPi * t), 0.85) * (1 - 0.25 * t);
        const double tooth = 1 - std::abs(std::fmod(t * kTeeth + 0.5, 1.0) * 2 - 1);  // saw, 0 … 1
        return body * (0.82 + 0.18 * tooth);
    };
    cairo_new_sub_path(cr);
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        cairo_line_to(cr, 50 + halfWidth(t), 104 * t);
    }
    // Down the right side and now up the left keeps the blade clockwise, like the stem below, so
    // the two join where they overlap.
    for (int i = kSteps; i >= 0; --i) {
        const double t = double(i) / kSteps;
        cairo_line_to(cr, 50 - halfWidth(t), 104 * t);
    }
    cairo_close_path(cr);
    // The stem bends away to one side.
    cairo_new_sub_path(cr);
    // The stem starts at y 96, inside the blade that ends at 104, so no gap shows between them.
    cairo_move_to(cr, 54, 96);
    cairo_curve_to(cr, 54, 108, 58, 116, 67, 122);
    cairo_line_to(cr, 64, 128);
    cairo_curve_to(cr, 52, 122, 46, 112, 46, 96);
    cairo_close_path(cr);
}

// The outline alone, in the shape's own units (roughly a 100-unit box, y down).
void outline(cairo_t* cr, ShapeKind kind) {
    // Only adds to the path; the caller measures, strokes or fills it. A new kind needs a case
    // here, since an empty path measures 0 by 0 and the scaling divides by that size.
    switch (kind) {
        case ShapeKind::Circle: circle(cr, 50, 50, 50); break;
        case ShapeKind::Square: roundedRect(cr, 0, 0, 100, 100, 14); break;
        case ShapeKind::Triangle: polygon(cr, {{50, 0}, {100, 88}, {0, 88}}); break;
        case ShapeKind::Star: starPath(cr, 50, 50, 50, 22); break;
        case ShapeKind::Heart:
            cairo_move_to(cr, 50, 90);
            cairo_curve_to(cr, 10, 62, 0, 38, 12, 18);
            cairo_curve_to(cr, 26, -2, 48, 4, 50, 24);
            cairo_curve_to(cr, 52, 4, 74, -2, 88, 18);
            cairo_curve_to(cr, 100, 38, 90, 62, 50, 90);
            cairo_close_path(cr);
            break;
        case ShapeKind::Gem: polygon(cr, {{22, 0}, {78, 0}, {100, 28}, {50, 92}, {0, 28}}); break;
        case ShapeKind::Moon: moon(cr); break;
        case ShapeKind::Flower:
            cairo_new_sub_path(cr);
            // Five petals, one point a degree, clockwise from the top. The cosine's absolute value
            // peaks every 72 degrees, where the radius is 50, and falls to zero halfway between,
            // where it is 30. The power below 1 rounds the petals and narrows the notches.
            for (int i = 0; i <= 360; ++i) {
                const double a = i * kPi / 180;
                const double r = 30 + 20 * std::pow(std::abs(std::cos(2.5 * a)), 0.7);
                cairo_line_to(cr, 50 + r * std::sin(a), 50 - r * std::cos(a));
            }
            cairo_close_path(cr);
            break;
        case ShapeKind::Fish:
            cairo_move_to(cr, 0, 40);
            cairo_curve_to(cr, 16, 4, 60, 2, 76, 34);
            cairo_line_to(cr, 102, 10);
            cairo_line_to(cr, 96, 40);
            cairo_line_to(cr, 102, 70);
            cairo_line_to(cr, 76, 46);
            cairo_curve_to(cr, 60, 78, 16, 76, 0, 40);
            cairo_close_path(cr);
            break;
        case ShapeKind::House:
            polygon(cr, {{50, 0}, {100, 46}, {88, 46}, {88, 100}, {12, 100}, {12, 46}, {0, 46}});
            // The chimney's foot at y 38 is sunk below the roof slope, which passes y 26 at its
            // right side, so it joins the roof without a gap.
            roundedRect(cr, 66, 8, 12, 30, 2);
            break;
        case ShapeKind::Car:
            roundedRect(cr, 0, 32, 124, 40, 14);
            polygon(cr, {{24, 36}, {40, 4}, {86, 4}, {104, 36}});
            circle(cr, 30, 72, 16);
            circle(cr, 94, 72, 16);
            break;
        case ShapeKind::Cloud:
            circle(cr, 22, 52, 20);
            circle(cr, 48, 36, 28);
            circle(cr, 78, 42, 24);
            circle(cr, 100, 56, 16);
            roundedRect(cr, 22, 46, 78, 26, 4);
            break;
        case ShapeKind::Leaf: leaf(cr); break;
        case ShapeKind::Tree:
            circle(cr, 50, 36, 34);
            circle(cr, 26, 62, 24);
            circle(cr, 74, 62, 24);
            roundedRect(cr, 40, 70, 20, 52, 3);
            break;
        case ShapeKind::Boat:
            polygon(cr, {{0, 64}, {110, 64}, {90, 96}, {20, 96}});
            roundedRect(cr, 52, 0, 6, 66, 2);
            polygon(cr, {{60, 4}, {60, 58}, {98, 58}});
            polygon(cr, {{50, 14}, {50, 58}, {20, 58}});
            break;
        case ShapeKind::Rocket:
            cairo_move_to(cr, 30, 0);
            cairo_curve_to(cr, 52, 16, 56, 44, 52, 86);
            cairo_line_to(cr, 8, 86);
            cairo_curve_to(cr, 4, 44, 8, 16, 30, 0);
            cairo_close_path(cr);
            // The fins reach x -8 and 68, outside the usual box. That is allowed because placement
            // goes by measured extents and not by an assumed origin.
            polygon(cr, {{12, 54}, {-8, 98}, {14, 88}});
            polygon(cr, {{48, 54}, {68, 98}, {46, 88}});
            polygon(cr, {{18, 84}, {42, 84}, {30, 108}});
            break;
        case ShapeKind::Apple:
            cairo_move_to(cr, 50, 26);
            cairo_curve_to(cr, 30, 12, 0, 16, 2, 52);
            cairo_curve_to(cr, 4, 86, 30, 104, 50, 94);
            cairo_curve_to(cr, 70, 104, 96, 86, 98, 52);
            cairo_curve_to(cr, 100, 16, 70, 12, 50, 26);
            cairo_close_path(cr);
            roundedRect(cr, 46, 4, 8, 26, 3);
            ellipse(cr, 66, 12, 14, 7);
            break;
        case ShapeKind::Sun: starPath(cr, 50, 50, 50, 37, 10); break;
        case ShapeKind::Hexagon: regular(cr, 6, 50, kPi / 6); break;
        case ShapeKind::Drop:
            cairo_move_to(cr, 40, 0);
            cairo_curve_to(cr, 56, 26, 80, 46, 80, 72);
            cairo_curve_to(cr, 80, 94, 62, 112, 40, 112);
            cairo_curve_to(cr, 18, 112, 0, 94, 0, 72);
            cairo_curve_to(cr, 0, 46, 24, 26, 40, 0);
            cairo_close_path(cr);
            break;
        case ShapeKind::Mushroom:
            cairo_move_to(cr, 0, 56);
            cairo_curve_to(cr, 0, 14, 30, 0, 56, 0);
            cairo_curve_to(cr, 82, 0, 112, 14, 112, 56);
            cairo_close_path(cr);
            roundedRect(cr, 36, 48, 40, 54, 12);
            break;
        case ShapeKind::Umbrella:
            cairo_move_to(cr, 0, 52);
            cairo_curve_to(cr, 4, 16, 30, 0, 56, 0);
            cairo_curve_to(cr, 82, 0, 108, 16, 112, 52);
            // Three scallops along the lower edge, right to left, each starting where the last
            // curve ended. The first runs from (112, 52) to about (74.7, 52), with control points
            // at y 42 pulling it upwards.
            for (int i = 3; i >= 1; --i) {
                const double x0 = 112.0 * i / 3, x1 = 112.0 * (i - 1) / 3;
                cairo_curve_to(cr, x0 - 8, 42, x1 + 8, 42, x1, 52);
            }
            cairo_close_path(cr);
            roundedRect(cr, 53, 40, 6, 58, 2);
            cairo_new_sub_path(cr);
            // The hook is a band between radii 13 and 7, out along the bottom and back. Its right
            // end spans x 53 to 59, exactly the shaft's width, so moving one means moving the
            // other.
            cairo_arc(cr, 46, 96, 13, 0, kPi);
            cairo_arc_negative(cr, 46, 96, 7, kPi, 0);
            cairo_close_path(cr);
            break;
        case ShapeKind::Butterfly:
            ellipse(cr, 28, 32, 27, 26);
            ellipse(cr, 84, 32, 27, 26);
            ellipse(cr, 32, 70, 21, 19);
            ellipse(cr, 80, 70, 21, 19);
            roundedRect(cr, 50, 14, 12, 76, 6);
            break;
        case ShapeKind::Bell:
            cairo_move_to(cr, 42, 2);
            cairo_line_to(cr, 58, 2);
            cairo_line_to(cr, 58, 12);
            cairo_curve_to(cr, 84, 18, 88, 46, 90, 70);
            cairo_line_to(cr, 100, 86);
            cairo_line_to(cr, 0, 86);
            cairo_line_to(cr, 10, 70);
            cairo_curve_to(cr, 12, 46, 16, 18, 42, 12);
            cairo_close_path(cr);
            circle(cr, 50, 90, 10);
            break;
        case ShapeKind::Crown:
            polygon(cr, {{0, 76}, {0, 16}, {25, 42}, {50, 0}, {75, 42}, {100, 16}, {100, 76}});
            break;
        case ShapeKind::Pentagon: regular(cr, 5, 50, 0); break;
        case ShapeKind::IceCream:
            polygon(cr, {{22, 50}, {78, 50}, {50, 124}});
            circle(cr, 50, 34, 30);
            circle(cr, 26, 48, 14);
            circle(cr, 74, 48, 14);
            break;
        case ShapeKind::Cat:
            polygon(cr, {{8, 46}, {16, 0}, {46, 24}});
            polygon(cr, {{92, 46}, {84, 0}, {54, 24}});
            ellipse(cr, 50, 58, 46, 40);
            break;
        case ShapeKind::Bolt:
            polygon(cr, {{58, 0}, {12, 68}, {44, 68}, {28, 124}, {88, 48}, {56, 48}, {74, 0}});
            break;
        case ShapeKind::Carrot:
            cairo_move_to(cr, 16, 42);
            cairo_curve_to(cr, 20, 30, 52, 30, 56, 42);
            cairo_line_to(cr, 38, 132);
            cairo_line_to(cr, 34, 132);
            cairo_close_path(cr);
            ellipse(cr, 26, 22, 7, 20);
            ellipse(cr, 36, 18, 7, 22);
            ellipse(cr, 46, 22, 7, 20);
            break;
    }
}

// Two opposite corners in shape units, not a corner and a size.
struct Box {
    double x0, y0, x1, y1;
};

// Measures the filled outline, without any stroke. The surface is there only because a context
// needs one: cairo_fill_extents ignores its size, so one pixel is enough, and the untouched matrix
// leaves the result in shape units.
Box extentsOf(ShapeKind kind) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    // Curves are measured as short straight pieces; a fine tolerance keeps the error small even
    // after the shape is scaled up.
    cairo_set_tolerance(cr, 0.01);
    outline(cr, kind);
    Box b;
    cairo_fill_extents(cr, &b.x0, &b.y0, &b.x1, &b.y1);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return b;
}

// Four percent of the longer side in pixels, held between 3 and 6: a side of 100 gives 4, one of
// 60 would give 2.4 and gets 3, and one of 200 gets 6.
double outlineWidth(int w, int h) { return std::clamp(std::max(w, h) * 0.04, 3.0, 6.0); }

// Puts the shape's units onto the canvas, leaving room for the outline all round.
double placeShape(cairo_t* cr, ShapeKind kind, int w, int h) {
    const Box b = extentsOf(kind);
    // The outline plus one spare pixel on each side. On a 100 by 100 canvas that is 5, leaving 90,
    // so the 100-unit square is scaled by 0.9. The canvas must be more than 8 pixels each way, or
    // the scale is not positive.
    const double pad = outlineWidth(w, h) + 1;
    const double scale = std::min((w - 2 * pad) / (b.x1 - b.x0), (h - 2 * pad) / (b.y1 - b.y0));
    // Points pass through these three calls in reverse: the shape's centre moves to the origin, is
    // scaled there, then goes to the canvas centre. The scale is returned so callers can turn
    // pixel widths into shape units.
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -(b.x0 + b.x1) / 2, -(b.y0 + b.y1) / 2);
    return scale;
}

// Pictures inside the outline, in shape units; `ink` is a line width in those units.
void details(cairo_t* cr, ShapeKind kind, Rgb color, double ink) {
    // Filling empties the path, so each call colours just the parts added since the last one. The
    // same holds for the strokes of line().
    auto fill = [&](Rgb c, double a = 1) {
        setColor(cr, c, a);
        cairo_fill(cr);
    };
    auto line = [&](Rgb c, double width) {
        setColor(cr, c);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    };
    const Rgb white{1, 1, 1};
    switch (kind) {
        case ShapeKind::House:
            roundedRect(cr, 40, 66, 20, 34, 3);
            fill(hex(0x8d5524));
            roundedRect(cr, 20, 54, 16, 16, 2);
            roundedRect(cr, 64, 54, 16, 16, 2);
            fill(hex(0xfff3b0));
            break;
        case ShapeKind::Car:
            polygon(cr, {{32, 32}, {44, 10}, {60, 10}, {60, 32}});
            polygon(cr, {{66, 32}, {66, 10}, {82, 10}, {96, 32}});
            fill(hex(0xcdeeff));
            for (double x : {30.0, 94.0}) {
                // Tyre first, hub over it. The tyre is 1.5 units smaller than the wheel in the
                // outline, leaving a thin ring of the body's colour.
                circle(cr, x, 72, 14.5);
                fill(hex(0x3a3a48));
                circle(cr, x, 72, 6);
                fill(hex(0xd8d8e0));
            }
            break;
        case ShapeKind::Fish:
            circle(cr, 20, 32, 6);
            fill(white);
            circle(cr, 21, 32, 3);
            fill(kInk);
            cairo_move_to(cr, 38, 22);
            cairo_curve_to(cr, 46, 32, 46, 48, 38, 58);
            line(darker(color, 0.3), ink);
            break;
        case ShapeKind::Sun:
        case ShapeKind::Cat:
            // A smiling face.
            circle(cr, 38, kind == ShapeKind::Cat ? 54 : 44, 4.5);
            circle(cr, 62, kind == ShapeKind::Cat ? 54 : 44, 4.5);
            fill(kInk);
            // With y down, 36 to 144 degrees is the lower part of the circle, hence a smile. The
            // eyes must be filled before this, or a line would run from the last eye to the mouth.
            cairo_arc(cr, 50, kind == ShapeKind::Cat ? 62 : 52, 14, 0.2 * kPi, 0.8 * kPi);
            line(kInk, ink);
            if (kind == ShapeKind::Cat) {
                polygon(cr, {{46, 62}, {54, 62}, {50, 67}});
                fill(hex(0xff6fb5));
            }
            break;
        case ShapeKind::Flower:
            circle(cr, 50, 50, 17);
            fill(hex(0xffd21f));
            break;
        case ShapeKind::Apple:
            ellipse(cr, 66, 12, 12, 5.5);
            fill(hex(0x3cb043));
            roundedRect(cr, 47, 5, 6, 22, 3);
            fill(hex(0x8d5524));
            break;
        case ShapeKind::Tree:
            roundedRect(cr, 41, 80, 18, 41, 3);
            fill(hex(0x8d5524));
            break;
        case ShapeKind::Leaf:
            cairo_move_to(cr, 50, 12);
            cairo_line_to(cr, 50, 104);
            // Each pair of veins leaves the midrib 12 units below its outer ends, so they slant up
            // towards the tip. Midrib and veins share one path and one stroke.
            for (double y : {34.0, 56.0, 78.0}) {
                cairo_move_to(cr, 50, y + 12);
                cairo_line_to(cr, 74, y);
                cairo_move_to(cr, 50, y + 12);
                cairo_line_to(cr, 26, y);
            }
            line(darker(color, 0.35), ink);
            break;
        case ShapeKind::Mushroom:
            roundedRect(cr, 37, 56, 38, 45, 11);
            fill(hex(0xfff3dc));
            circle(cr, 32, 30, 9);
            circle(cr, 64, 18, 8);
            circle(cr, 84, 38, 8);
            fill(white);
            break;
        case ShapeKind::Boat:
            polygon(cr, {{61, 8}, {61, 56}, {95, 56}});
            polygon(cr, {{49, 18}, {49, 56}, {23, 56}});
            fill(white);
            break;
        case ShapeKind::Rocket:
            circle(cr, 30, 40, 10);
            fill(hex(0xcdeeff));
            polygon(cr, {{20, 86}, {40, 86}, {30, 104}});
            fill(hex(0xffd21f));
            break;
        case ShapeKind::Gem:
            // The zigzag of upper facets; closing it also draws along the top edge, where the clip
            // hides the outer half of the line.
            polygon(cr, {{22, 0}, {36, 28}, {50, 0}, {64, 28}, {78, 0}});
            cairo_move_to(cr, 0, 28);
            cairo_line_to(cr, 100, 28);
            cairo_move_to(cr, 36, 28);
            cairo_line_to(cr, 50, 92);
            cairo_line_to(cr, 64, 28);
            line(lighter(color, 0.55), ink * 0.8);
            break;
        case ShapeKind::Umbrella:
            // The ribs end at x 37 and 75, just above the points where the scallops meet.
            cairo_move_to(cr, 56, 2);
            cairo_curve_to(cr, 40, 14, 38, 30, 37, 44);
            cairo_move_to(cr, 56, 2);
            cairo_curve_to(cr, 72, 14, 74, 30, 75, 44);
            line(darker(color, 0.3), ink * 0.8);
            break;
        case ShapeKind::Butterfly:
            roundedRect(cr, 51, 15, 10, 74, 5);
            fill(kInk);
            // The one pair spelled out gives the whole list its element type. The spots are
            // slightly see-through, so some wing colour comes through.
            for (auto [x, y] : {std::pair{28.0, 32.0}, {84.0, 32.0}}) {
                circle(cr, x, y, 9);
                fill(white, 0.85);
            }
            break;
        case ShapeKind::Bell:
            circle(cr, 50, 90, 8);
            fill(hex(0x8d5524));
            cairo_move_to(cr, 12, 72);
            cairo_line_to(cr, 88, 72);
            line(darker(color, 0.3), ink);
            break;
        case ShapeKind::Crown:
            for (auto [x, c] : {std::pair{22.0, 0xe8383d}, {50.0, 0x2e86de}, {78.0, 0x3cb043}}) {
                circle(cr, x, 60, 7);
                fill(hex(uint32_t(c)));
            }
            break;
        case ShapeKind::IceCream:
            polygon(cr, {{23, 52}, {77, 52}, {50, 122}});
            fill(hex(0xe8b070));
            // The lines get shorter as the cone narrows. The last one ends at (74, 68), past the
            // cone's edge at about x 71, and relies on the caller's clip to trim it.
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, 30 + 14 * i, 52);
                cairo_line_to(cr, 58 + 8 * i, 96 - 14 * i);
            }
            line(hex(0xb07a3c), ink * 0.7);
            break;
        case ShapeKind::Carrot:
            for (auto [x, y, ry] : {std::array{26.0, 22.0, 19.0}, {36.0, 18.0, 21.0}, {46.0, 22.0, 19.0}}) {
                ellipse(cr, x, y, 6, ry);
                fill(hex(0x3cb043));
            }
            // Each mark starts 2.5 units further in than the one above, following the root's
            // slanting left side.
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, 24 + 2.5 * i, 56 + 22 * i);
                cairo_line_to(cr, 34, 58 + 22 * i);
            }
            line(darker(color, 0.3), ink * 0.8);
            break;
        // The remaining kinds get just the gradient and the shine.
        default: break;
    }
}

}  // namespace

const char* shapeName(ShapeKind kind) {
    // Indexed by the kind's numeric value, so the names must follow the enum's order, and a new
    // kind needs its name at the matching place. Values must stay below 30.
    static constexpr const char* names[] = {
        "circle", "square", "triangle", "star", "heart", "gem", "moon", "flower", "fish", "house",
        "car", "cloud", "leaf", "tree", "boat", "rocket", "apple", "sun", "hexagon", "drop",
        "mushroom", "umbrella", "butterfly", "bell", "crown", "pentagon", "ice cream", "cat", "bolt", "carrot"};
    return names[int(kind)];
}

// The longer side becomes `side` and the other follows the shape. The padding does not scale with
// the shape, so it is taken off first and added back: a crown of 100 by 76 units at side 100 has
// 90 pixels free, 90 * 0.76 = 68.4, plus 10 gives 78. placeShape finds the same padding, because
// the outline width depends on the longer side alone.
Size pieceSize(ShapeKind kind, int side) {
    const Box b = extentsOf(kind);
    const double aspect = (b.x1 - b.x0) / (b.y1 - b.y0);
    const double pad = 2 * (outlineWidth(side, side) + 1);
    if (aspect >= 1) return {side, int(std::lround((side - pad) / aspect + pad))};
    return {int(std::lround((side - pad) * aspect + pad)), side};
}

void drawPiece(Canvas& canvas, ShapeKind kind, Rgb color) {
    cairo_t* cr = canvas.cr();
    const double lw = outlineWidth(canvas.width(), canvas.height());
    // The outer save undoes the placement, tolerance and line settings, so the canvas comes back
    // with the state it had.
    cairo_save(cr);
    cairo_set_tolerance(cr, 0.05);
    const double scale = placeShape(cr, kind, canvas.width(), canvas.height());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // A stroke twice the outline's width under the fill leaves exactly one outline width
    // outside, and no seams where parts of the shape overlap.
    outline(cr, kind);
    setColor(cr, kInk);
    // The matrix is scaled by now, so pixel widths are divided by the scale. With lw 4 and scale
    // 0.9 the pen is 8.9 units, which is 8 pixels on the canvas.
    cairo_set_line_width(cr, 2 * lw / scale);
    // The path is kept through stroke and fill because the clip needs it too. extentsOf works on a
    // context of its own and leaves it alone.
    cairo_stroke_preserve(cr);
    const Box b = extentsOf(kind);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y0, 0, b.y1);
    const Rgb top = lighter(color, 0.3), bottom = darker(color, 0.08);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the gradient, so this one can be dropped.
    cairo_pattern_destroy(g);

    // A clip can only shrink, so this inner save is the way to lift it again. cairo_clip also
    // empties the path, which lets details() start afresh, and it keeps details off the outer ink
    // line.
    cairo_save(cr);
    cairo_clip(cr);
    details(cr, kind, color, 1.4 * lw / scale);
    // A soft shine in the upper left corner.
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    // Painted after the details, so it lies over them. For the 100-unit square it is centred at
    // (32, 22) with radii 16 and 9.
    ellipse(cr, b.x0 + w * 0.32, b.y0 + h * 0.22, w * 0.16, h * 0.09);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

// Works from the piece's pixels alone, which is why the kind is unused. The piece must be finished
// first, and every pixel of `out` is overwritten.
void drawSilhouette(Canvas& piece, Canvas& out, ShapeKind /*kind*/) {
    if (piece.width() != out.width() || piece.height() != out.height())
        throw std::logic_error("a silhouette must match its piece's size");
    const int w = piece.width(), h = piece.height();
    const double lw = outlineWidth(w, h);
    const uint32_t* src = piece.pixels();
    // The stride is in bytes and the pixels are 32-bit words. It indexes `out` as well, which
    // relies on both surfaces having the same width and format.
    const int stride = piece.stride() / 4;
    // Beyond the canvas counts as outside, so a shape touching the border gets its rim there too.
    // The bounds are tested first, which keeps the index in range. Less than half opaque is
    // outside.
    auto outside = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h || (src[y * stride + x] >> 24) < 128; };

    // A pale rim one outline wide along the outer edge only, so the place reads on dark boards
    // too; the nooks between parts of a shape stay in the body's tone.
    const int reach = int(std::ceil(lw)) + 1;
    const Rgb body = hex(0x2e2a50), edge = hex(0xe8e6ff);
    uint32_t* dst = out.pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // As opaque as the piece: the board never shows through, so a shadow reads as one
            // flat shape whatever lies under it.
            const uint32_t sa = src[y * stride + x] >> 24;
            // Starts beyond the window; if nothing outside is found, the pixel gets the plain body
            // colour.
            double nearest = reach + 1;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (outside(x + dx, y + dy)) nearest = std::min(nearest, std::hypot(dx, dy));
            // Full rim, then a one-pixel fade, at 60 percent strength. With lw 4, a distance of 1
            // gives 0.6, 4 gives 0.3 and 5 gives 0.
            const double t = std::clamp(lw + 0.5 - nearest, 0.0, 1.0) * 0.6;
            const Rgb c = mix(body, edge, t);
            // Cairo's ARGB pixels hold colour already multiplied by alpha. Scaling a 0 to 1
            // channel by sa does that and keeps it from exceeding the alpha; a clear pixel becomes
            // all zero.
            auto premul = [&](double v) { return uint32_t(std::lround(v * sa)); };
            dst[y * stride + x] = sa << 24 | premul(c.r) << 16 | premul(c.g) << 8 | premul(c.b);
        }
    }
    // The pixels were written behind cairo's back, so it has to be told before it uses the surface
    // again.
    cairo_surface_mark_dirty(out.surface());
}

}  // namespace assetgen
