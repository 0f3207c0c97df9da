// How the renderer draws.
//
// Quads go out in draw order, batched: consecutive quads with the same blend state share one
// draw call, and a batch may use several textures at once (one per texture unit, up to
// kMaxBatchTextures) so that a screen full of different images still takes only a few calls.
// Only small runs of one texture share such a batch: every fragment of a batch pays for the
// choice between its textures (a software rasteriser samples them all), so a run covering
// kSmallRunPixels or more is a batch of its own, drawn by a program that samples one texture
// with no choice at all. A batch of several textures uses the program made for exactly its
// count; a batch whose quads are all white uses one that leaves out the colour multiply. Never
// more draw calls than runs of distinct texture and blend in draw order, in each area drawn.
// Textures upload on first use; a plain coloured quad samples a 1×1 white texture.
//
// Nothing is drawn that would not change: a frame whose quads all equal the last frame's
// draws nothing (drawFrame returns false, the host presents nothing). A frame that differs
// in a few quads draws only the areas around them, old places and new (see damage.h), each
// under a scissor, on a surface that still holds the rest; when those areas cover most of
// the surface it draws everything. Either way the pixels are the ones a whole redraw gives.
// An opaque image at full opacity draws with blending off, and nothing is drawn under the
// last opaque quad that covers the whole surface (the background), not even the clear.
// A changed image's box is where its content can land: clear margins of its texture change no
// pixel under a blend that leaves clear texels out. An area that overlaps no other, where every
// quad reaching it lies inside it or shows a texel a pixel (and so can be cut at the area's
// edges exactly), is drawn with the others like it, a call a batch and no scissor; there
// nothing is drawn under the solid part of such an image, nor under the part of a turned or
// scaled one that samples only opaque texels (a sampled alpha of 1 copies the source), and the
// solid rows of one with clear corners draw with blending off. A turned or scaled image with
// clear parts (a triangle, a disc) is drawn there only in bands of its rows, each as wide as
// its content can reach and under its own scissor, where the pixels saved pay for the calls.
//
// Where the quads under the first changed one are stretched or turned, at any surface size
// but the design's, a partial frame draws them as one copy of a backdrop instead: a texture of
// the surface's size that holds what those layers give, copied a texel a pixel and sampled
// nearest, so it is cut at areas like an image shown a texel a pixel. It is taken once the
// same layers have lain still for two drawn frames, a 64 × 64 tile at a time as areas first
// reach it: the layers are drawn on the surface itself there and the texture takes those very
// pixels (a software rasteriser may blend a texture's pixels and the window's one step apart),
// and the frame's areas grow to whole tiles so that it draws over all of them again. Where
// the context has framebuffer blits (ES 3), its parts in free areas are copied out by blits, not
// drawn: a software rasteriser copies rows of memory instead of shading a fragment a pixel.
//
// A surface keeps its pixels from one frame to the next when the host says so
// (setSurfaceKeepsPixels): a pbuffer, an EGL window surface with EGL_BUFFER_PRESERVED (see
// egl_surface.h), a GLX window presented by copying parts of its back buffer, a WebGL canvas
// with preserveDrawingBuffer. drawnAreas then says which parts a host needs to present.
// Otherwise the renderer draws into a colour target of its own (a texture behind a
// framebuffer object, all ES 2 / WebGL 1) and copies it whole onto the surface after each
// drawn frame.
//
// After a lost context, contextRecreated and the texture cache's reloadAll forget the old GL
// names, never deleting them, and everything is made again in the context current then, so
// the next frame looks exactly as before. They, a new viewport size, forgetFrame and a lost
// context all make the next frame a whole one.

#include "gl_renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cassert>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/texture.h"

namespace render {
namespace {

// 16-bit indices: 65536 vertices, four per quad.
constexpr size_t kMaxQuadsPerBatch = 16384;

enum Attribute : GLuint { kPosition = 0, kUv = 1, kUnit = 2, kColor = 3 };

// The vertex shader of a program for `units` textures; one texture needs no unit at all.
std::string vertexShader(int units) {
    std::string s = "#version 100\nattribute vec2 a_position;\nattribute vec2 a_uv;\nattribute vec4 a_color;\n"
                    "uniform vec4 u_projection;\nvarying vec2 v_uv;\nvarying vec4 v_color;\n";
    if (units > 1) s += "attribute float a_unit;\nvarying float v_unit;\n";
    s += "void main() {\n    v_uv = a_uv;\n    v_color = a_color;\n";
    if (units > 1) s += "    v_unit = a_unit;\n";
    s += "    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);\n}\n";
    return s;
}

// One sampler per unit the batch uses; GLSL ES 1.00 only indexes samplers with constants, so
// more than one texture means a choice per fragment. A software rasteriser runs every branch
// of that choice for every fragment, which is why each batch gets the program for exactly its
// own number of textures, and one texture gets a program with no choice at all. An untinted
// program leaves out the multiply by the vertex colour: for white quads it changes no bit
// (x * 1.0 == x) and costs llvmpipe up to a sixth of an upright image's fragment.
std::string fragmentShader(int units, bool tinted) {
    std::string s = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec2 v_uv;
)";
    if (tinted) s += "varying vec4 v_color;\n";
    const std::string tint = tinted ? " * v_color" : "";
    if (units == 1) return s + "uniform sampler2D u_textures[1];\nvoid main() {\n    gl_FragColor = texture2D(u_textures[0], v_uv)" + tint + ";\n}\n";
    s += "varying float v_unit;\n";
    s += "uniform sampler2D u_textures[" + std::to_string(units) + "];\n";
    s += "void main() {\n    vec4 texel;\n";
    for (int i = 0; i < units; ++i) {
        const std::string sample = "texel = texture2D(u_textures[" + std::to_string(i) + "], v_uv);\n";
        if (i + 1 == units) s += "    else " + sample;
        else s += std::string(i ? "    else " : "    ") + "if (v_unit < " + std::to_string(i) + ".5) " + sample;
    }
    s += "    gl_FragColor = texel" + tint + ";\n}\n";
    return s;
}

// Its status is asked only when the program it joins fails to link: every question waits for
// the driver, which may compile on another thread or in another process meanwhile.
GLuint compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

std::atomic<uint64_t> gSerials{0};
// Every upload gets its own number: a texture freed and another made at the same address, or
// under the same GL name, is still another picture.
std::atomic<uint64_t> gUploads{0};

// Blend factors that give the source colour itself when its alpha is 1: with an opaque
// source, blending is a copy and can be left off.
bool copiesOpaqueSource(const core::BlendMode& b) {
    return (b.source == GL_SRC_ALPHA || b.source == GL_ONE) && (b.destination == GL_ONE_MINUS_SRC_ALPHA || b.destination == GL_ZERO);
}

// Images covering fewer pixels than this hide too little below them to pay for finding where
// and for the pieces the cut leaves (confetti).
constexpr int64_t kHidingPixels = 64 * 64;
// Under a scissor each part left showing costs a draw call of the batch: only parts this large
// are left out, in at most this many scissors.
constexpr int64_t kScissoredHidingPixels = 128 * 128;
constexpr size_t kMaxHidingScissors = 8;

// The backdrop is composed in squares of this many pixels a side, as frames first need them.
constexpr int kBackdropTile = 64;
// It costs four bytes a pixel of the surface: none past a 4K screen.
constexpr int64_t kBackdropMaxPixels = int64_t(1) << 23;
// At the design size, where the layers are drawn a texel a pixel, it pays only for a few areas.
constexpr size_t kDesignSizeBackdropAreas = 8;
// The area of passes that compose part of the backdrop, ahead of the frame's own.
constexpr int kComposing = -2;

// ES 3's framebuffer blit, found at run time: an ES 2 context (WebGL 1) has none.
using BlitFramebuffer = void(GL_APIENTRY*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
constexpr GLenum kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;  // GL_READ/DRAW_FRAMEBUFFER

// Blending off, as a blend state of its own.
constexpr core::BlendMode kNoBlend{GL_ONE, GL_ZERO};
constexpr core::Color kWhite{255, 255, 255, 255};

// Blend factors under which a texel of alpha 0 leaves the pixel as it is, whatever its colour
// (the alpha itself always blends as "over").
bool clearTexelLeavesPixel(const core::BlendMode& b) {
    return b.source == GL_SRC_ALPHA && (b.destination == GL_ONE_MINUS_SRC_ALPHA || b.destination == GL_ONE);
}

// Whether a quad's corners (bl, br, tl, tr) and its uv are parallelograms: one affine map
// takes its texels to the surface.
bool parallelogram(const std::array<core::Vec2, 4>& c, const std::array<core::Vec2, 4>& uv) {
    const core::Vec2 e1 = c[1] - c[0], e2 = c[2] - c[0], t2 = uv[2] - uv[0];
    auto off = [](core::Vec2 a, core::Vec2 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); };
    return !(off(c[3], c[1] + e2) > 1e-3f * (std::abs(e1.x) + std::abs(e1.y) + std::abs(e2.x) + std::abs(e2.y)) ||
             off(uv[3], uv[1] + t2) > 1e-6f);
}

// Where on the surface (on a `sx` × `sy` scale from design units) a parallelogram quad shows
// the point (tx, ty) of its `width` × `height` image, in texels; false when its uv have no area.
bool surfacePoint(const std::array<core::Vec2, 4>& c, const std::array<core::Vec2, 4>& uv, float tx, float ty,
                  int width, int height, float sx, float sy, core::Vec2& p) {
    const core::Vec2 e1 = c[1] - c[0], e2 = c[2] - c[0];
    const core::Vec2 t1 = uv[1] - uv[0], t2 = uv[2] - uv[0];
    const float a = tx / float(width) - uv[0].x, b = ty / float(height) - uv[0].y;
    const float tdet = t1.x * t2.y - t1.y * t2.x;
    if (std::abs(tdet) < 1e-12f) return false;
    const float ka = (a * t2.y - b * t2.x) / tdet, kb = (t1.x * b - t1.y * a) / tdet;
    const core::Vec2 q = c[0] + e1 * ka + e2 * kb;
    p = {q.x * sx, q.y * sy};
    return true;
}

// The pixels, on a `sx` × `sy` scale from design units, where a quad (a parallelogram, `uv` of
// a `width` × `height` image) samples only texels of `opaque`, with all four taps of a linear
// filter inside it and a quarter texel to spare: there it shows its own texels whatever lies
// below, under a blend that copies an opaque source. An axis-aligned box inside the
// parallelogram that box maps to, grown from its centre; empty when there is none.
PixelBox hiddenUnder(const std::array<core::Vec2, 4>& c, const std::array<core::Vec2, 4>& uv, const TexelBox& opaque,
                     int width, int height, float sx, float sy) {
    const core::Vec2 e1 = c[1] - c[0], e2 = c[2] - c[0];  // bl→br, bl→tl
    const core::Vec2 t1 = uv[1] - uv[0], t2 = uv[2] - uv[0];
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (opaque.x1 <= opaque.x0 || opaque.y1 <= opaque.y0 || std::abs(det) < 1e-6f || !parallelogram(c, uv)) return {};
    // Texel coordinates at a pixel centre, and the box they must stay in: the quad's own texels
    // (so the pixel is the quad's) and the opaque ones, both less the filter's reach and a margin.
    auto texel = [&](float px, float py) {
        const core::Vec2 d{px / sx - c[0].x, py / sy - c[0].y};
        const float a = (d.x * e2.y - d.y * e2.x) / det, b = (e1.x * d.y - e1.y * d.x) / det;
        const core::Vec2 t = uv[0] + t1 * a + t2 * b;
        return core::Vec2{t.x * float(width), t.y * float(height)};
    };
    constexpr float kReach = 0.75f;  // half a texel to the farther tap, a quarter to spare
    const float u0 = std::min(uv[0].x, uv[3].x) * float(width), u1 = std::max(uv[0].x, uv[3].x) * float(width);
    const float v0 = std::min(uv[0].y, uv[3].y) * float(height), v1 = std::max(uv[0].y, uv[3].y) * float(height);
    const float lo[2] = {std::max(float(opaque.x0), u0) + kReach, std::max(float(opaque.y0), v0) + kReach};
    const float hi[2] = {std::min(float(opaque.x1), u1) - kReach, std::min(float(opaque.y1), v1) - kReach};
    if (lo[0] >= hi[0] || lo[1] >= hi[1]) return {};
    auto inside = [&](float px, float py) {
        const core::Vec2 t = texel(px, py);
        return t.x >= lo[0] && t.x <= hi[0] && t.y >= lo[1] && t.y <= hi[1];
    };
    // The allowed texels' corners on the surface, their centre and extent.
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const auto& [tx, ty] : {std::pair{lo[0], lo[1]}, {hi[0], lo[1]}, {lo[0], hi[1]}, {hi[0], hi[1]}}) {
        core::Vec2 p;
        if (!surfacePoint(c, uv, tx, ty, width, height, sx, sy, p)) return {};
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2, hw = (maxX - minX) / 2, hh = (maxY - minY) / 2;
    // Pixels whose centres lie in the centred box of k times that extent.
    auto box = [&](float k) {
        return PixelBox{int(std::ceil(cx - k * hw - 0.5f)), int(std::ceil(cy - k * hh - 0.5f)),
                        int(std::floor(cx + k * hw - 0.5f)) + 1, int(std::floor(cy + k * hh - 0.5f)) + 1};
    };
    // Every centre of a box lies inside when its four corner centres do (both shapes are convex).
    auto fits = [&](const PixelBox& b) {
        if (b.x1 <= b.x0 || b.y1 <= b.y0) return false;
        for (const auto& [x, y] : {std::pair{b.x0, b.y0}, {b.x1 - 1, b.y0}, {b.x0, b.y1 - 1}, {b.x1 - 1, b.y1 - 1}})
            if (!inside(float(x) + 0.5f, float(y) + 0.5f)) return false;
        return true;
    };
    float in = 0, out = 1;
    for (int step = 0; step < 8; ++step) {
        const float k = (in + out) / 2;
        (fits(box(k)) ? in : out) = k;
    }
    const PixelBox best = box(in);
    return fits(best) ? best : PixelBox{};
}

// A scissored draw call costs llvmpipe about what this many more pixels of a turned image cost.
constexpr int64_t kBandCallPixels = 2500;
// An image's rows are told apart in about this many bands, and drawn in at most kMaxBands.
constexpr int kRowBands = 16;
constexpr size_t kMaxBands = 8;

// The texels with any alpha of an RGBA image, a box for each band of about 1/kRowBands of its
// rows (empty where a band is all clear).
std::vector<TexelBox> contentRows(const core::Image& image) {
    std::vector<TexelBox> rows;
    const int step = std::max(1, (image.height + kRowBands - 1) / kRowBands);
    auto alpha = [&](int x, int y) { return image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3]; };
    for (int y0 = 0; y0 < image.height; y0 += step) {
        TexelBox box{image.width, y0, 0, std::min(image.height, y0 + step)};
        for (int y = y0; y < box.y1; ++y) {
            int x = 0;
            while (x < box.x0 && !alpha(x, y)) ++x;
            box.x0 = std::min(box.x0, x);
            int end = image.width;
            while (end > std::max(box.x1, box.x0) && !alpha(end - 1, y)) --end;
            if (end > box.x0) box.x1 = std::max(box.x1, end);
        }
        rows.push_back(box.x1 > box.x0 ? box : TexelBox{});
    }
    return rows;
}

