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
// count. Never more draw calls than runs of distinct texture and blend in draw order, in each
// area drawn. Textures upload on first use; a plain coloured quad samples a 1×1 white texture.
//
// Nothing is drawn that would not change: a frame whose quads all equal the last frame's
// draws nothing (drawFrame returns false, the host presents nothing). A frame that differs
// in a few quads draws only the areas around them, old places and new (see damage.h), each
// under a scissor, on a surface that still holds the rest; when those areas cover most of
// the surface it draws everything. Either way the pixels are the ones a whole redraw gives.
// An opaque image at full opacity draws with blending off, and nothing is drawn under the
// last opaque quad that covers the whole surface (the background), not even the clear.
//
// A surface keeps its pixels from one frame to the next when the host says so
// (setSurfaceKeepsPixels): a pbuffer, an EGL window surface with EGL_BUFFER_PRESERVED (see
// egl_surface.h), a GLX window presented by copying parts of its back buffer, a WebGL canvas
// with preserveDrawingBuffer. drawnAreas then says which parts a host needs to present. Otherwise the renderer
// draws into a colour target of its own (a texture behind a framebuffer object, all ES 2 /
// WebGL 1) and copies it whole onto the surface after each drawn frame.
//
// The renderer owns no context. The host makes one current before each drawFrame; when none
// is current (or the host said so through setContextAvailable) the frame is skipped. After a
// lost context the host calls the surface hooks in order (reinitPrimitiveState,
// invalidateStateCache, reloadShaders, the texture cache's reloadAll, restoreDefaultState):
// the old GL names are forgotten, never deleted, and everything is made again in the context
// current then, so the next frame looks exactly as before. Those hooks, a new viewport size,
// forgetFrame and a lost context all make the next frame a whole one.

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "damage.h"
#include "engine/core/renderer.h"

namespace render {

// What the last drawn frame cost; reset at the start of every drawn frame (a frame that
// looks like the one before draws nothing and leaves these alone).
struct FrameStats {
    size_t drawCalls = 0;
    size_t quads = 0;
    size_t textureUploads = 0;
    bool partial = false;     // only some areas were drawn again
    size_t areas = 0;         // scissored areas of a partial frame
    int64_t pixels = 0;       // surface pixels inside what was drawn
    bool cleared = false;     // false when an opaque quad over the whole surface made it needless
    size_t unblended = 0;     // quads drawn with blending off
    size_t hidden = 0;        // quads left out, all under an opaque full-surface quad
};


inline constexpr int kMaxBatchTextures = 8;
// On llvmpipe a draw call costs about what one more texture costs ~2000 fragments; runs
// covering fewer surface pixels than this share batches.
inline constexpr float kSmallRunPixels = 2048;

// The context current on this thread, as whatever the host's GL binding calls it; null for none.
using ContextProbe = void* (*)();

class GlRenderer final : public core::Renderer {
public:
    // By default the current context is EGL's; a host on another binding (GLX) passes its own.
    explicit GlRenderer(ContextProbe currentContext = nullptr);
    // Frees its GL objects if a context is current; otherwise just forgets them.
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Size of the drawable in pixels; the design area is stretched over all of it.
    void setViewportSize(int width, int height);
    // The host's word on whether its context is usable (false while the surface is gone).
    void setContextAvailable(bool available);
    // Whether the surface still holds the last frame's pixels when the next one starts.
    // False (the default) draws through a colour target of the renderer's own.
    void setSurfaceKeepsPixels(bool keeps);
    bool surfaceKeepsPixels() const { return surfaceKeeps_; }
    // A host that presents the surface after every frame, drawn or not (a GL view that swaps
    // after each frame call): on a surface that does not keep its pixels an unchanged frame
    // then copies the colour target onto it again. Off by default.
    void setPresentsEveryFrame(bool every) { presentsEveryFrame_ = every; }

    // Makes what the first frame needs and hands it to the driver without waiting for any of
    // it, so that a host can let the GPU compile while the game loads; the first frame then
    // reads the outcome. Optional: the first frame makes whatever is still missing.
    void prepare();
    bool drawFrame(const core::DrawList& list) override;
    void forgetFrame() override { historyValid_ = false; }
    void contextRecreated() override;

