#include "offscreen.h"

#include <cstdio>
#include <string>

#include "engine/render/egl_offscreen.h"
#include "engine/render/gl_renderer.h"

namespace host {
namespace {

class EglTarget final : public OffscreenTarget {
public:
    EglTarget(std::unique_ptr<render::EglOffscreen> context) : context_(std::move(context)) {
        renderer_.setViewportSize(context_->width(), context_->height());
    }
    core::Renderer& renderer() override { return renderer_; }
    bool screenshot(const std::filesystem::path& path) override {
        return context_->makeCurrent() && core::writePng(path, context_->readPixels());
    }

private:
    // The context goes last: the renderer frees its names in it.
    std::unique_ptr<render::EglOffscreen> context_;
    render::GlRenderer renderer_;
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
