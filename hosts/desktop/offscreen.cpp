#include "offscreen.h"

#include <cstdio>
#include <string>

#include "engine/render/egl_offscreen.h"
#include "engine/render/gl_renderer.h"

namespace host {
namespace {

// The renderer with a swap's wait after each frame, so frames never queue in the driver.
class PacedRenderer final : public core::Renderer {
public:
    PacedRenderer(render::GlRenderer& renderer, const render::EglOffscreen& context)
        : renderer_(renderer), context_(context) {}
    bool drawFrame(const core::DrawList& list) override {
        if (!renderer_.drawFrame(list)) return false;
        context_.finishFrames();
        return true;
    }
    void forgetFrame() override { renderer_.forgetFrame(); }
    void contextRecreated() override { renderer_.contextRecreated(); }

private:
    render::GlRenderer& renderer_;
    const render::EglOffscreen& context_;
};

class EglTarget final : public OffscreenTarget {
public:
    EglTarget(std::unique_ptr<render::EglOffscreen> context) : context_(std::move(context)) {
        renderer_.setViewportSize(context_->width(), context_->height());
        renderer_.setSurfaceKeepsPixels(true);  // a pbuffer is never swapped
    }
    core::Renderer& renderer() override { return paced_; }
    bool resize(int width, int height) override {
        if (!context_->resize(width, height)) return false;
        renderer_.setViewportSize(width, height);
        renderer_.forgetFrame();  // a new surface holds nothing yet
        return true;
    }
    bool screenshot(const std::filesystem::path& path) override {
        return context_->makeCurrent() && core::writePng(path, context_->readPixels());
    }

private:
    // The context goes last: the renderer frees its names in it.
    std::unique_ptr<render::EglOffscreen> context_;
    render::GlRenderer renderer_;
    PacedRenderer paced_{renderer_, *context_};
};

}  // namespace

std::unique_ptr<OffscreenTarget> makeOffscreenTarget(int width, int height) {
    std::string why;
    auto context = render::EglOffscreen::create(width, height, &why);
    if (!context) {
        std::fprintf(stderr, "shape-puzzle: cannot render off-screen: %s\n", why.c_str());
        return nullptr;
    }
    return std::make_unique<EglTarget>(std::move(context));
}

}  // namespace host
