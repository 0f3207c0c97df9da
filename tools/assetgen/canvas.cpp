/*
 * Draws through cairo into an owned image and stores the result as a PNG with libpng. Drawing goes
 * through the canvas's context; save() then flushes the surface, turns its premultiplied words
 * into straight bytes and passes those to the PNG writer. The box and star helpers only add to the
 * current path, so the caller paints afterwards, while the outline painter uses the path up. The
 * random source stands apart from the drawing and keeps its whole sequence in one 64-bit state.
 */
#include "canvas.h"

#include <png.h>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/texture.h"

namespace assetgen {

// Linear per channel and unclamped: t = 0 gives a, t = 1 gives b. Lightening a channel of 0.2 by
// 0.35 gives 0.2 + 0.8 * 0.35 = 0.48.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb lighter(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darker(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// The context is made from surface_, so that member has to stay declared before cr_: members
// initialise in declaration order, whatever order is written here.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // Cairo hands back an error surface rather than null, so only the status tells whether the
    // image exists.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " image");
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

uint32_t* Canvas::pixels() {
    // Cairo may still hold drawing back; without the flush the words read could be stale.
    cairo_surface_flush(surface_);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

int Canvas::stride() const { return cairo_image_surface_get_stride(surface_); }

namespace {

// Straight-alpha rows in PNG byte order: RGB when every pixel is opaque, else RGBA. The
// rounding is cairo's own, so the pixels are those its PNG writer would store.
std::vector<uint8_t> straightRows(const uint8_t* data, int width, int height, int stride, bool& opaque) {
    opaque = true;
    // Stops at the first pixel that is not fully opaque, since one is enough to need the alpha
    // channel.
    for (int y = 0; y < height && opaque; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width && opaque; ++x) opaque = (row[x] >> 24) == 255;
    }
    const size_t channels = opaque ? 3 : 4;
    std::vector<uint8_t> out(size_t(width) * size_t(height) * channels);
    uint8_t* o = out.data();
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, not width, because cairo may pad them; the output is packed
        // without padding.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x, o += channels) {
            const uint32_t p = row[x], a = p >> 24;
            const uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
            // Undoes the premultiplying, with a / 2 added to round to nearest: a stored 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, so such
            // pixels become black; opaque ones are already straight.
            for (int i = 0; i < 3; ++i) o[i] = uint8_t(opaque ? c[i] : a == 0 ? 0 : (c[i] * 255 + a / 2) / a);
            if (!opaque) o[3] = uint8_t(a);
        }
    }
    return out;
}

// libpng reports errors by longjmp: nothing here lives in a local that changes after setjmp.
bool writePng(FILE* file, const std::vector<uint8_t>& rows, int width, int height, bool opaque) {
    // Owns both libpng structs, so each return below frees them. The info struct is made only if
    // the first succeeded, which lets one test of info cover both.
    struct Writer {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        ~Writer() { png_destroy_write_struct(&png, &info); }
    } w;
    if (!w.info) return false;
    // A libpng error in any later call lands here a second time with a nonzero value and becomes a
    // plain false.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, file);
    // The game decodes these at every screen change: unfiltered rows inflate several times
    // faster than the library's filtered defaults. The strongest deflate inflates as fast as a
    // light one and is about a quarter smaller, which a browser's first visit downloads.
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(w.png, 9);
    png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Its content box and solid rows ride along, for a host whose own decoder never shows the
    // game the pixels (the browser's).
    const core::TexelBox whole{0, 0, width, height};
    // An opaque image needs no scan, as its boxes are the whole picture. Otherwise the rows hold
    // four bytes per pixel, so shapeOf is only ever given RGBA.
    const core::ImageShape shape = opaque ? core::ImageShape{true, whole, whole, whole} : core::shapeOf(core::Image{width, height, rows});
    auto data = core::shapeChunkData(shape);
    png_unknown_chunk chunk{};
    // Five bytes: the four-letter chunk name and its terminator.
    std::memcpy(chunk.name, core::kShapeChunk, 5);
    chunk.data = data.data();
    chunk.size = data.size();
    // Places the chunk straight after the header, ahead of the pixel data. It has to be registered
    // before png_write_info, which writes it out.
    chunk.location = PNG_HAVE_IHDR;
    png_set_keep_unknown_chunks(w.png, PNG_HANDLE_CHUNK_ALWAYS, chunk.name, 1);
    png_set_unknown_chunks(w.png, w.info, &chunk, 1);
    png_write_info(w.png, w.info);
    const size_t rowBytes = size_t(width) * (opaque ? 3 : 4);
    for (int y = 0; y < height; ++y) png_write_row(w.png, rows.data() + size_t(y) * rowBytes);
    png_write_end(w.png, w.info);
    return true;
}

}  // namespace

