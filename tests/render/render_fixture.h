#pragma once
// A real renderer on an EGL off-screen surface, and ways to read back what it drew.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/egl_offscreen.h"
#include "engine/render/gl_renderer.h"

namespace render_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline Rgba pixel(const core::Image& image, int x, int y) {
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Straight-alpha "over", the way the renderer's default blend composes a texel on a pixel.
inline Rgba over(const Rgba& top, const Rgba& below) {
    const float a = float(top.a) / 255.0f;
    auto mix = [a](int t, int b) { return int(std::lround(float(t) * a + float(b) * (1 - a))); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 255};
}

// An off-screen surface of `width` × `height` pixels, current on this thread, with a renderer.
class Surface {
public:
    Surface(int width, int height) {
        std::string why;
        context = render::EglOffscreen::create(width, height, &why);
        if (!context) {
            ADD_FAILURE() << "no EGL off-screen context: " << why;
            return;
        }
        renderer = std::make_unique<render::GlRenderer>();
        renderer->setViewportSize(width, height);
        renderer->setSurfaceKeepsPixels(true);  // a pbuffer is never swapped
    }
    ~Surface() {
        renderer.reset();  // its names go while their context is still there
        context.reset();
    }
    bool ok() const { return context != nullptr; }
    core::Image read() const { return context->readPixels(); }

    std::unique_ptr<render::EglOffscreen> context;
    std::unique_ptr<render::GlRenderer> renderer;
};

}  // namespace render_test
