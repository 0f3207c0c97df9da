// The seventeen level themes, their pieces, and the two menu backgrounds. Boards are kept
// soft and light in the middle so the dark silhouettes stand out.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "art.h"
#include "content/level_table.h"
#include "layout.h"

namespace assetgen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double W = 1024, H = 768;

namespace color {
constexpr Rgb red = hex(0xe8383d), orange = hex(0xff8c1a), yellow = hex(0xffd21f), green = hex(0x3cb043),
              blue = hex(0x2e86de), purple = hex(0x9b59d0), pink = hex(0xff6fb5), teal = hex(0x1abc9c),
              sky = hex(0x7fd3ff), lime = hex(0xa3e635);
}

using K = ShapeKind;

struct Theme {
    const char* name;
    std::vector<PieceArt> pieces;
};

const std::vector<Theme>& themes() {
    using namespace color;
    static const std::vector<Theme> all = {
        {"meadow", {{K::Circle, red}, {K::Square, blue}, {K::Triangle, yellow}}},
        {"sea", {{K::Fish, orange}, {K::Boat, red}, {K::Star, yellow}, {K::Heart, pink}}},
        {"farm", {{K::House, red}, {K::Cat, orange}, {K::Apple, green}, {K::Sun, yellow}}},
        {"forest", {{K::Tree, green}, {K::Mushroom, red}, {K::Butterfly, blue}, {K::Flower, pink}}},
        {"space", {{K::Sun, orange}, {K::Star, yellow}, {K::Moon, sky}, {K::Rocket, red}}},
        {"town",
         {{K::House, blue}, {K::Car, red}, {K::Tree, green}, {K::Umbrella, purple}, {K::Bell, yellow},
          {K::Cat, orange}}},
        {"garden", {{K::Leaf, green}, {K::Drop, blue}, {K::Flower, pink}, {K::Butterfly, purple}, {K::Sun, yellow}}},
        {"beach", {{K::Umbrella, red}, {K::Boat, blue}, {K::Star, orange}, {K::IceCream, pink}}},
        {"night",
         {{K::Moon, yellow}, {K::Star, orange}, {K::Heart, pink}, {K::Cloud, sky}, {K::Car, red},
          {K::Rocket, green}}},
        {"snow", {{K::Tree, green}, {K::Hexagon, blue}, {K::Star, yellow}, {K::Bell, orange}, {K::Gem, purple}}},
        {"candy", {{K::IceCream, pink}, {K::Heart, red}, {K::Star, yellow}, {K::Circle, orange}, {K::Cloud, sky}}},
        {"jungle", {{K::Butterfly, orange}, {K::Leaf, green}, {K::Flower, pink}, {K::Fish, blue}}},
        {"desert", {{K::Sun, yellow}, {K::Triangle, orange}, {K::Bolt, purple}, {K::Drop, blue}}},
        {"mountains", {{K::Tree, green}, {K::Cloud, sky}, {K::Star, orange}, {K::House, red}, {K::Car, purple}}},
        {"autumn", {{K::Leaf, orange}, {K::Apple, red}, {K::Umbrella, blue}, {K::Mushroom, purple}}},
        {"rainbow", {{K::Drop, blue}, {K::Heart, red}, {K::Star, yellow}, {K::Crown, purple}}},
        {"playroom", {{K::Rocket, red}, {K::Car, blue}, {K::Cat, orange}, {K::Boat, green}}},
    };
    return all;
}

const Theme& theme(int level) {
    if (level < 1 || level > int(themes().size())) throw std::out_of_range("no level " + std::to_string(level));
    return themes()[size_t(level - 1)];
}