// The area in pixels of a quad (corners bl, br, tl, tr in design units, on a `sx` × `sy` scale)
// inside `box`: the fragments a draw of it makes there.
float areaInside(const std::array<core::Vec2, 4>& c, float sx, float sy, const PixelBox& box) {
    std::array<core::Vec2, 12> poly{}, next{};
    size_t n = 4;
    constexpr size_t kRound[4] = {0, 1, 3, 2};  // the corners in order round the quad
    for (size_t i = 0; i < 4; ++i) poly[i] = {c[kRound[i]].x * sx, c[kRound[i]].y * sy};
    const float limits[4] = {float(box.x0), float(box.y0), float(box.x1), float(box.y1)};
    for (int side = 0; side < 4 && n; ++side) {
        auto inside = [&](core::Vec2 v) {
            return side < 2 ? (side ? v.y : v.x) - limits[side] : limits[side] - (side == 3 ? v.y : v.x);
        };
        size_t m = 0;
        for (size_t i = 0; i < n; ++i) {
            const core::Vec2 a = poly[i], b = poly[(i + 1) % n];
            const float da = inside(a), db = inside(b);
            if (da >= 0) next[m++] = a;
            if ((da >= 0) != (db >= 0)) next[m++] = a + (b - a) * (da / (da - db));
        }
        poly = next;
        n = m;
    }
    float twice = 0;
    for (size_t i = 0; i < n; ++i) twice += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
    return std::abs(twice) / 2;
}

// `box` (where a parallelogram quad can change pixels) as up to kMaxBands bands of its rows, each
// only as wide as where the quad's texels with any alpha (`rows` of a `width` × `height` image)
// can be sampled in it; elsewhere every linear sample is clear, which changes no pixel under a
// blend that leaves clear texels out. Drawn under their scissors they take the same triangles,
// so the same bits. The count, or 0 where the bands' pixels save less than their calls cost.
size_t contentBands(const std::array<core::Vec2, 4>& c, const std::array<core::Vec2, 4>& uv,
                    const std::vector<TexelBox>& rows, int width, int height, float sx, float sy, const PixelBox& box,
                    std::array<PixelBox, kMaxBands>& out) {
    if (rows.empty() || !parallelogram(c, uv)) return 0;
    struct Extent {
        float x0, y0, x1, y1;
    };
    std::array<Extent, kRowBands> extents{};
    size_t n = 0;
    for (const TexelBox& r : rows) {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        if (n == extents.size()) return 0;
        // A texel is sampled only within a texel of itself: the filter's reach and half to spare.
        Extent e{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const auto& [tx, ty] :
             {std::pair{r.x0 - 1, r.y0 - 1}, {r.x1 + 1, r.y0 - 1}, {r.x0 - 1, r.y1 + 1}, {r.x1 + 1, r.y1 + 1}}) {
            core::Vec2 p;
            if (!surfacePoint(c, uv, float(tx), float(ty), width, height, sx, sy, p) || !std::isfinite(p.x) ||
                !std::isfinite(p.y))
                return 0;
            e = {std::min(e.x0, p.x), std::min(e.y0, p.y), std::max(e.x1, p.x), std::max(e.y1, p.y)};
        }
        extents[n++] = e;
    }
    float best = areaInside(c, sx, sy, box);  // drawn whole, in one call
    size_t count = 0;
    std::array<PixelBox, kMaxBands> bands;
    for (const int k : {2, 3, 4, 6, 8}) {
        size_t m = 0;
        float cost = -float(kBandCallPixels);  // the first call is made anyway
        for (int i = 0; i < k; ++i) {
            const int y0 = box.y0 + int(int64_t(box.y1 - box.y0) * i / k),
                      y1 = box.y0 + int(int64_t(box.y1 - box.y0) * (i + 1) / k);
            float lo = INFINITY, hi = -INFINITY;
            for (size_t j = 0; j < n; ++j)
                if (extents[j].y1 >= float(y0) && extents[j].y0 <= float(y1))
                    lo = std::min(lo, extents[j].x0), hi = std::max(hi, extents[j].x1);
            if (y1 <= y0 || lo > hi) continue;
            const PixelBox band = PixelBox{int(std::floor(lo)) - 1, y0, int(std::ceil(hi)) + 1, y1}.clipped(box);
            if (band.empty()) continue;
            bands[m++] = band;
            cost += areaInside(c, sx, sy, band) + float(kBandCallPixels);
        }
        if (m && cost < best) best = cost, count = m, out = bands;
    }
    return count;
}