void Canvas::save(const std::filesystem::path& path) {
    bool opaque = false;
    const std::vector<uint8_t> rows = straightRows(reinterpret_cast<const uint8_t*>(pixels()), width_, height_, stride(), opaque);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    // The flush pushes buffered bytes out while failure can still be reported, as on a full disk;
    // the result of the closing fclose is dropped by the unique_ptr.
    if (!file || !writePng(file.get(), rows, width_, height_, opaque) || std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw std::runtime_error("cannot write " + path.string());
}

// Folds the name in byte by byte, xor then multiply, so the order of letters matters and the same
// name always starts the same sequence.
Rng::Rng(std::string_view name) : state_(1469598103934665603ull) {
    for (unsigned char c : name) state_ = (state_ ^ c) * 1099511628211ull;
}

uint64_t Rng::next() {
    // The step is odd, so the state passes through all 2^64 values before repeating. Overflow here
    // and in the multiplications is meant to wrap.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly; the largest, 2^53 - 1, still scales to
// just under 1.
double Rng::uniform() { return double(next() >> 11) * 0x1.0p-53; }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    const double pi = std::numbers::pi;
    // Keeps opposite corners from crossing: a 100 by 40 box asked for radius 30 gets 20, and its
    // short sides become half circles.
    r = std::min(r, std::min(w, h) / 2);
    // Starts afresh, or the first arc would be joined by a line to wherever the path last stood.
    // Between the arcs that joining line is wanted: it draws the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        // Tips and notches alternate every pi / points, 36 degrees for five points, from -90
        // degrees, which is up because y grows downwards.
        const double a = -std::numbers::pi / 2 + turn + i * std::numbers::pi / points;
        const double r = i % 2 ? inner : outer;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void paintOutlined(cairo_t* cr, double size, Rgb fill, double rim, double top, double bottom) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, hex(0x2b2140));
    // Strokes straddle the path, so half of each shows outside. At size 100 and rim 0.12 the dark
    // one reaches 12 out and the white one 6, leaving 6 of dark; the fill then hides the inner
    // halves. The order therefore matters, and the path is preserved until the fill.
    cairo_set_line_width(cr, size * rim * 2);
    cairo_stroke_preserve(cr);
    setColor(cr, {1, 1, 1});
    cairo_set_line_width(cr, size * rim);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
    const Rgb light = lighter(fill, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, fill.r, fill.g, fill.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void outlinedText(cairo_t* cr, std::string_view text, double cx, double cy, double size, Rgb fill, double rim) {
    // Cairo wants a terminated string, which a string_view does not promise.
    const std::string s(text);
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Centres the ink rather than the baseline origin. With width 40, bearing 2 and cx 100 the
    // origin goes to 78, so the ink spans 80 to 120.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s.c_str());
    paintOutlined(cr, size, fill, rim, cy - size / 2, cy + size / 2);
    cairo_restore(cr);
}

// Stacks discs from back to front. For d = 100 the shaded disc spans y 4 to 96 and the face 5.5 to
// 89.5, so the darker edge shows 1.5 above and 6.5 below. The first arc joins on to any path left
// open, so start with an empty one.
void roundButton(cairo_t* cr, double d, Rgb face) {
    const double r = d / 2, pi = std::numbers::pi;
    cairo_save(cr);
    // Dark rim and a deeper lower lip.
    setColor(cr, hex(0x2b2140));
    cairo_arc(cr, r, r, r, 0, 2 * pi);
    cairo_fill(cr);
    setColor(cr, darker(face, 0.3));
    cairo_arc(cr, r, r, r * 0.92, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(r * 0.8, r * 0.6, r * 0.1, r, r * 0.9, r * 0.9);
    const Rgb hi = lighter(face, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, face.r, face.g, face.b);
    cairo_set_source(cr, g);
    cairo_arc(cr, r, r * 0.95, r * 0.84, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Shine across the top.
    cairo_save(cr);
    cairo_translate(cr, r, r * 0.55);
    cairo_scale(cr, r * 0.55, r * 0.25);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    // Restored before filling: the path keeps its squashed shape, since points are transformed as
    // they are added.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen
