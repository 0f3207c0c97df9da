#pragma once
// The OpenGL ES 2 renderer: draws a core::DrawList into whatever GL context is current.
//
// Quads go out in draw order, batched: consecutive quads with the same blend state share one
// draw call, and a batch may use several textures at once (one per texture unit, up to
// kMaxBatchTextures) so that a screen full of different images still takes only a few calls.
// Textures upload on first use; a plain coloured quad samples a 1×1 white texture.
//
// The renderer owns no context. The host makes one current before each drawFrame; when none
// is current (or the host said so through setContextAvailable) the frame is skipped. After a
// lost context the host calls the surface hooks in order (reinitPrimitiveState,
// invalidateStateCache, reloadShaders, the texture cache's reloadAll, restoreDefaultState):
// the old GL names are forgotten, never deleted, and everything is made again in the context
// current then, so the next frame looks exactly as before.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/renderer.h"

namespace render {

// What the last frame cost; reset at the start of every drawn frame.
struct FrameStats {
    size_t drawCalls = 0;
    size_t quads = 0;
    size_t textureUploads = 0;
};

inline constexpr int kMaxBatchTextures = 8;

class GlRenderer final : public core::Renderer {
public:
    GlRenderer();
    // Frees its GL objects if a context is current; otherwise just forgets them.
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Size of the drawable in pixels; the design area is stretched over all of it.
    void setViewportSize(int width, int height);
    // The host's word on whether its context is usable (false while the surface is gone).
    void setContextAvailable(bool available) { contextAvailable_ = available; }

    void drawFrame(const core::DrawList& list) override;
    void reinitPrimitiveState() override;
    void invalidateStateCache() override;
    void reloadShaders() override;
    void restoreDefaultState() override;

    const FrameStats& lastFrame() const { return stats_; }
    size_t framesDrawn() const { return framesDrawn_; }
    size_t framesSkipped() const { return framesSkipped_; }
    // Times the shader program was built (the first time and after each reloadShaders).
    size_t programBuilds() const { return programBuilds_; }

    // True when a GL context is current and the host has not said otherwise.
    bool canDraw() const;

private:
    struct Vertex;
    struct Batch;

    bool ensureResources();
    void forgetNames();
    void buildProgram();
    void buildBuffers();
    void buildWhiteTexture();
    unsigned textureFor(const core::Texture* texture);
    void applyDefaultState();
    void bindTexture(int unit, unsigned name);
    void applyBlend(const core::BlendMode& blend);
    void flush(const Batch& batch);

    // Shared with every uploaded texture, so a texture that outlives the renderer (or its
    // context) never deletes a name that means nothing any more.
    std::shared_ptr<bool> namesValid_;
    uint64_t serial_;
    uint64_t generation_ = 0;  // counts the times our GL names were given up
    void* namesContext_ = nullptr;  // the EGL context our own names were made in

    int viewportWidth_ = 0, viewportHeight_ = 0;
    bool contextAvailable_ = true;
    int textureUnits_ = 1;

    unsigned program_ = 0;
    int projectionLocation_ = -1;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    bool stateKnown_ = false;
    std::vector<unsigned> boundTextures_;
    core::BlendMode blend_{};

    std::vector<Vertex> vertices_;
    FrameStats stats_;
    size_t framesDrawn_ = 0, framesSkipped_ = 0, programBuilds_ = 0;
};

}  // namespace render