// `r` less `s`: up to four boxes, appended to `out`.
void subtract(const PixelBox& r, const PixelBox& s, std::vector<PixelBox>& out) {
    if (!r.intersects(s)) {
        out.push_back(r);
        return;
    }
    if (s.y0 > r.y0) out.push_back({r.x0, r.y0, r.x1, s.y0});
    if (s.y1 < r.y1) out.push_back({r.x0, s.y1, r.x1, r.y1});
    const int y0 = std::max(r.y0, s.y0), y1 = std::min(r.y1, s.y1);
    if (s.x0 > r.x0) out.push_back({r.x0, y0, s.x0, y1});
    if (s.x1 < r.x1) out.push_back({s.x1, y0, r.x1, y1});
}

// Where in design units a triangle of a quad can show texels of `content` (uv as fractions of
// a `width` × `height` image): the triangle clipped to the content box in uv space, widened by
// a texel for linear filtering. A side at the image's edge is not clipped: clamping repeats
// the edge texels beyond it. Extends `minX`…`maxY` by what is left.
void contentExtent(const std::array<core::Vec2, 3>& at, const std::array<core::Vec2, 3>& uv, const TexelBox& content,
                   int width, int height, float& minX, float& minY, float& maxX, float& maxY) {
    struct V {
        core::Vec2 p, t;
    };
    std::array<V, 9> poly{}, next{};
    size_t n = 3;
    for (size_t i = 0; i < 3; ++i) poly[i] = {at[i], uv[i]};
    // Lower and upper uv limits; an image edge leaves its side open.
    const float lo[2] = {content.x0 > 1 ? float(content.x0 - 1) / float(width) : -INFINITY,
                         content.y0 > 1 ? float(content.y0 - 1) / float(height) : -INFINITY};
    const float hi[2] = {content.x1 + 1 < width ? float(content.x1 + 1) / float(width) : INFINITY,
                         content.y1 + 1 < height ? float(content.y1 + 1) / float(height) : INFINITY};
    for (int side = 0; side < 4 && n; ++side) {
        const int axis = side % 2;
        const float limit = side < 2 ? lo[axis] : hi[axis];
        if (std::isinf(limit)) continue;
        // Signed distance inside: >= 0 keeps the point.
        auto inside = [&](const V& v) { return side < 2 ? (axis ? v.t.y : v.t.x) - limit : limit - (axis ? v.t.y : v.t.x); };
        size_t m = 0;
        for (size_t i = 0; i < n; ++i) {
            const V& a = poly[i];
            const V& b = poly[(i + 1) % n];
            const float da = inside(a), db = inside(b);
            if (da >= 0) next[m++] = a;
            if ((da >= 0) != (db >= 0)) {
                const float t = da / (da - db);
                next[m++] = {a.p + (b.p - a.p) * t, a.t + (b.t - a.t) * t};
            }
        }
        poly = next;
        n = m;
    }
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, poly[i].p.x), maxX = std::max(maxX, poly[i].p.x);
        minY = std::min(minY, poly[i].p.y), maxY = std::max(maxY, poly[i].p.y);
    }
}

// A texture as uploaded by one renderer. Abandon forgets the name (the context that gave it
// is gone); otherwise the name is freed with the texture while its renderer still lives.
class GlTexture final : public core::GpuTexture {
public:
    GlTexture(GLuint name, bool owned, uint64_t owner, uint64_t generation, std::shared_ptr<bool> namesValid,
              ContextProbe currentContext)
        : name(name),
          owned(owned),
          owner(owner),
          generation(generation),
          upload(owned ? ++gUploads : 0),
          currentContext_(currentContext),
          context_(currentContext()),
          namesValid_(std::move(namesValid)) {}
    ~GlTexture() override {
        if (owned && name && *namesValid_ && currentContext_() == context_) glDeleteTextures(1, &name);
    }
    void abandon() override { name = 0; }

    GLuint name;
    bool owned;  // false when it borrows the white texture (an image too big to upload)
    uint64_t owner;
    uint64_t generation;  // the renderer's names of that time
    uint64_t upload;      // this upload's number; 0 for the white texture
    bool opaque = false;  // no texel shows through
    TextureShape shape;

private:
    ContextProbe currentContext_;
    void* context_;  // names mean something only in the context that made them
    std::shared_ptr<bool> namesValid_;
};

}  // namespace

struct GlRenderer::Vertex {
    float x, y, u, v, unit;
    uint8_t r, g, b, a;
};

struct GlRenderer::Batch {
    size_t firstQuad = 0;  // batches cover consecutive quads of the list
    size_t quads = 0;
    core::BlendMode blend;
    std::array<GLuint, kMaxBatchTextures> textures{};
    int textureCount = 0;
    bool alone = false;  // a large run's own batch: nothing else joins it
    bool nearest = false;  // alone, and every quad shows a texel per pixel
    bool tinted = false;   // some quad's colour is not white
};

struct GlRenderer::Run {
    size_t first = 0, quads = 0;
    GLuint texture = 0;
    core::BlendMode blend;
    float pixels = 0;  // covered on the surface, overlaps counted twice
    bool texelForPixel = true;
};

// One quad as last drawn: everything that decides its pixels, and where they are.
struct GlRenderer::Drawn {
    std::array<core::Vec2, 4> corners;
    std::array<core::Vec2, 4> uv;
    core::Color color;
    core::BlendMode blend;  // as drawn: kNoBlend for an opaque quad
    uint64_t image = 0;     // the upload it samples; 0 for the white texture
    GLuint texture = 0;
    PixelBox box;           // every pixel it can reach
    bool coversSurface = false;
    bool texelForPixel = false;  // upright, unscaled, on whole pixels: a texel per pixel
    PixelBox solid;              // where it hides what is below: its solid rows a texel a pixel, else its opaque texels
    const TextureShape* bandable = nullptr;  // turned or scaled with clear parts: its texels' shape
    bool same(const Drawn& o) const {
        return corners == o.corners && uv == o.uv && color == o.color && blend == o.blend && image == o.image;
    }
};

// A batch's quads that reach one area, drawn under that area's scissor (none for a whole frame).
struct GlRenderer::Pass {
    const Batch* batch = nullptr;
    size_t firstVertex = 0, quads = 0;
    int area = -1;
    PixelBox scissor;  // in an area: the area, or the part of it a later image leaves showing
};

namespace {
void* currentEglContext() { return eglGetCurrentContext(); }
}  // namespace

GlRenderer::GlRenderer(ContextProbe currentContext)
    : currentContext_(currentContext ? currentContext : currentEglContext),
      namesValid_(std::make_shared<bool>(true)),
      serial_(++gSerials) {}

GlRenderer::~GlRenderer() {
    if (canDraw() && currentContext_() == namesContext_) {
        for (const Program& p : programs_) {
            if (p.name) glDeleteProgram(p.name);
            for (GLuint shader : p.shaders)
                if (shader) glDeleteShader(shader);
        }
        GLuint buffers[] = {vertexBuffer_, indexBuffer_};
        glDeleteBuffers(2, buffers);
        if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
        if (targetFramebuffer_) glDeleteFramebuffers(1, &targetFramebuffer_);
        if (targetTexture_) glDeleteTextures(1, &targetTexture_);
        if (backdropTexture_) glDeleteTextures(1, &backdropTexture_);
        if (backdropFramebuffer_) glDeleteFramebuffers(1, &backdropFramebuffer_);
    }
    *namesValid_ = false;
}

void GlRenderer::setViewportSize(int width, int height) {
    if (width != viewportWidth_ || height != viewportHeight_) historyValid_ = false, backdropQuads_.clear();
    viewportWidth_ = width;
    viewportHeight_ = height;
    if (canDraw() && stateKnown_) glViewport(0, 0, width, height);
}

void GlRenderer::setContextAvailable(bool available) {
    if (!available) historyValid_ = false;  // the surface may come back with nothing on it
    contextAvailable_ = available;
}

void GlRenderer::setSurfaceKeepsPixels(bool keeps) {
    if (keeps != surfaceKeeps_) {
        historyValid_ = false;
        // The backdrop takes the pixels of what is drawn on: made again with its channels.
        backdropQuads_.clear();
        backdropWidth_ = backdropHeight_ = 0;
    }
    surfaceKeeps_ = keeps;
}

bool GlRenderer::canDraw() const { return contextAvailable_ && currentContext_() != nullptr; }

void GlRenderer::forgetTarget() {
    targetFramebuffer_ = targetTexture_ = 0;
    targetWidth_ = targetHeight_ = 0;
    targetChecked_ = targetFailed_ = false;
    historyValid_ = false;
}

void GlRenderer::setBackdropBlits(bool allowed) {
    if (allowed == blitsAllowed_) return;
    blitsAllowed_ = allowed;
    // Made again, with the channels and rows that the new way of copying it wants.
    backdropQuads_.clear();
    backdropWidth_ = backdropHeight_ = 0;
}

void GlRenderer::forgetBackdrop() {
    backdropTexture_ = backdropFramebuffer_ = 0;
    backdropWidth_ = backdropHeight_ = 0;
    backdropFailed_ = false;
    backdropQuads_.clear();
}

void GlRenderer::forgetNames() {
    nearest_.clear();
    forgetBackdrop();
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    programs_ = {};
    programsMade_ = false;
    stateKnown_ = false;
    forgetTarget();
    ++generation_;
}

void GlRenderer::contextRecreated() {
    reinitPrimitiveState();
    invalidateStateCache();
    reloadShaders();
    restoreDefaultState();
}

void GlRenderer::reinitPrimitiveState() {
    // The buffers, the white texture and the colour target died with the old context; the
    // texture cache's reloadAll gives up the uploads.
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    forgetTarget();
    forgetBackdrop();
    if (canDraw()) {
        buildBuffers();
        buildWhiteTexture();
    }
}

void GlRenderer::invalidateStateCache() {
    stateKnown_ = false;
    historyValid_ = false;
}

void GlRenderer::reloadShaders() {
    programs_ = {};
    programsMade_ = false;
    if (canDraw()) makePrograms();
}

void GlRenderer::restoreDefaultState() {
    if (canDraw()) applyDefaultState();
}

void GlRenderer::applyDefaultState() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    blendOn_ = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (viewportWidth_ > 0 && viewportHeight_ > 0) glViewport(0, 0, viewportWidth_, viewportHeight_);
    currentProgram_ = kUnknownProgram;  // whoever touched the state may have changed it
    boundTextures_.assign(size_t(textureUnits_), 0);
    // Colour blends as asked; alpha always as "over", so the surface stays opaque.
    blend_ = {};
    glBlendFuncSeparate(GLenum(blend_.source), GLenum(blend_.destination), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    stateKnown_ = true;
}

void GlRenderer::makePrograms() {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    textureUnits_ = std::clamp(int(units), 1, kMaxBatchTextures);
    programsMade_ = true;
    ++programBuilds_;
    blitFramebuffer_ = nullptr;
    bgraTextures_ = false;
#ifndef __EMSCRIPTEN__
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && std::strncmp(version, "OpenGL ES ", 10) == 0 && version[10] >= '3' && version[10] <= '9')
        blitFramebuffer_ = reinterpret_cast<void*>(eglGetProcAddress("glBlitFramebuffer"));
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    bgraTextures_ = extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
#endif
    // The one-texture programs draw most of every frame; the others come as batches need them.
    buildProgram({1, true});
    buildProgram({1, false});
}

GlRenderer::ProgramKey GlRenderer::programKey(const Batch& batch) {
    // Exactly the batch's own textures, and the colour multiply only where a colour is not white.
    return {batch.textureCount, batch.tinted};
}

void GlRenderer::buildProgram(ProgramKey key) {
    const int units = key.units;
    Program& p = programs_[key.slot()];
    p.shaders = {compile(GL_VERTEX_SHADER, vertexShader(units)), compile(GL_FRAGMENT_SHADER, fragmentShader(units, key.tinted))};
    p.name = glCreateProgram();
    for (GLuint shader : p.shaders) glAttachShader(p.name, shader);
    glBindAttribLocation(p.name, kPosition, "a_position");
    glBindAttribLocation(p.name, kUv, "a_uv");
    if (units > 1) glBindAttribLocation(p.name, kUnit, "a_unit");
    glBindAttribLocation(p.name, kColor, "a_color");
    glLinkProgram(p.name);
}

GlRenderer::Program& GlRenderer::programFor(ProgramKey key) {
    const int units = key.units;
    Program& p = programs_[key.slot()];
    if (!p.name) buildProgram(key);
    if (p.ready) return p;
    // The first use: from here on every call waits for the link.
    GLint ok = 0;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        for (GLuint shader : p.shaders) {
            glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
            if (ok) continue;
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            core::warn(std::string("renderer: shader does not compile: ") + log);
        }
        glGetProgramInfoLog(p.name, sizeof log, nullptr, log);
        core::warn(std::string("renderer: shader program does not link: ") + log);
    }
    for (GLuint& shader : p.shaders) glDeleteShader(shader), shader = 0;
    p.ready = true;
    glUseProgram(p.name);
    currentProgram_ = p.name;
    p.projectionLocation = glGetUniformLocation(p.name, "u_projection");
    p.projection = {};
    std::array<GLint, kMaxBatchTextures> samplers{};
    for (int i = 0; i < units; ++i) samplers[size_t(i)] = i;
    glUniform1iv(glGetUniformLocation(p.name, "u_textures"), units, samplers.data());
    return p;
}

void GlRenderer::useProgram(ProgramKey key, const std::array<float, 4>& projection) {
    Program& p = programFor(key);
    if (currentProgram_ != p.name) {
        glUseProgram(p.name);
        currentProgram_ = p.name;
    }
    if (p.projection != projection) {
        glUniform4f(p.projectionLocation, projection[0], projection[1], projection[2], projection[3]);
        p.projection = projection;
    }
}

void GlRenderer::buildBuffers() {
    namesContext_ = currentContext_();
    std::vector<uint16_t> indices(kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < kMaxQuadsPerBatch; ++q) {
        const auto v = uint16_t(q * 4);
        // Corners come as bl, br, tl, tr.
        const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3)};
        std::memcpy(&indices[q * 6], quad, sizeof quad);
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
}

void GlRenderer::buildWhiteTexture() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    stateKnown_ = false;
}

bool GlRenderer::ensureResources() {
    if (!programsMade_) makePrograms();
    if (!vertexBuffer_ || !indexBuffer_) buildBuffers();
    if (!whiteTexture_) buildWhiteTexture();
    if (!stateKnown_) applyDefaultState();
    return programs_[ProgramKey{1, true}.slot()].name != 0;
}

// Any size: ES 2 only samples other sizes than powers of two with clamping and no mipmaps.
void GlRenderer::bindTexture(unsigned& name, int filter) {
    if (!name) glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    if (!boundTextures_.empty()) boundTextures_[0] = name;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlRenderer::buildTarget() {
    // A new target (or a new size) holds nothing yet.
    historyValid_ = false;
    targetChecked_ = false;
    bindTexture(targetTexture_, GL_NEAREST);  // copied pixel for pixel: no filtering
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, viewportWidth_, viewportHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (!targetFramebuffer_) glGenFramebuffers(1, &targetFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(hostFramebuffer_));
    targetWidth_ = viewportWidth_;
    targetHeight_ = viewportHeight_;
    nearest_[targetTexture_] = true;
}

bool GlRenderer::ensureTarget() {
    if (targetFailed_) return false;
    if (!targetFramebuffer_ || targetWidth_ != viewportWidth_ || targetHeight_ != viewportHeight_) buildTarget();
    if (targetChecked_) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(hostFramebuffer_));
    if (!complete) {
        core::warn("renderer: no off-screen colour target here; every frame is drawn whole");
        glDeleteFramebuffers(1, &targetFramebuffer_);
        glDeleteTextures(1, &targetTexture_);
        boundTextures_[0] = 0;
        forgetTarget();
        targetFailed_ = true;
        return false;
    }
    targetChecked_ = true;
    return true;
}

void GlRenderer::prepare() {
    if (!canDraw()) return;
    if (namesContext_ && currentContext_() != namesContext_) forgetNames();
    ensureResources();
    if (!surfaceKeeps_ && viewportWidth_ > 0 && viewportHeight_ > 0 && !targetFailed_ && !targetFramebuffer_) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &hostFramebuffer_);
        buildTarget();
    }
    glFlush();
}

void GlRenderer::presentTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(hostFramebuffer_));
    applyBlend(kNoBlend);
    // One quad over the surface in pixel units, texel centres on pixel centres: an exact copy.
    const float w = float(targetWidth_), h = float(targetHeight_);
    const Vertex copy[4] = {{0, 0, 0, 0, 0, 255, 255, 255, 255},
                            {w, 0, 1, 0, 0, 255, 255, 255, 255},
                            {0, h, 0, 1, 0, 255, 255, 255, 255},
                            {w, h, 1, 1, 0, 255, 255, 255, 255}};
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof copy, copy, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    for (GLuint a : {kPosition, kUv, kUnit, kColor}) glEnableVertexAttribArray(a);
    Batch batch;
    batch.quads = 1;
    batch.blend = kNoBlend;
    batch.textures[0] = targetTexture_;
    batch.textureCount = 1;
    batch.nearest = true;
    const Pass pass{&batch, 0, 1, -1, {}};
    size_t windowStart = SIZE_MAX;
    const size_t calls = stats_.drawCalls;  // the frame's own calls are what the stats count
    flush(pass, {2.0f / w, 2.0f / h, -1.0f, -1.0f}, windowStart);
    stats_.drawCalls = calls;
}

size_t GlRenderer::takeBackdrop(const core::DrawList& list, size_t first, bool clear, size_t unchanged, bool toTarget) {
    // The batches below the first changed quad; worth a copy only where one of them reaches
    // an area and is not already a texel a pixel there.
    size_t top = 0;
    for (const Batch& batch : batches_) {
        if (batch.firstQuad > unchanged) break;
        top = batch.firstQuad;
    }
    if (top <= first || backdropFailed_ || int64_t(viewportWidth_) * viewportHeight_ > kBackdropMaxPixels) return 0;
    // At the design's own size the layers are mostly a texel a pixel and cut at areas already:
    // there only a copy by blits beats drawing them, and only where the host has room for it.
    const bool designSize = float(viewportWidth_) == list.designSize.width && float(viewportHeight_) == list.designSize.height;
    // Each area is a blit of its own, where a drawn layer covers them all in one call: many small
    // areas (the main screen's confetti) are drawn as ever.
    if (designSize && (!backdropAtDesignSize_ || damage_.areas().size() > kDesignSizeBackdropAreas)) return 0;
    if (designSize && !canBlitBackdrop(toTarget)) return 0;
    // Whether one of the layers [first, to) reaches an area, and (where it is drawn as a quad) is
    // not a texel a pixel there.
    auto stretched = [&](size_t to) {
        for (size_t i = first; i < to; ++i)
            for (const PixelBox& area : damage_.areas())
                if ((designSize || !current_[i].texelForPixel) && current_[i].box.intersects(area)) return true;
        return false;
    };
    if (!stretched(top)) return 0;
    // It may hold fewer layers than lie still now (under a carried piece, the pieces rocking
    // every second frame are still in the frames between): it stands in for those it holds, at a
    // batch's start, and the layers above them are drawn as ever.
    const size_t held = backdropQuads_.size();
    const bool same = held > first && held <= top && backdropFirst_ == first && backdropCleared_ == clear &&
                      backdropDesign_ == list.designSize && backdropClear_ == list.clearColor &&
                      std::any_of(batches_.begin(), batches_.end(), [&](const Batch& b) { return b.firstQuad == held; }) &&
                      std::equal(backdropQuads_.begin(), backdropQuads_.end(), current_.begin(),
                                 [](const Drawn& a, const Drawn& b) { return a.same(b); });
    if (!same) {
        // New layers: they are taken once two frames running show them.
        backdropQuads_.assign(current_.begin(), current_.begin() + long(top));
        backdropFirst_ = first;
        backdropCleared_ = clear;
        backdropDesign_ = list.designSize;
        backdropClear_ = list.clearColor;
        backdropTiles_.clear();
        return 0;
    }
    top = held;
    if (!stretched(top)) return 0;

    // Its texture, at the surface's size, with the surface's channels: it takes the surface's
    // own pixels, so that it holds exactly what the layers give there.
    if (toTarget) drawnFramebuffer_ = int(targetFramebuffer_);
    else glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawnFramebuffer_);
    if (!makeBackdrop(viewportWidth_, viewportHeight_, toTarget)) return 0;
    if (designSize && !backdropFramebuffer_) return 0;  // its framebuffer was refused: drawn as ever
    const int w = viewportWidth_, h = viewportHeight_;

    // The tiles the frame's areas reach that it does not hold yet, as boxes of whole tiles.
    const int tilesX = (w + kBackdropTile - 1) / kBackdropTile, tilesY = (h + kBackdropTile - 1) / kBackdropTile;
    backdropTiles_.resize(size_t(tilesX) * size_t(tilesY), 0);
    const PixelBox surface{0, 0, w, h};
    composed_.clear();
    for (const PixelBox& area : damage_.areas()) {
        const PixelBox a = area.clipped(surface);
        if (a.empty()) continue;
        const size_t from = composed_.size();
        for (int ty = a.y0 / kBackdropTile; ty <= (a.y1 - 1) / kBackdropTile; ++ty)
            for (int tx = a.x0 / kBackdropTile; tx <= (a.x1 - 1) / kBackdropTile; ++tx) {
                uint8_t& held = backdropTiles_[size_t(ty) * size_t(tilesX) + size_t(tx)];
                if (held) continue;
                held = 1;
                const PixelBox tile =
                    PixelBox{tx * kBackdropTile, ty * kBackdropTile, (tx + 1) * kBackdropTile, (ty + 1) * kBackdropTile}.clipped(surface);
                if (composed_.size() > from && composed_.back().y0 == tile.y0 && composed_.back().x1 == tile.x0)
                    composed_.back().x1 = tile.x1;  // the row goes on
                else
                    composed_.push_back(tile);
            }
        // Rows of the same columns one above the other become one box.
        size_t kept = from;
        for (size_t i = from; i < composed_.size(); ++i) {
            if (kept > from && composed_[kept - 1].x0 == composed_[i].x0 && composed_[kept - 1].x1 == composed_[i].x1 &&
                composed_[kept - 1].y1 == composed_[i].y0)
                composed_[kept - 1].y1 = composed_[i].y1;
            else
                composed_[kept++] = composed_[i];
        }
        composed_.resize(kept);
    }
    // They are drawn first, on the surface, the layers as a frame draws them under the tiles'
    // scissors, and taken from there; the frame's areas grow to whole tiles so that it draws
    // over all of them again.
    // Passes point at their batches: these stay while the frame's own are built again.
    composeBatches_.clear();
    for (const Batch& batch : batches_)
        if (batch.firstQuad < top) composeBatches_.push_back(batch);
    for (const Batch& batch : composeBatches_) {
        for (const PixelBox& box : composed_) {
            Pass pass{&batch, vertices_.size(), 0, kComposing, box};
            for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quads; ++i)
                if (current_[i].box.intersects(box)) emit(i), ++pass.quads;
            if (pass.quads) passes_.push_back(pass);
        }
    }
    for (const PixelBox& box : composed_) stats_.backdropFilled += box.area();
    return top;
}

bool GlRenderer::makeBackdrop(int w, int h, bool toTarget) {
    if (backdropTexture_ && backdropWidth_ == w && backdropHeight_ == h) return true;
    GLint alphaBits = 8;
    if (!toTarget) glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    const GLenum plain = alphaBits > 0 ? GL_RGBA : GL_RGB;
    // Where the context has blits, its parts are copied out by them: rows of memory, where a
    // drawn quad costs a software rasteriser a shaded fragment a pixel. A window's rows are
    // kept top first and in BGRA by Mesa, so for one it keeps its rows so too (a mirrored blit
    // is still an exact copy on any driver), and the copy needs no conversion.
    const bool blits = canBlitBackdrop(toTarget);
    backdropMirrored_ = blits && !toTarget && drawnFramebuffer_ == 0;
    const GLenum format = backdropMirrored_ && bgraTextures_ ? GL_BGRA_EXT : plain;
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }  // earlier errors are not ours to report
    bindTexture(backdropTexture_, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
    nearest_[backdropTexture_] = true;
    backdropTiles_.clear();
    bool failed = glGetError() != GL_NO_ERROR;
    if (!failed && blits) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (!backdropFramebuffer_) glGenFramebuffers(1, &backdropFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, backdropFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backdropTexture_, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
        if (!complete) {  // drawn as a quad after all, with the surface's rows and channels
            glDeleteFramebuffers(1, &backdropFramebuffer_);
            backdropFramebuffer_ = 0;
            backdropMirrored_ = false;
            if (format != plain)
                glTexImage2D(GL_TEXTURE_2D, 0, GLint(plain), w, h, 0, plain, GL_UNSIGNED_BYTE, nullptr);
            failed = glGetError() != GL_NO_ERROR;
        }
    } else if (backdropFramebuffer_) {
        glDeleteFramebuffers(1, &backdropFramebuffer_);
        backdropFramebuffer_ = 0;
    }
    if (failed) {  // no room for it
        if (backdropFramebuffer_) glDeleteFramebuffers(1, &backdropFramebuffer_);
        glDeleteTextures(1, &backdropTexture_);
        boundTextures_[0] = 0;
        nearest_.erase(backdropTexture_);
        backdropTexture_ = backdropFramebuffer_ = 0;
        backdropFailed_ = true;
        return false;
    }
    backdropWidth_ = w, backdropHeight_ = h;
    return true;
}

bool GlRenderer::canBlitBackdrop(bool toTarget) const {
    if (!blitFramebuffer_ || !blitsAllowed_) return false;
    // A multisampled surface takes no blit but a resolve of the same box.
    GLint samples = 0;
    if (!toTarget) glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    return samples == 0;
}

void GlRenderer::blitBackdrop(std::span<const PixelBox> boxes, bool in) {
    const auto blit = reinterpret_cast<BlitFramebuffer>(blitFramebuffer_);
    const auto drawn = GLuint(drawnFramebuffer_);
    glBindFramebuffer(kReadFramebuffer, in ? drawn : backdropFramebuffer_);
    glBindFramebuffer(kDrawFramebuffer, in ? backdropFramebuffer_ : drawn);
    for (const PixelBox& b : boxes) {
        // The box's rows as the backdrop keeps them.
        const int y0 = backdropMirrored_ ? backdropHeight_ - b.y0 : b.y0,
                  y1 = backdropMirrored_ ? backdropHeight_ - b.y1 : b.y1;
        if (in)
            blit(b.x0, b.y0, b.x1, b.y1, b.x0, y0, b.x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else
            blit(b.x0, y0, b.x1, y1, b.x0, b.y0, b.x1, b.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawn);
}

void GlRenderer::upload(const core::Texture& texture) {
    if (!canDraw()) return;
    uint64_t serial = 0;
    bool opaque = false;
    textureFor(&texture, serial, opaque);
}

GLuint GlRenderer::textureFor(const core::Texture* texture, uint64_t& upload, bool& opaque, const TextureShape** shape) {
    upload = 0;
    opaque = true;  // the white texture
    if (shape) *shape = nullptr;
    if (!texture) return whiteTexture_;
    if (auto* gl = dynamic_cast<GlTexture*>(texture->gpu.get()); gl && uploaded(*texture)) {
        if (!gl->owned) return whiteTexture_;
        upload = gl->upload;
        opaque = gl->opaque;
        if (shape) *shape = &gl->shape;
        return gl->name;
    }

    // First use, or its upload belonged to another renderer or a context that is gone.
    if (texture->gpu) texture->gpu->abandon();
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    auto uploadable = [&](int width, int height) { return width > 0 && height > 0 && width <= maxSide && height <= maxSide; };
    auto plain = [&] {
        core::warn("renderer: image \"" + texture->name() + "\" cannot be uploaded; drawing it plain");
        texture->gpu = std::make_unique<GlTexture>(whiteTexture_, false, serial_, generation_, namesValid_, currentContext_);
        return whiteTexture_;
    };
    if (!uploadable(texture->width(), texture->height())) return plain();
    GLuint name = 0;
    bindTexture(name, GL_LINEAR);
    // The pixels here, read from the file again if they were dropped.
    const core::Image& image = texture->image();
    const bool rgb = image.channels == 3;
    if (!uploadable(image.width, image.height) ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * (rgb ? 3 : 4)) {
        glDeleteTextures(1, &name);
        if (!boundTextures_.empty()) boundTextures_[0] = 0;
        return plain();
    }
    // Rows go up top first, so v = 0 is the image's top row, as the draw list expects. An
    // opaque picture may come as RGB: a quarter fewer bytes, and every alpha samples as 1.
    const GLenum format = rgb ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), image.width, image.height, 0, format, GL_UNSIGNED_BYTE, image.rgba.data());
    nearest_[name] = false;
    auto gl = std::make_unique<GlTexture>(name, true, serial_, generation_, namesValid_, currentContext_);
    const core::ImageShape& known = texture->shape();
    gl->opaque = known.opaque;
    gl->shape = {known.content, known.solidRows, known.opaqueBox, {}};
    if (!rgb && !known.opaque) gl->shape.rows = contentRows(image);
    upload = gl->upload;
    opaque = gl->opaque;
    if (shape) *shape = &gl->shape;
    texture->gpu = std::move(gl);
    // The driver has its own copy now; after a lost context the file gives the pixels again.
    texture->dropPixels();
    ++uploads_;
    return name;
}