    const FrameStats& lastFrame() const { return stats_; }
    // Where the last drawn frame changed the surface: the whole of it, or the areas drawn
    // again. A host that can present part of a surface presents just these.
    std::span<const PixelBox> drawnAreas() const { return drawnAreas_; }
    // Frames drawn (whole or in part), frames that could not be drawn (no context), frames
    // that looked like the one before and drew nothing, and of the drawn ones the partial.
    size_t framesDrawn() const { return framesDrawn_; }
    size_t framesSkipped() const { return framesSkipped_; }
    size_t framesUnchanged() const { return framesUnchanged_; }
    size_t framesPartial() const { return framesPartial_; }
    // Times the shader programs were made afresh (the first frame or prepare, and after each
    // reloadShaders); programs for more textures are added as batches first need them.
    size_t programBuilds() const { return programBuilds_; }

    // True when a GL context is current and the host has not said otherwise.
    bool canDraw() const;

private:
    struct Vertex;
    struct Batch;
    struct Run;
    struct Drawn;
    struct Pass;
    struct Program {
        unsigned name = 0;
        std::array<unsigned, 2> shaders{};  // until the first use has read the link's outcome
        bool ready = false;                 // that first use is past
        int projectionLocation = -1;
        std::array<float, 4> projection{};  // the value last set
    };
    static constexpr unsigned kUnknownProgram = ~0u;

    // The steps of contextRecreated, in order.
    void reinitPrimitiveState();
    void invalidateStateCache();
    void reloadShaders();
    void restoreDefaultState();
    bool ensureResources();
    void forgetNames();
    void makePrograms();
    void buildProgram(int units);
    Program& programFor(int units);  // ready for drawing
    void useProgram(int units, const std::array<float, 4>& projection);
    void buildBuffers();
    void buildWhiteTexture();
    unsigned textureFor(const core::Texture* texture, uint64_t& upload, bool& opaque);
    void applyDefaultState();
    void bindTexture(int unit, unsigned name);
    void applyBlend(const core::BlendMode& blend);
    void setFilter(unsigned name, bool nearest);
    void flush(const Pass& pass, const std::array<float, 4>& projection, size_t& windowStart);
    void record(const core::DrawList& list);
    void buildBatches(size_t first, const core::DrawList& list);
    void emit(size_t quad);
    void buildTarget();
    bool ensureTarget();  // built and known to be complete
    void forgetTarget();
    void presentTarget();

    ContextProbe currentContext_;
    // Shared with every uploaded texture, so a texture that outlives the renderer (or its
    // context) never deletes a name that means nothing any more.
    std::shared_ptr<bool> namesValid_;
    uint64_t serial_;
    uint64_t generation_ = 0;  // counts the times our GL names were given up
    void* namesContext_ = nullptr;  // the context our own names were made in

    int viewportWidth_ = 0, viewportHeight_ = 0;
    bool contextAvailable_ = true;
    bool surfaceKeeps_ = false;
    bool presentsEveryFrame_ = false;
    int textureUnits_ = 1;

    std::array<Program, kMaxBatchTextures + 1> programs_{};  // by number of textures
    bool programsMade_ = false;
    unsigned currentProgram_ = kUnknownProgram;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    unsigned whiteTexture_ = 0;
    bool stateKnown_ = false;
    std::vector<unsigned> boundTextures_;
    core::BlendMode blend_{};
    bool blendOn_ = true;

    // The colour target, when the surface does not keep its pixels.
    unsigned targetFramebuffer_ = 0, targetTexture_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool targetChecked_ = false;  // its completeness asked since it was built
    bool targetFailed_ = false;   // no complete framebuffer here: whole frames onto the surface
    int hostFramebuffer_ = 0;

    // The last frame drawn, quad by quad, to tell what changed.
    std::vector<Drawn> previous_, current_;
    core::Size previousDesign_{};
    core::Color previousClear_{};
    bool historyValid_ = false;
    DamageRegion damage_;
    std::vector<PixelBox> drawnAreas_;

    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<Batch> batches_;
    std::vector<Pass> passes_;
    std::vector<uint8_t> units_;  // each quad's texture unit in its batch
    std::unordered_map<unsigned, bool> nearest_;  // uploads whose filter is nearest now
    FrameStats stats_;
    size_t uploads_ = 0;
    size_t framesDrawn_ = 0, framesSkipped_ = 0, framesUnchanged_ = 0, framesPartial_ = 0, programBuilds_ = 0;
};

}  // namespace render
