#pragma once
// The OpenGL ES 2 renderer: draws a core::DrawList into whatever GL context is current.
//
// Quads go out in draw order, batched: consecutive quads with the same blend state share one
// draw call, and a batch may use several textures at once (one per texture unit, up to
// kMaxBatchTextures) so that a screen full of different images still takes only a few calls.
// Only small runs of one texture share such a batch: every fragment of a batch pays for the
// choice between its textures (a software rasteriser samples them all), so a run covering
// kSmallRunPixels or more is a batch of its own, drawn by a program that samples one texture
// with no choice at all. A batch of several textures uses the program made for exactly its
// count. Never more draw calls than runs of distinct texture and blend in draw order.
// Textures upload on first use; a plain coloured quad samples a 1×1 white texture.
//
// The renderer owns no context. The host makes one current before each drawFrame; when none
// is current (or the host said so through setContextAvailable) the frame is skipped. After a
// lost context the host calls the surface hooks in order (reinitPrimitiveState,
// invalidateStateCache, reloadShaders, the texture cache's reloadAll, restoreDefaultState):
// the old GL names are forgotten, never deleted, and everything is made again in the context
// current then, so the next frame looks exactly as before.

#include <cstddef>
#include <array>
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
// On llvmpipe a draw call costs about what one more texture costs ~2000 fragments; runs
// covering fewer surface pixels than this share batches.
inline constexpr float kSmallRunPixels = 2048;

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
    // Times the shader programs were made afresh (the first frame and after each
    // reloadShaders); programs for more textures are added as batches first need them.
    size_t programBuilds() const { return programBuilds_; }

    // True when a GL context is current and the host has not said otherwise.
    bool canDraw() const;

private:
    struct Vertex;
    struct Batch;
    struct Run;
    struct Program {
        unsigned name = 0;
        int projectionLocation = -1;
        std::array<float, 4> projection{};  // the value last set
    };
    static constexpr unsigned kUnknownProgram = ~0u;

    bool ensureResources();
    void forgetNames();
    void makePrograms();
    Program& programFor(int units);
    void useProgram(int units, const std::array<float, 4>& projection);
    void buildBuffers();
    void buildWhiteTexture();
    unsigned textureFor(const core::Texture* texture);
    void applyDefaultState();
    void bindTexture(int unit, unsigned name);
    void applyBlend(const core::BlendMode& blend);
    void flush(const Batch& batch, const std::array<float, 4>& projection, size_t& windowStart);

    // Shared with every uploaded texture, so a texture that outlives the renderer (or its
    // context) never deletes a name that means nothing any more.
    std::shared_ptr<bool> namesValid_;
    uint64_t serial_;
    uint64_t generation_ = 0;  // counts the times our GL names were given up
    void* namesContext_ = nullptr;  // the EGL context our own names were made in

    int viewportWidth_ = 0, viewportHeight_ = 0;
    bool contextAvailable_ = true;
    int textureUnits_ = 1;

    std::array<Program, kMaxBatchTextures + 1> programs_{};  // by number of textures
    bool programsMade_ = false;
    unsigned currentProgram_ = kUnknownProgram;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    bool stateKnown_ = false;
    std::vector<unsigned> boundTextures_;
    core::BlendMode blend_{};

    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<Batch> batches_;
    FrameStats stats_;
    size_t framesDrawn_ = 0, framesSkipped_ = 0, programBuilds_ = 0;
};

}  // namespace render