void GlRenderer::bindTexture(int unit, GLuint name) {
    if (boundTextures_[size_t(unit)] == name) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, name);
    boundTextures_[size_t(unit)] = name;
}

void GlRenderer::setFilter(GLuint name, bool nearest) {
    auto [it, added] = nearest_.try_emplace(name, false);  // uploads sample linearly
    if (it->second == nearest) return;
    it->second = nearest;
    bindTexture(0, name);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void GlRenderer::applyBlend(const core::BlendMode& blend) {
    if (blend == kNoBlend) {
        if (blendOn_) glDisable(GL_BLEND);
        blendOn_ = false;
        return;
    }
    if (!blendOn_) glEnable(GL_BLEND);
    blendOn_ = true;
    if (blend == blend_) return;
    glBlendFuncSeparate(GLenum(blend.source), GLenum(blend.destination), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    blend_ = blend;
}

void GlRenderer::flush(const Pass& pass, const std::array<float, 4>& projection, size_t& windowStart) {
    const Batch& batch = *pass.batch;
    useProgram(programKey(batch), projection);
    for (int i = 0; i < batch.textureCount; ++i) bindTexture(i, batch.textures[size_t(i)]);
    if (batch.textureCount == 1 && batch.textures[0] != whiteTexture_) setFilter(batch.textures[0], batch.nearest);
    applyBlend(batch.blend);
    // The 16-bit indices reach kMaxQuadsPerBatch quads from where the attributes point. They
    // move only when a pass lies beyond that window: the driver checks its vertex state again
    // whenever they move.
    const size_t firstQuad = pass.firstVertex / 4;
    if (windowStart == SIZE_MAX || firstQuad < windowStart || firstQuad + pass.quads > windowStart + kMaxQuadsPerBatch) {
        windowStart = firstQuad;
        const auto base = reinterpret_cast<const char*>(pass.firstVertex * sizeof(Vertex));
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, x));
        glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
        glVertexAttribPointer(kUnit, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, unit));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), base + offsetof(Vertex, r));
    }
    const auto indices = reinterpret_cast<const void*>((firstQuad - windowStart) * 6 * sizeof(uint16_t));
    glDrawElements(GL_TRIANGLES, GLsizei(pass.quads * 6), GL_UNSIGNED_SHORT, indices);
    ++stats_.drawCalls;
}

namespace {

// Whether no triangle of the quad can make a fragment: both of zero area, or every corner past
// one edge of the design area.
bool coversNoPixel(const core::Quad& q, core::Size design) {
    const auto& c = q.corners;  // bl, br, tl, tr; triangles bl br tl and tl br tr
    for (const core::Vec2& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    auto twice = [](core::Vec2 a, core::Vec2 b, core::Vec2 o) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    if (twice(c[1], c[2], c[0]) == 0 && twice(c[1], c[3], c[2]) == 0) return true;
    auto all = [&](auto past) { return std::all_of(c.begin(), c.end(), past); };
    return all([](core::Vec2 p) { return p.x <= 0; }) || all([](core::Vec2 p) { return p.y <= 0; }) ||
           all([&](core::Vec2 p) { return p.x >= design.width; }) || all([&](core::Vec2 p) { return p.y >= design.height; });
}

}  // namespace

bool GlRenderer::uploaded(const core::Texture& texture) const {
    auto* gl = dynamic_cast<GlTexture*>(texture.gpu.get());
    return gl && gl->owner == serial_ && gl->generation == generation_ && gl->name;
}

bool GlRenderer::shownLater(const core::DrawList& list, size_t i) const {
    for (size_t j = i + 1; j < list.quads.size(); ++j)
        if (list.quads[j].texture == list.quads[i].texture && !coversNoPixel(list.quads[j], list.designSize)) return true;
    return false;
}

void GlRenderer::record(const core::DrawList& list) {
    current_.resize(list.quads.size());
    const float sx = float(viewportWidth_) / list.designSize.width, sy = float(viewportHeight_) / list.designSize.height;
    const PixelBox surface{0, 0, viewportWidth_, viewportHeight_};
    // Pixel edges, a pixel wider each way than the quad can reach, held inside the surface
    // before they become integers.
    auto edge = [](float v, float scale, int limit, float side) {
        return int(std::clamp(side < 0 ? std::floor(v * scale) - 1 : std::ceil(v * scale) + 1, -1.0f, float(limit) + 1));
    };
    const core::Texture* unshownPicture = nullptr;
    for (size_t i = 0; i < list.quads.size(); ++i) {
        const core::Quad& q = list.quads[i];
        Drawn& d = current_[i];
        bool opaqueImage = true;
        const TextureShape* shape = nullptr;
        // A picture no quad of the frame shows yet (a title above the screen, a button of no
        // size) uploads when it first shows: a start's first frame uploads only what it shows.
        // Its quad makes no fragment, so it goes with the quad before's texture and blend, in
        // its run.
        const bool unshown = q.texture && !uploaded(*q.texture) && coversNoPixel(q, list.designSize) &&
                             (q.texture == unshownPicture || !shownLater(list, i));
        if (unshown) {
            unshownPicture = q.texture;  // its later quads, all of no pixel, need not look again
            d.texture = i > 0 ? current_[i - 1].texture : whiteTexture_;
            d.image = 0;
            opaqueImage = false;
        } else {
            d.texture = textureFor(q.texture, d.image, opaqueImage, &shape);
        }
        d.corners = q.corners;
        d.uv = q.uv;
        d.color = q.color;
        const bool opaque = opaqueImage && q.color.a == 255 && copiesOpaqueSource(q.blend);
        d.blend = opaque ? kNoBlend : q.blend;
        if (unshown && i > 0) d.blend = current_[i - 1].blend;

        float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
        bool finite = true;
        for (const core::Vec2& c : q.corners) {
            finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
        // Clear margins of the image change no pixel under a blend that leaves them out: the
        // box shrinks to where its content can land, each triangle on its own.
        if (finite && shape && !opaque && clearTexelLeavesPixel(d.blend)) {
            const TexelBox& box = shape->content;
            float cx0 = INFINITY, cy0 = INFINITY, cx1 = -INFINITY, cy1 = -INFINITY;
            const auto& c = q.corners;  // bl, br, tl, tr; triangles bl br tl and tl br tr
            contentExtent({c[0], c[1], c[2]}, {q.uv[0], q.uv[1], q.uv[2]}, box, q.texture->width(),
                          q.texture->height(), cx0, cy0, cx1, cy1);
            contentExtent({c[2], c[1], c[3]}, {q.uv[2], q.uv[1], q.uv[3]}, box, q.texture->width(),
                          q.texture->height(), cx0, cy0, cx1, cy1);
            minX = std::max(minX, cx0), maxX = std::min(maxX, cx1);
            minY = std::max(minY, cy0), maxY = std::min(maxY, cy1);
        }
        if (!finite) {
            d.box = surface;  // who knows where the driver puts it
        } else if (minX > maxX || minY > maxY) {
            d.box = {};  // nothing of it shows
        } else {
            d.box = PixelBox{edge(minX, sx, viewportWidth_, -1), edge(minY, sy, viewportHeight_, -1),
                             edge(maxX, sx, viewportWidth_, 1), edge(maxY, sy, viewportHeight_, 1)}
                        .clipped(surface);
        }
        const auto& c = q.corners;  // bl, br, tl, tr
        const bool upright = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x;
        d.coversSurface = opaque && finite && upright && minX <= 0 && minY <= 0 && maxX >= list.designSize.width &&
                          maxY >= list.designSize.height;
        // Texel centres on pixel centres: linear filtering would give each texel as it is, and
        // sampling the nearest one costs a software rasteriser a quarter of the reads.
        d.texelForPixel = false;
        if (q.texture && finite && upright && c[1].x > c[0].x && c[2].y > c[0].y) {
            auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
            const float w = (c[1].x - c[0].x) * sx, h = (c[2].y - c[0].y) * sy;
            const float texels = (q.uv[1].x - q.uv[0].x) * float(q.texture->width());
            const float rows = (q.uv[0].y - q.uv[2].y) * float(q.texture->height());
            d.texelForPixel = whole(c[0].x * sx) && whole(c[0].y * sy) && whole(w) && whole(h) &&
                              std::abs(texels - w) < 1e-3f && std::abs(rows - h) < 1e-3f &&
                              whole(q.uv[0].x * float(q.texture->width())) && whole(q.uv[2].y * float(q.texture->height()));
        }
        // Where it covers whatever is below with texels of its own, in whole pixels.
        d.solid = {};
        if (d.texelForPixel && q.color.a == 255 && copiesOpaqueSource(q.blend) && shape) {
            const TexelBox& rows = opaqueImage ? TexelBox{0, 0, 0, q.texture->height()} : shape->solidRows;
            const float h = float(q.texture->height());
            // Pixel rows from texel rows: v falls as y rises, a texel a pixel.
            auto y = [&](int row) { return std::lround(c[0].y * sy + (q.uv[0].y * h - float(row))); };
            const PixelBox quad{int(std::lround(c[0].x * sx)), int(std::lround(c[0].y * sy)), int(std::lround(c[1].x * sx)),
                                int(std::lround(c[2].y * sy))};
            d.solid = PixelBox{quad.x0, int(y(rows.y1)), quad.x1, int(y(rows.y0))}.clipped(quad);
        } else if (!d.texelForPixel && finite && q.color.a == 255 && copiesOpaqueSource(q.blend) && shape &&
                   d.box.area() >= kHidingPixels) {
            // Turned or scaled: where it samples only opaque texels (a sampled alpha of 1 copies
            // the source, so what lies below changes no bit).
            d.solid = hiddenUnder(q.corners, q.uv, shape->opaque, q.texture->width(), q.texture->height(), sx, sy)
                          .clipped(d.box);
        }
        // Turned or scaled with clear parts (a triangle, a disc): in a free area only the rows'
        // content is drawn.
        const bool bandable = !d.texelForPixel && finite && shape && !shape->rows.empty() && !opaque &&
                              clearTexelLeavesPixel(d.blend) && d.box.area() >= kHidingPixels;
        d.bandable = bandable ? shape : nullptr;
    }
}

void GlRenderer::buildBatches(size_t first, const core::DrawList& list) {
    // First the runs of equal texture and blend, with the pixels they cover.
    const float pixelsPerDesignArea =
        float(viewportWidth_) * float(viewportHeight_) / (list.designSize.width * list.designSize.height);
    runs_.clear();
    for (size_t i = first; i < current_.size(); ++i) {
        const Drawn& d = current_[i];
        if (runs_.empty() || runs_.back().texture != d.texture || !(runs_.back().blend == d.blend))
            runs_.push_back({i, 0, d.texture, d.blend, 0, true});
        runs_.back().texelForPixel = runs_.back().texelForPixel && d.texelForPixel;
        const core::Vec2 a = d.corners[1] - d.corners[0], b = d.corners[2] - d.corners[0];
        runs_.back().pixels += std::abs(a.x * b.y - a.y * b.x) * pixelsPerDesignArea;
        ++runs_.back().quads;
    }

    // Then the batches. A large run draws alone with the one-texture program; small runs side
    // by side share batches of several textures, so many small images still take few calls.
    batches_.clear();
    units_.resize(current_.size());
    for (const Run& run : runs_) {
        const bool alone = run.pixels >= kSmallRunPixels;
        for (size_t i = run.first; i < run.first + run.quads; ++i) {
            Batch* batch = batches_.empty() ? nullptr : &batches_.back();
            int unit = -1;
            if (batch)
                for (int t = 0; t < batch->textureCount; ++t)
                    if (batch->textures[size_t(t)] == run.texture) unit = t;
            // Within a run every quad but the first finds the batch it can join.
            const bool fits = batch && batch->quads < kMaxQuadsPerBatch &&
                              (i > run.first || (!alone && !batch->alone && batch->blend == run.blend &&
                                                 (unit >= 0 || batch->textureCount < textureUnits_)));
            if (!fits) {
                batches_.push_back({i, 0, run.blend, {}, 0, alone, alone && run.texelForPixel});
                batch = &batches_.back();
                unit = -1;
            }
            if (unit < 0) {
                unit = batch->textureCount++;
                batch->textures[size_t(unit)] = run.texture;
            }
            ++batch->quads;
            batch->tinted = batch->tinted || !(current_[i].color == kWhite);
            units_[i] = uint8_t(unit);
        }
    }
}

size_t GlRenderer::emitCut(size_t i, const PixelBox& area, float sx, float sy) {
    // Upright on whole pixels, a texel a pixel, sampled nearest: the part inside the area
    // samples at every pixel centre the texel the whole quad would.
    const Drawn& d = current_[i];
    const core::Vec2 bl = d.corners[0], tr = d.corners[3];
    const float x0 = std::max(bl.x * sx, float(area.x0)), x1 = std::min(tr.x * sx, float(area.x1));
    const float y0 = std::max(bl.y * sy, float(area.y0)), y1 = std::min(tr.y * sy, float(area.y1));
    if (x0 >= x1 || y0 >= y1) return 0;
    auto u = [&](float x) { return d.uv[0].x + (x / sx - bl.x) / (tr.x - bl.x) * (d.uv[1].x - d.uv[0].x); };
    auto v = [&](float y) { return d.uv[0].y + (y / sy - bl.y) / (tr.y - bl.y) * (d.uv[2].y - d.uv[0].y); };
    const float unit = float(units_[i]);
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}})
        vertices_.push_back({x / sx, y / sy, u(x), v(y), unit, d.color.r, d.color.g, d.color.b, d.color.a});
    return 1;
}