// Shaded from y0 to y1 and filled on to the bottom edge, so whatever comes next never
// leaves a gap.
void vertical(cairo_t* cr, Rgb top, Rgb bottom, double y0 = 0, double y1 = H) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, y0, W, H - y0);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A rolling band of land from `y` (cairo's y, down) to the bottom edge.
void hills(cairo_t* cr, Rgb c, double y, double height, double waves, double phase) {
    cairo_move_to(cr, 0, H);
    for (int x = 0; x <= int(W); x += 8)
        cairo_line_to(cr, x, y + height * std::sin(x / W * waves * 2 * kPi + phase));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

void puff(cairo_t* cr, double x, double y, double s, double alpha = 0.9) {
    cairo_new_path(cr);
    for (auto [dx, dy, r] : {std::array{-1.0, 0.2, 0.6}, {0.0, -0.2, 0.85}, {1.0, 0.15, 0.65}, {0.4, 0.35, 0.6}}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + dx * s, y + dy * s, r * s, 0, 2 * kPi);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

void sunDisc(cairo_t* cr, double x, double y, double r) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, r * 0.5, x, y, r * 2.2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.93, 0.5, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.93, 0.5, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r * 2.2, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_source_rgb(cr, 1, 0.9, 0.45);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
}

void scatter(cairo_t* cr, Rng& rng, int count, double y0, double y1, double r0, double r1, Rgb c, double alpha,
             bool stars = false) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0, W), y = rng.range(y0, y1), r = rng.range(r0, r1);
        if (stars)
            starPath(cr, x, y, r, r * 0.45, 5, rng.range(0, kPi));
        else {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
        }
        setColor(cr, c, alpha);
        cairo_fill(cr);
    }
}

// A little flower of five dots, for meadows: no outline of any piece.
void blossom(cairo_t* cr, double x, double y, double r, Rgb petals, double alpha) {
    cairo_new_path(cr);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * kPi / 5;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + r * 0.55 * std::cos(a), y + r * 0.55 * std::sin(a), r * 0.5, 0, 2 * kPi);
    }
    setColor(cr, petals, alpha);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.35, 0, 2 * kPi);
    setColor(cr, hex(0xffb020), alpha);
    cairo_fill(cr);
}

// A four-pointed twinkle, so night skies hold no five-pointed star a child could mistake for
// the star piece.
void twinkles(cairo_t* cr, Rng& rng, int count, double y0, double y1, double r0, double r1, Rgb c, double alpha) {
    for (int i = 0; i < count; ++i) {
        const double x = rng.range(0, W), y = rng.range(y0, y1), r = rng.range(r0, r1);
        starPath(cr, x, y, r, r * 0.28, 4);
        setColor(cr, c, alpha);
        cairo_fill(cr);
    }
}

void pine(cairo_t* cr, double x, double base, double s, Rgb needles) {
    setColor(cr, hex(0x9a6b47));
    cairo_rectangle(cr, x - s * 0.08, base - s * 0.3, s * 0.16, s * 0.3);
    cairo_fill(cr);
    for (int tier = 0; tier < 3; ++tier) {
        const double bottom = base - s * (0.25 + 0.3 * tier), half = s * (0.42 - 0.1 * tier);
        cairo_move_to(cr, x - half, bottom);
        cairo_line_to(cr, x, bottom - s * 0.5);
        cairo_line_to(cr, x + half, bottom);
        cairo_close_path(cr);
    }
    setColor(cr, needles);
    cairo_fill(cr);
}

// Paints one theme. With `decor` false only the broad fields are drawn (sky, land, sea,
// hills, buildings): the picture that stays, softened, behind the silhouettes.
void paintTheme(cairo_t* cr, const std::string& name, Rng& rng, bool decor) {
    if (name == "meadow") {
        vertical(cr, hex(0x8fd8ff), hex(0xe6f7ff), 0, 520);
        sunDisc(cr, 330, -8, 56);  // peeping in at the top: no whole disc beside the circle
        puff(cr, 500, 120, 40);
        puff(cr, 650, 230, 30);
        hills(cr, hex(0xa8e07a), 520, 22, 1.5, 0.5);
        hills(cr, hex(0x8fd46a), 600, 16, 2.2, 2);
        if (decor) {
            for (int i = 0; i < 26; ++i) {
                const double x = rng.range(0, W), y = rng.range(625, 760), r = rng.range(7, 11);
                blossom(cr, x, y, r, i % 2 ? Rgb{1, 1, 1} : hex(0xffe066), 0.85);
            }
        }
    } else if (name == "sea") {
        // The water starts high, so every silhouette of this level lies under the surface.
        vertical(cr, hex(0xa8e4ff), hex(0xdff6ff), 0, 130);
        puff(cr, 600, 62, 30);
        vertical(cr, hex(0x6fc8f0), hex(0x2f8fd0), 130, H);
        if (decor) {
            for (int row = 0; row < 11; ++row) {
                const double y = 160 + row * 55;
                cairo_move_to(cr, 0, y);
                for (int x = 0; x <= int(W); x += 8) cairo_line_to(cr, x, y + 6 * std::sin(x / 40.0 + row));
                cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            }
            scatter(cr, rng, 25, 180, 768, 4, 10, {1, 1, 1}, 0.25);
        }
    } else if (name == "farm") {
        vertical(cr, hex(0x9ddcff), hex(0xf1fbff), 0, 480);
        sunDisc(cr, 860, 110, 50);
        puff(cr, 500, 130, 34);
        hills(cr, hex(0xc9e88f), 470, 14, 1, 1);
        vertical(cr, hex(0xf5dc8c), hex(0xe9c46a), 540, H);  // a wheat field
        if (decor) {
            for (int x = 160; x < int(W); x += 60) {  // a fence along the field
                cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                cairo_rectangle(cr, x, 490, 12, 60);
                cairo_fill(cr);
            }
            cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
            cairo_rectangle(cr, 150, 505, W, 8);
            cairo_rectangle(cr, 150, 530, W, 8);
            cairo_fill(cr);
            for (int i = 0; i < 8; ++i) {
                cairo_move_to(cr, 0, 580 + i * 26);
                cairo_line_to(cr, W, 570 + i * 28);
                cairo_set_source_rgba(cr, 0.6, 0.45, 0.15, 0.15);
                cairo_set_line_width(cr, 6);
                cairo_stroke(cr);
            }
        }
    } else if (name == "forest") {
        vertical(cr, hex(0xc8f0d0), hex(0xeefaf0), 0, 500);
        // Pointed firs: the round tree is one of this level's pieces.
        if (decor)
            for (int i = 0; i < 9; ++i) pine(cr, 180 + i * 110 + rng.range(-20, 20), 505, 110, hex(0xa9dcb0));
        vertical(cr, hex(0x9ed47a), hex(0x7cbf5a), 500, H);
        if (decor) scatter(cr, rng, 50, 520, 768, 3, 6, hex(0xfff6a0), 0.8);
    } else if (name == "space") {
        vertical(cr, hex(0x6a66c8), hex(0x9c86e0));  // dusk rather than black: silhouettes are dark
        // A soft glow of a far nebula, with no outline to take for a shadow.
        cairo_pattern_t* g = cairo_pattern_create_radial(720, 600, 20, 720, 600, 260);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.75, 0.9, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.75, 0.9, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        if (decor) {
            scatter(cr, rng, 120, 0, H, 1, 3, {1, 1, 1}, 0.8);
            twinkles(cr, rng, 14, 0, H, 7, 11, hex(0xfff3a0), 0.8);
        }
    } else if (name == "town") {
        vertical(cr, hex(0xa9dcff), hex(0xf0f9ff), 0, 560);
        const Rgb blocks[] = {hex(0xffd6a5), hex(0xcaffbf), hex(0xbde0fe), hex(0xffc6ff), hex(0xfdffb6)};
        for (int i = 0; i < 12; ++i) {
            const double w = rng.range(60, 100), h = rng.range(120, 260), x = 150 + i * 75;
            setColor(cr, blocks[i % 5]);
            cairo_rectangle(cr, x, 580 - h, w, h);
            cairo_fill(cr);
            if (!decor) continue;
            for (double wy = 600 - h; wy < 540; wy += 40)
                for (double wx = x + 12; wx < x + w - 20; wx += 26) {
                    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
                    cairo_rectangle(cr, wx, wy, 14, 18);
                    cairo_fill(cr);
                }
        }
        vertical(cr, hex(0xb8b8c8), hex(0xa0a0b4), 580, H);
        if (decor)
            for (int x = 160; x < int(W); x += 90) {
                cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
                cairo_rectangle(cr, x, 670, 50, 10);
                cairo_fill(cr);
            }
    } else if (name == "garden") {
        vertical(cr, hex(0xd7f5c8), hex(0xb5e6a0));
        if (!decor) return;
        for (int i = 0; i < 40; ++i) {
            const double x = rng.range(0, W), y = rng.range(0, H), r = rng.range(6, 12);
            starPath(cr, x, y, r, r * 0.6, 5, rng.range(0, 1));
            setColor(cr, i % 2 ? hex(0xffffff) : hex(0xffd6ec), 0.5);
            cairo_fill(cr);
        }
        for (int x = 150; x < int(W); x += 44) {
            cairo_move_to(cr, x, H);
            cairo_line_to(cr, x, 700);
            cairo_line_to(cr, x + 16, 684);
            cairo_line_to(cr, x + 32, 700);
            cairo_line_to(cr, x + 32, H);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
            cairo_fill(cr);
        }
    } else if (name == "beach") {
        vertical(cr, hex(0x8fdcff), hex(0xe3f7ff), 0, 300);
        sunDisc(cr, 830, 110, 55);
        vertical(cr, hex(0x4fc3e8), hex(0x7fd8f0), 300, 400);
        hills(cr, hex(0xfbe7b0), 420, 14, 1.2, 0.3);
        if (decor) scatter(cr, rng, 60, 450, 768, 2, 4, hex(0xe8c888), 0.8);
    } else if (name == "night") {
        vertical(cr, hex(0x3f78c0), hex(0x8cc4ec));
        if (decor) {
            scatter(cr, rng, 60, 0, 600, 1, 3, {1, 1, 1}, 0.8);
            twinkles(cr, rng, 16, 0, 600, 6, 10, hex(0xfff3a0), 0.8);
        }
        hills(cr, hex(0x5c9cc4), 640, 18, 1.4, 1);
        hills(cr, hex(0x4c8cb8), 700, 12, 2.1, 3);
    } else if (name == "snow") {
        vertical(cr, hex(0xbfe6ff), hex(0xf4fbff), 0, 560);
        hills(cr, hex(0xffffff), 560, 26, 1.3, 0.8);
        hills(cr, hex(0xeef5ff), 650, 16, 2, 2.5);
        if (decor) scatter(cr, rng, 90, 0, H, 3, 6, {1, 1, 1}, 0.9);
    } else if (name == "candy") {
        vertical(cr, hex(0xffd6ec), hex(0xfff0f7));
        if (!decor) return;
        // Sugar sprinkles rather than dots: a dot is the circle piece in small.
        const uint32_t sprinkles[] = {0xffffff, 0xffb3d9, 0xb3e0ff, 0xfff0a0};
        for (int i = 0; i < 140; ++i) {
            const double x = rng.range(0, W), y = rng.range(0, H), a = rng.range(0, kPi);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, a);
            roundedRect(cr, -9, -2.5, 18, 5, 2.5);
            cairo_restore(cr);
            setColor(cr, hex(sprinkles[i % 4]), 0.8);
            cairo_fill(cr);
        }
    } else if (name == "jungle") {
        vertical(cr, hex(0xd4f7c0), hex(0xa4dc86));
        // Pools of sunlight through the canopy: soft, with no edge at all.
        for (int i = 0; i < 6; ++i) {
            const double x = rng.range(200, W), y = rng.range(100, H), r = rng.range(90, 160);
            cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.8, 0.35);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.8, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
        }
        if (!decor) return;
        // Vines hanging from the top instead of loose leaves, which looked like the leaf piece.
        for (int i = 0; i < 9; ++i) {
            const double x = 190 + i * 100 + rng.range(-25, 25), len = rng.range(90, 220);
            cairo_move_to(cr, x, 0);
            for (int y = 0; y <= int(len); y += 6) cairo_line_to(cr, x + 10 * std::sin(y / 22.0 + i), y);
            cairo_set_source_rgba(cr, 0.25, 0.55, 0.25, 0.45);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            for (int y = 20; y < int(len); y += 34) {
                cairo_arc(cr, x + 10 * std::sin(y / 22.0 + i) + (y / 34 % 2 ? 7 : -7), y, 5, 0, 2 * kPi);
                cairo_set_source_rgba(cr, 0.3, 0.65, 0.3, 0.5);
                cairo_fill(cr);
            }
        }
    } else if (name == "desert") {
        vertical(cr, hex(0xffd59a), hex(0xfff1dc), 0, 480);
        sunDisc(cr, 820, 120, 60);
        hills(cr, hex(0xf7cf8a), 480, 24, 1, 2);
        hills(cr, hex(0xf2c070), 600, 18, 1.7, 0.5);
    } else if (name == "mountains") {
        vertical(cr, hex(0xa6dcff), hex(0xeaf7ff), 0, 560);
        for (int i = 0; i < 5; ++i) {
            const double x = 180 + i * 200, peak = rng.range(180, 300);
            cairo_move_to(cr, x - 200, 560);
            cairo_line_to(cr, x, peak);
            cairo_line_to(cr, x + 200, 560);
            cairo_close_path(cr);
            setColor(cr, i % 2 ? hex(0xb9b3e8) : hex(0xa8a2de));
            cairo_fill(cr);
            cairo_move_to(cr, x - 50, peak + (560 - peak) * 0.25);
            cairo_line_to(cr, x, peak);
            cairo_line_to(cr, x + 50, peak + (560 - peak) * 0.25);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        }
        vertical(cr, hex(0xa8e08a), hex(0x8fd070), 560, H);
    } else if (name == "autumn") {
        vertical(cr, hex(0xffe0b8), hex(0xfff6ea), 0, 540);
        hills(cr, hex(0xf4b974), 540, 20, 1.2, 1.4);
        hills(cr, hex(0xe9a55e), 640, 14, 2, 0.2);
        if (!decor) return;
        // Gusts of wind with a few berries: no loose leaves beside the leaf piece.
        for (int i = 0; i < 7; ++i) {
            const double x = rng.range(180, 900), y = rng.range(40, 500);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 40, y - 14, x + 80, y + 14, x + 120, y);
            cairo_arc_negative(cr, x + 120, y - 12, 12, kPi / 2, -kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
            cairo_set_line_width(cr, 4);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 30; ++i) {
            cairo_arc(cr, rng.range(150, W), rng.range(560, H), rng.range(3, 6), 0, 2 * kPi);
            setColor(cr, i % 2 ? hex(0xff9a3c) : hex(0xe8603c), 0.6);
            cairo_fill(cr);
        }
    } else if (name == "rainbow") {
        vertical(cr, hex(0xb3e5ff), hex(0xf5fcff));
        const uint32_t bands[] = {0xff8a8a, 0xffc27a, 0xfff08a, 0xa8f0a0, 0x9ad0ff, 0xc8a8ff};
        for (int i = 0; i < 6; ++i) {
            cairo_arc(cr, 590, 820, 520 - i * 36, kPi, 2 * kPi);
            setColor(cr, hex(bands[i]), 0.45);
            cairo_set_line_width(cr, 36);
            cairo_stroke(cr);
        }
        puff(cr, 250, 700, 50);
        puff(cr, 930, 700, 50);
    } else if (name == "playroom") {
        // Wallpaper in two close blues, soft enough that the calm patches melt into it.
        for (int i = 0; i < 22; ++i) {
            cairo_rectangle(cr, i * 48, 0, 48, 560);
            setColor(cr, i % 2 ? hex(0xd4ebff) : hex(0xc6e4ff));
            cairo_fill(cr);
        }
        vertical(cr, hex(0xd8a878), hex(0xc89868), 560, H);
        if (decor)
            for (int x = 0; x < int(W); x += 128) {
                cairo_set_source_rgba(cr, 0.5, 0.3, 0.15, 0.2);
                cairo_rectangle(cr, x, 560, 4, 208);
                cairo_fill(cr);
            }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_rectangle(cr, 0, 550, W, 14);
        cairo_fill(cr);
    } else {
        throw std::logic_error("no painter for theme " + name);
    }
}

// Three passes of a box blur, close to a Gaussian of about `radius` pixels, on an opaque picture.
void soften(Canvas& c, int radius) {
    const int w = c.width(), h = c.height(), stride = c.stride() / 4;
    uint32_t* px = c.pixels();
    std::vector<double> line(size_t(std::max(w, h)) * 3), out(line.size());
    auto pass = [&](int count, auto get, auto put) {
        for (int rep = 0; rep < 3; ++rep) {
            for (int i = 0; i < count; ++i)
                for (int ch = 0; ch < 3; ++ch) line[size_t(i * 3 + ch)] = get(i, ch);
            for (int ch = 0; ch < 3; ++ch) {
                double sum = 0;
                auto at = [&](int i) { return line[size_t(std::clamp(i, 0, count - 1) * 3 + ch)]; };
                for (int i = -radius; i <= radius; ++i) sum += at(i);
                for (int i = 0; i < count; ++i) {
                    out[size_t(i * 3 + ch)] = sum / (2 * radius + 1);
                    sum += at(i + radius + 1) - at(i - radius);
                }
            }
            for (int i = 0; i < count; ++i)
                for (int ch = 0; ch < 3; ++ch) put(i, ch, out[size_t(i * 3 + ch)]);
        }
    };
    auto channel = [](uint32_t v, int ch) { return double((v >> (16 - 8 * ch)) & 255); };
    auto with = [](uint32_t v, int ch, double x) {
        const uint32_t b = uint32_t(std::clamp(std::lround(x), 0L, 255L)), shift = uint32_t(16 - 8 * ch);
        return (v & ~(255u << shift)) | b << shift;
    };
    for (int y = 0; y < h; ++y)
        pass(w, [&](int x, int ch) { return channel(px[y * stride + x], ch); },
             [&](int x, int ch, double v) { px[y * stride + x] = with(px[y * stride + x], ch, v); });
    for (int x = 0; x < w; ++x)
        pass(h, [&](int y, int ch) { return channel(px[y * stride + x], ch); },
             [&](int y, int ch, double v) { px[y * stride + x] = with(px[y * stride + x], ch, v); });
    cairo_surface_mark_dirty(c.surface());
}

// How much of the calm picture shows at each pixel: all of it on and around every
// silhouette, fading out over `feather` pixels.
std::vector<double> calmWeights(int number, int w, int h) {
    const content::LevelRecord& level = content::level(number);
    std::vector<ShapeKind> kinds;
    for (const PieceArt& a : theme(number).pieces) kinds.push_back(a.kind);
    const std::vector<Size> sizes = layout::pieceSizes(level, kinds);
    constexpr double kAround = 30, kFeather = 40, kRound = 30;
    std::vector<double> weight(size_t(w) * size_t(h), 0.0);
    for (int k = 1; k <= level.pieceCount; ++k) {
        const content::Point p = level.targetPositions[size_t(k - 1)];
        const Size s = sizes[size_t(k - 1)];
        // Half sizes of the box taken in by kRound, so its corners come out rounded.
        const double hx = s.w / 2.0 + kAround - kRound, hy = s.h / 2.0 + kAround - kRound;
        const double cx = p.x, cy = H - p.y;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = std::max(std::abs(x + 0.5 - cx) - hx, 0.0), dy = std::max(std::abs(y + 0.5 - cy) - hy, 0.0);
                const double d = std::hypot(dx, dy) - kRound;
                if (d >= kFeather) continue;
                const double t = std::clamp(d / kFeather, 0.0, 1.0), m = 1 - t * t * (3 - 2 * t);
                double& cell = weight[size_t(y) * size_t(w) + size_t(x)];
                cell = std::max(cell, m);
            }
    }
    return weight;
}

}  // namespace