void GlRenderer::emit(size_t i) {
    const Drawn& d = current_[i];
    const float unit = float(units_[i]);
    for (size_t c = 0; c < 4; ++c)
        vertices_.push_back({d.corners[c].x, d.corners[c].y, d.uv[c].x, d.uv[c].y, unit, d.color.r, d.color.g,
                             d.color.b, d.color.a});
}

bool GlRenderer::drawFrame(const core::DrawList& list) {
    if (!canDraw()) {
        ++framesSkipped_;
        historyValid_ = false;
        return false;
    }
    // Another context than the one our names live in, and nobody told us: start afresh.
    if (namesContext_ && currentContext_() != namesContext_) forgetNames();
    if (!ensureResources() || list.designSize.width <= 0 || list.designSize.height <= 0) {
        ++framesSkipped_;
        return false;
    }
    // Before the uploads, so that reading the link's outcome does not wait for them as well.
    programFor({1, true});
    programFor({1, false});
    const bool sized = viewportWidth_ > 0 && viewportHeight_ > 0;
    bool useTarget = false;
    if (!surfaceKeeps_ && sized) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &hostFramebuffer_);
        useTarget = ensureTarget();
    } else if (targetTexture_) {
        // The surface keeps its pixels now: the target is not needed any more.
        glDeleteFramebuffers(1, &targetFramebuffer_);
        glDeleteTextures(1, &targetTexture_);
        if (!boundTextures_.empty()) boundTextures_[0] = 0;
        forgetTarget();
    }

    // Each quad as it would be drawn; uploads happen here, before any draw of the frame.
    uploads_ = 0;
    record(list);
    // What can be left as it is: only with a surface (or target) that still shows the last
    // frame, of the same size, cleared to the same colour.
    bool whole = !historyValid_ || !sized || (!surfaceKeeps_ && !useTarget) || list.designSize != previousDesign_ ||
                 !(list.clearColor == previousClear_);
    damage_.clear();
    size_t unchanged = current_.size();  // quads before this one are as they were
    if (!whole) {
        compareFrames(
            previous_.size(), current_.size(), [&](size_t i, size_t j) { return previous_[i].same(current_[j]); },
            [&](long i, long j) {
                unchanged = std::min(unchanged, size_t(std::max(i, j)));
                if (i >= 0) damage_.add(previous_[size_t(i)].box);
                if (j >= 0) damage_.add(current_[size_t(j)].box);
            });
        if (damage_.empty()) {
            if (useTarget && presentsEveryFrame_) presentTarget();
            ++framesUnchanged_;
            return false;
        }
        // Most of the surface: one whole frame costs less than many areas.
        if (damage_.pixels() * 10 > int64_t(viewportWidth_) * viewportHeight_ * 6) whole = true;
    }

    stats_ = {};
    stats_.textureUploads = uploads_;
    stats_.quads = list.quads.size();
    // The last opaque quad over the whole surface hides everything before it, the clear too.
    size_t first = 0;
    for (size_t i = current_.size(); i-- > 0;)
        if (current_[i].coversSurface) {
            first = i;
            break;
        }
    bool clear = current_.empty() || !current_[first].coversSurface;
    stats_.hidden = first;
    buildBatches(first, list);
    for (size_t i = first; i < current_.size(); ++i) stats_.unblended += current_[i].blend == kNoBlend;
    // The unchanged layers below what changed, stretched or turned: one copy of the backdrop,
    // a texel a pixel, stands in for them, in the place of the last of them.
    vertices_.clear();
    vertices_.reserve((current_.size() - first) * 4);
    passes_.clear();
    composed_.clear();
    backdropBlits_.clear();
    const size_t backdropAt = whole ? 0 : takeBackdrop(list, first, clear, unchanged, useTarget);
    // In free areas its parts go out by blits, ahead of every quad (it is the lowest of them).
    const bool blitsBackdrop = backdropAt && backdropFramebuffer_;
    const bool composing = !composed_.empty();
    const bool clearComposed = clear;
    Drawn underBackdrop;
    if (backdropAt) {
        underBackdrop = current_[backdropAt - 1];
        Drawn& d = current_[backdropAt - 1];
        const float w = list.designSize.width, h = list.designSize.height;
        d = {};
        d.corners = {core::Vec2{0, 0}, {w, 0}, {0, h}, {w, h}};
        // Its rows from the bottom, as drawn, or top first where it keeps them so.
        d.uv = backdropMirrored_ ? std::array<core::Vec2, 4>{core::Vec2{0, 1}, {1, 1}, {0, 0}, {1, 0}}
                                 : std::array<core::Vec2, 4>{core::Vec2{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        d.color = kWhite;
        d.blend = kNoBlend;
        d.texture = backdropTexture_;
        d.box = {0, 0, viewportWidth_, viewportHeight_};
        d.coversSurface = d.texelForPixel = true;
        stats_.backdrop = backdropAt - first;
        first = backdropAt - 1;
        clear = false;
        buildBatches(first, list);
    }

    // The passes: every batch whole, or each batch's quads that reach each area.
    areas_.assign(damage_.areas().begin(), damage_.areas().end());
    if (composing)
        for (PixelBox& a : areas_)
            a = PixelBox{a.x0 / kBackdropTile * kBackdropTile, a.y0 / kBackdropTile * kBackdropTile,
                         (a.x1 + kBackdropTile - 1) / kBackdropTile * kBackdropTile,
                         (a.y1 + kBackdropTile - 1) / kBackdropTile * kBackdropTile}
                    .clipped({0, 0, viewportWidth_, viewportHeight_});
    const std::span<const PixelBox> areas = areas_;
    if (whole) {
        for (const Batch& batch : batches_) {
            passes_.push_back({&batch, vertices_.size(), batch.quads, -1, {}});
            for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quads; ++i) emit(i);
        }
    } else {
        // An area that overlaps no other, where every quad reaching it lies inside it or can be
        // cut at its edges without changing a pixel, needs no scissor: such areas share one
        // draw call a batch. The others are drawn one by one under their scissors, as before.
        const float sx = float(viewportWidth_) / list.designSize.width, sy = float(viewportHeight_) / list.designSize.height;
        free_.assign(areas.size(), !clear);
        for (size_t a = 0; a < areas.size(); ++a)
            for (size_t b = 0; b < areas.size() && free_[a]; ++b)
                if (b != a && areas[a].intersects(areas[b])) free_[a] = false;
        for (const Batch& batch : batches_)
            for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quads; ++i)
                for (size_t a = 0; a < areas.size(); ++a)
                    if (free_[a] && current_[i].box.intersects(areas[a]) && !areas[a].contains(current_[i].box) &&
                        !(batch.nearest && current_[i].texelForPixel))
                        free_[a] = false;
        // There a quad that can be cut leaves out what a later one hides, and a batch of one
        // such quad draws its solid part with blending off.
        solids_.clear();
        for (const Batch& batch : batches_)
            for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quads; ++i)
                // A texel a pixel, only sampled nearest is it opaque to the edge; others keep their distance.
                if (!current_[i].solid.empty() && (batch.nearest || !current_[i].texelForPixel)) solids_.push_back(i);
        twins_.clear();
        twins_.reserve(2 * batches_.size());  // passes point into it: no reallocation below
        std::array<PixelBox, kMaxBands> bands;
        for (const Batch& batch : batches_) {
            Pass pass{&batch, vertices_.size(), 0, -1, {}};
            solidParts_.clear();
            for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quads; ++i) {
                const Drawn& d = current_[i];
                const bool cut = batch.nearest && d.texelForPixel;
                for (size_t a = 0; a < areas.size(); ++a) {
                    if (!free_[a] || !d.box.intersects(areas[a])) continue;
                    const size_t banded =
                        !cut && d.bandable && batch.quads == 1
                            ? contentBands(d.corners, d.uv, d.bandable->rows, list.quads[i].texture->width(),
                                           list.quads[i].texture->height(), sx, sy, d.box, bands)
                            : 0;
                    if (banded) {
                        // Inside the area, in the bands its content reaches.
                        const size_t at = vertices_.size();
                        emit(i);
                        for (size_t b = 0; b < banded; ++b) passes_.push_back({&batch, at, 1, -1, bands[b]});
                        stats_.bands += banded;
                        continue;
                    }
                    if (!cut) {
                        emit(i), ++pass.quads;  // inside the area
                        continue;
                    }
                    pieces_.assign(1, areas[a]);
                    for (size_t j : solids_) {
                        if (j <= i || !current_[j].solid.intersects(areas[a])) continue;
                        ++stats_.underSolid;
                        spare_.clear();
                        for (const PixelBox& p : pieces_) subtract(p, current_[j].solid, spare_);
                        pieces_.swap(spare_);
                    }
                    for (const PixelBox& p : pieces_) {
                        if (batch.quads == 1 && batch.blend != kNoBlend && p.intersects(d.solid)) {
                            solidParts_.push_back(p.clipped(d.solid));
                            spare_.clear();
                            subtract(p, d.solid, spare_);
                            for (const PixelBox& rest : spare_) pass.quads += emitCut(i, rest, sx, sy);
                        } else if (blitsBackdrop && i + 1 == backdropAt) {
                            const PixelBox part = p.clipped({0, 0, viewportWidth_, viewportHeight_});
                            if (!part.empty()) backdropBlits_.push_back(part);
                        } else {
                            pass.quads += emitCut(i, p, sx, sy);
                        }
                    }
                }
            }
            if (pass.quads) passes_.push_back(pass);
            if (solidParts_.empty()) continue;
            Batch& twin = twins_.emplace_back(batch);
            twin.blend = kNoBlend;
            Pass solidPass{&twin, vertices_.size(), 0, -1, {}};
            for (const PixelBox& p : solidParts_) solidPass.quads += emitCut(batch.firstQuad, p, sx, sy);
            if (solidPass.quads) passes_.push_back(solidPass);
        }
        const size_t scissoredTwins = twins_.size();  // from here on at most one a batch
        for (size_t a = 0; a < areas.size(); ++a) {
            stats_.unscissored += free_[a];
            if (free_[a]) continue;
            for (const Batch& batch : batches_) {
                Pass pass{&batch, vertices_.size(), 0, int(a), areas[a]};
                for (size_t i = batch.firstQuad; i < batch.firstQuad + batch.quads; ++i)
                    if (current_[i].box.intersects(areas[a])) emit(i), ++pass.quads;
                if (!pass.quads) continue;
                // Where a later image hides a large part of the area, the batch's quads go out
                // unchanged under scissors round that part: the same triangles, the same bits.
                pieces_.assign(1, areas[a]);
                for (size_t j : solids_) {
                    if (j < batch.firstQuad + batch.quads || current_[j].solid.clipped(areas[a]).area() < kScissoredHidingPixels)
                        continue;
                    spare_.clear();
                    for (const PixelBox& p : pieces_) subtract(p, current_[j].solid, spare_);
                    if (spare_.size() > kMaxHidingScissors) break;
                    ++stats_.underSolid;
                    pieces_.swap(spare_);
                }
                // A batch of one image draws where it hides a large part with blending off.
                const Drawn& only = current_[batch.firstQuad];
                const bool twinned = batch.quads == 1 && batch.blend != kNoBlend && (batch.nearest || !only.texelForPixel) &&
                                     only.solid.clipped(areas[a]).area() >= kScissoredHidingPixels;
                for (const PixelBox& p : pieces_) {
                    if (!twinned || !p.intersects(only.solid)) {
                        pass.scissor = p;
                        passes_.push_back(pass);
                        continue;
                    }
                    auto twin = std::find_if(twins_.begin() + long(scissoredTwins), twins_.end(),
                                             [&](const Batch& t) { return t.firstQuad == batch.firstQuad; });
                    if (twin == twins_.end()) {
                        twin = twins_.insert(twins_.end(), batch);
                        twin->blend = kNoBlend;
                    }
                    passes_.push_back({&*twin, pass.firstVertex, pass.quads, int(a), p.clipped(only.solid)});
                    spare_.clear();
                    subtract(p, only.solid, spare_);
                    for (const PixelBox& rest : spare_) {
                        pass.scissor = rest;
                        passes_.push_back(pass);
                    }
                }
            }
        }
    }

    if (useTarget) glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    const core::Color& c = list.clearColor;
    if (clear) glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    if (!vertices_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        for (GLuint a : {kPosition, kUv, kUnit, kColor}) glEnableVertexAttribArray(a);
    }
    // Design units to clip space, y up: the whole design area fills the viewport.
    const std::array<float, 4> projection{2.0f / list.designSize.width, 2.0f / list.designSize.height, -1.0f, -1.0f};
    size_t windowStart = SIZE_MAX;
    if (whole) {
        if (clear) glClear(GL_COLOR_BUFFER_BIT);
        for (const Pass& pass : passes_) flush(pass, projection, windowStart);
        stats_.pixels = sized ? int64_t(viewportWidth_) * viewportHeight_ : 0;
    } else {
        size_t next = 0;
        glEnable(GL_SCISSOR_TEST);
        if (composing) {
            // The backdrop's new tiles: its layers on the surface, then into its texture.
            if (clearComposed) {
                const core::Color& cc = list.clearColor;
                glClearColor(cc.r / 255.0f, cc.g / 255.0f, cc.b / 255.0f, cc.a / 255.0f);
                for (const PixelBox& box : composed_)
                    glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0), glClear(GL_COLOR_BUFFER_BIT);
            }
            for (; next < passes_.size() && passes_[next].area == kComposing; ++next) {
                const PixelBox& p = passes_[next].scissor;
                glScissor(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
                flush(passes_[next], projection, windowStart);
            }
            if (backdropFramebuffer_) {
                glDisable(GL_SCISSOR_TEST);  // it would clip blits too
                blitBackdrop(composed_, true);
            } else {
                bindTexture(0, backdropTexture_);
                for (const PixelBox& box : composed_)
                    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, box.x0, box.y0, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
            }
        }
        glDisable(GL_SCISSOR_TEST);
        if (!backdropBlits_.empty()) blitBackdrop(backdropBlits_, false);
        stats_.backdropBlits = backdropBlits_.size();
        bool scissored = false;  // free areas need none, but an image's bands do
        for (; next < passes_.size() && passes_[next].area < 0; ++next) {
            const PixelBox& p = passes_[next].scissor;
            if (!p.empty() && !scissored) glEnable(GL_SCISSOR_TEST);
            if (p.empty() && scissored) glDisable(GL_SCISSOR_TEST);
            scissored = !p.empty();
            if (scissored) glScissor(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
            flush(passes_[next], projection, windowStart);
        }
        glEnable(GL_SCISSOR_TEST);
        for (size_t a = 0; a < areas.size(); ++a) {
            if (free_[a]) continue;
            PixelBox scissor = areas[a];
            glScissor(scissor.x0, scissor.y0, scissor.x1 - scissor.x0, scissor.y1 - scissor.y0);
            if (clear) glClear(GL_COLOR_BUFFER_BIT);
            for (; next < passes_.size() && passes_[next].area == int(a); ++next) {
                const PixelBox& p = passes_[next].scissor;
                if (!(p == scissor)) glScissor(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0), scissor = p;
                flush(passes_[next], projection, windowStart);
            }
        }
        glDisable(GL_SCISSOR_TEST);
        stats_.partial = true;
        stats_.areas = areas.size();
        stats_.pixels = damage_.pixels();
        ++framesPartial_;
    }
    stats_.cleared = clear;
    drawnAreas_.clear();
    if (whole || useTarget)
        drawnAreas_.push_back({0, 0, viewportWidth_, viewportHeight_});
    else
        drawnAreas_.assign(areas.begin(), areas.end());
    if (useTarget) presentTarget();
    // The frame goes to the driver now. A window's swap would do it; an off-screen surface is
    // never swapped, and its unflushed frames would pile up in the driver without end.
    glFlush();
    ++framesDrawn_;

    if (backdropAt) current_[backdropAt - 1] = underBackdrop;
    previous_.swap(current_);
    previousDesign_ = list.designSize;
    previousClear_ = list.clearColor;
    historyValid_ = sized;
    return true;
}

}  // namespace render