const std::vector<PieceArt>& levelPieces(int level) { return theme(level).pieces; }

const char* colourName(Rgb c) {
    using namespace color;
    static const std::pair<Rgb, const char*> names[] = {
        {red, "red"},   {orange, "orange"}, {yellow, "yellow"}, {green, "green"}, {blue, "blue"},
        {purple, "purple"}, {pink, "pink"}, {teal, "teal"}, {sky, "sky"}, {lime, "lime"}};
    for (const auto& [rgb, name] : names)
        if (rgb.r == c.r && rgb.g == c.g && rgb.b == c.b) return name;
    throw std::logic_error("a piece colour without a name");
}
const char* levelTheme(int level) { return theme(level).name; }

void drawLevelBackground(Canvas& c, int level) {
    const std::string seed = "bg" + std::to_string(level);
    Rng rng(seed);
    paintTheme(c.cr(), theme(level).name, rng, true);

    // Behind and around every silhouette the board goes calm: the broad fields only, softened,
    // so no edge or decoration runs into a shadow's outline or looks like one.
    Canvas calm(c.width(), c.height());
    Rng calmRng(seed);
    paintTheme(calm.cr(), theme(level).name, calmRng, false);
    soften(calm, 10);
    const std::vector<double> weight = calmWeights(level, c.width(), c.height());
    uint32_t* dst = c.pixels();
    const uint32_t* src = calm.pixels();
    const int stride = c.stride() / 4;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const double m = weight[size_t(y) * size_t(c.width()) + size_t(x)];
            if (m <= 0) continue;
            uint32_t& d = dst[y * stride + x];
            const uint32_t s = src[y * stride + x];
            uint32_t v = 0xff000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double a = (d >> shift) & 255, b = (s >> shift) & 255;
                v |= uint32_t(std::lround(a + (b - a) * m)) << shift;
            }
            d = v;
        }
    cairo_surface_mark_dirty(c.surface());
}

void drawMainBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    Rng rng("bg_mainscreen");
    vertical(cr, hex(0x7fd0ff), hex(0xd8f3ff));
    const uint32_t bands[] = {0xff6b6b, 0xffa94d, 0xffe066, 0x8ce99a, 0x74c0fc, 0xb197fc};
    for (int i = 0; i < 6; ++i) {
        cairo_arc(cr, 512, 700, 470 - i * 34, kPi, 2 * kPi);
        setColor(cr, hex(bands[i]), 0.55);
        cairo_set_line_width(cr, 34);
        cairo_stroke(cr);
    }
    puff(cr, 140, 640, 60, 1);
    puff(cr, 890, 640, 60, 1);
    puff(cr, 250, 120, 34);
    hills(cr, hex(0x9be07a), 600, 20, 1.3, 0.8);
    hills(cr, hex(0x7cd05a), 680, 14, 2.2, 2.2);
    // A few toy shapes sprinkled around the edges.
    const uint32_t toys[] = {0xe8383d, 0x2e86de, 0xffd21f, 0x3cb043, 0xff6fb5, 0x9b59d0};
    for (int i = 0; i < 12; ++i) {
        const double x = i % 2 ? rng.range(20, 230) : rng.range(800, 1000), y = rng.range(260, 560);
        const double r = rng.range(14, 26);
        if (i % 3 == 0)
            starPath(cr, x, y, r, r * 0.45, 5, rng.range(0, 1));
        else if (i % 3 == 1)
            roundedRect(cr, x - r, y - r, 2 * r, 2 * r, r * 0.3);
        else {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, r, 0, 2 * kPi);
        }
        setColor(cr, hex(toys[i % 6]), 0.6);
        cairo_fill(cr);
    }
}

void drawLevelSelectBackground(Canvas& c) {
    cairo_t* cr = c.cr();
    vertical(cr, hex(0xfff3c4), hex(0xffd9a8));
    const uint32_t dots[] = {0xffb3c7, 0xb3e0ff, 0xc7f5b3, 0xe0ccff};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) {
            const double cx = x * 80 + (y % 2) * 40, cy = y * 80 + 20;
            if ((x + y) % 2)
                starPath(cr, cx, cy, 14, 6.5, 5, 0.2 * (x - y));
            else {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, 10, 0, 2 * kPi);
            }
            setColor(cr, hex(dots[(x + 2 * y) % 4]), 0.7);
            cairo_fill(cr);
        }
}

}  // namespace assetgen
