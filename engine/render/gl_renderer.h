#pragma once
// The OpenGL ES 2 renderer: draws a core::DrawList into whatever GL context is current.
// It owns no context: the host makes one current, and frames without one are skipped. A frame
// that looks like the last draws nothing, one that differs in a few quads draws only around
// them, and either way the pixels are those a whole redraw gives (how: gl_renderer.cpp).

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "damage.h"
#include "engine/core/renderer.h"
#include "engine/core/texture.h"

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
    size_t unscissored = 0;   // areas of a partial frame drawn together, without a scissor
    size_t underSolid = 0;    // parts of images left out there under a later image's solid part
    size_t backdrop = 0;         // quads drawn as one copy of the backdrop (0: none)
    int64_t backdropFilled = 0;  // pixels the backdrop took in this frame
    size_t backdropBlits = 0;    // parts of it copied by framebuffer blits instead of drawn
    size_t bands = 0;            // draw calls of images cut to the rows their content reaches
};


// Texels [x0, x1) × [y0, y1) of an image, rows from the top.
using TexelBox = core::TexelBox;

// What an upload's pixels say about where it can change the picture, found once at upload.
struct TextureShape {
    TexelBox content;    // the texels with any alpha; outside it the image is clear
    TexelBox solidRows;  // the longest run of rows opaque from edge to edge
    TexelBox opaque;     // the largest box of texels that are all opaque
    std::vector<TexelBox> rows;  // the texels with any alpha, a box per band of rows (none: opaque)
};

inline constexpr int kMaxBatchTextures = 8;
// On llvmpipe a draw call costs about what one more texture costs ~2000 fragments; runs
// covering fewer surface pixels than this share batches.
inline constexpr float kSmallRunPixels = 2048;

// The context current on this thread, as whatever the host's GL binding calls it; null for none.
using ContextProbe = void* (*)();

class GlRenderer final : public core::Renderer {
public:
    // Asks `currentContext` which context is current; by default EGL's (a GLX host passes its own).
    explicit GlRenderer(ContextProbe currentContext = nullptr);
    // Frees its GL objects if a context is current, else only forgets them.
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The drawable's size in pixels; the design area stretches over it and the next frame is whole.
    void setViewportSize(int width, int height);
    // The host's word on whether its context is usable (false while the surface is gone).
    void setContextAvailable(bool available);
    // Whether the surface still holds the last frame's pixels when the next starts (a pbuffer,
    // EGL_BUFFER_PRESERVED, a GLX copy of parts, preserveDrawingBuffer); false (the default)
    // draws through a colour target of its own, copied whole onto the surface after each frame.
    void setSurfaceKeepsPixels(bool keeps);
    bool surfaceKeepsPixels() const { return surfaceKeeps_; }
    // The host presents after every frame, drawn or not: an unchanged frame then copies the
    // colour target onto the surface again. Off by default.
    void setPresentsEveryFrame(bool every) { presentsEveryFrame_ = every; }

    // Starts what the first frame needs without waiting for the driver, so the GPU compiles
    // while the game loads. Optional: the first frame makes whatever is still missing.
    void prepare();
    // Uploads `texture` now rather than at its first draw (nothing without a context).
    void upload(const core::Texture& texture);
    // Draws `list` (see core::Renderer); false when nothing changed or there is no context.
    bool drawFrame(const core::DrawList& list) override;
    // The surface's pixels are not to be trusted: the next frame is whole.
    void forgetFrame() override { historyValid_ = false; }
    // A new context: the old names are forgotten, never deleted, and made again in this one.
    void contextRecreated() override;

    // What the last drawn frame cost.
    const FrameStats& lastFrame() const { return stats_; }
    // Where the last drawn frame changed the surface; a host that presents parts presents these.
    std::span<const PixelBox> drawnAreas() const { return drawnAreas_; }
    // Frames drawn (whole or in part), frames that could not be drawn (no context), frames
    // that looked like the one before and drew nothing, and of the drawn ones the partial.
    size_t framesDrawn() const { return framesDrawn_; }
    size_t framesSkipped() const { return framesSkipped_; }
    size_t framesUnchanged() const { return framesUnchanged_; }
    size_t framesPartial() const { return framesPartial_; }
    // Times the shader programs were made afresh: the first frame or prepare, then each new context.
    size_t programBuilds() const { return programBuilds_; }
    // Whether the backdrop may be copied by framebuffer blits where the context has them (on by
    // default; off draws it as a quad everywhere, as an ES 2 context does).
    void setBackdropBlits(bool allowed);
    // Whether a surface at the design's own size keeps a backdrop too, where blits copy it (off
    // by default). There the layers are a texel a pixel and cut at areas already, so only a copy
    // by blits is cheaper than drawing them; it costs a texture of 4 bytes a pixel.
    void setBackdropAtDesignSize(bool kept) { backdropAtDesignSize_ = kept; }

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
    // Which program draws a batch: its number of textures, and whether it multiplies by colour.
    struct ProgramKey {
        int units = 1;
        bool tinted = true;
        size_t slot() const { return size_t(units) + (tinted ? kMaxBatchTextures + 1 : 0); }
    };

    // The steps of contextRecreated, in order.
    void reinitPrimitiveState();
    void invalidateStateCache();
    void reloadShaders();
    void restoreDefaultState();
    bool ensureResources();
    void forgetNames();
    void makePrograms();
    static ProgramKey programKey(const Batch& batch);
    void buildProgram(ProgramKey key);
    Program& programFor(ProgramKey key);  // ready for drawing
    void useProgram(ProgramKey key, const std::array<float, 4>& projection);
    void buildBuffers();
    void buildWhiteTexture();
    // `shape`, when given, gets the upload's shape (null for none known: the white texture).
    unsigned textureFor(const core::Texture* texture, uint64_t& upload, bool& opaque, const TextureShape** shape = nullptr);
    bool uploaded(const core::Texture& texture) const;  // by this renderer, into the context it draws with
    // Whether a later quad of the list shows quad i's picture.
    bool shownLater(const core::DrawList& list, size_t i) const;
    void applyDefaultState();
    void bindTexture(int unit, unsigned name);
    void applyBlend(const core::BlendMode& blend);
    void setFilter(unsigned name, bool nearest);
    void flush(const Pass& pass, const std::array<float, 4>& projection, size_t& windowStart);
    void record(const core::DrawList& list);
    void buildBatches(size_t first, const core::DrawList& list);
    void emit(size_t quad);
    // The part of `quad` (upright, a texel a pixel, sampled nearest) inside `area`; 0 or 1 quads.
    size_t emitCut(size_t quad, const PixelBox& area, float sx, float sy);
    // Binds `name` (made first if 0) to unit 0, clamped, filtered by `filter`.
    void bindTexture(unsigned& name, int filter);
    void buildTarget();
    bool ensureTarget();  // built and known to be complete
    void forgetTarget();
    void presentTarget();
    // Where the frame's own batches begin when the backdrop stands in for the layers from
    // `first` up to there (0: it does not), with passes that compose the tiles it still needs.
    size_t takeBackdrop(const core::DrawList& list, size_t first, bool clear, size_t unchanged, bool toTarget);
    // Its texture at the surface's size, and its framebuffer where it is copied by blits; false
    // when there is no room for it.
    bool makeBackdrop(int width, int height, bool toTarget);
    // Whether the backdrop's parts can be copied by blits to and from the surface drawn now.
    bool canBlitBackdrop(bool toTarget) const;
    // Copies `boxes` of the drawn framebuffer into the backdrop (`in`) or back out of it.
    void blitBackdrop(std::span<const PixelBox> boxes, bool in);
    void forgetBackdrop();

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

    std::array<Program, 2 * (kMaxBatchTextures + 1)> programs_{};  // by ProgramKey::slot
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

    // The layers under what moves, composed tile by tile as frames need them (gl_renderer.cpp).
    unsigned backdropTexture_ = 0;
    int backdropWidth_ = 0, backdropHeight_ = 0;
    bool backdropFailed_ = false;  // no room for it here
    void* blitFramebuffer_ = nullptr;  // the context's glBlitFramebuffer (ES 3), else null
    bool bgraTextures_ = false;        // GL_EXT_texture_format_BGRA8888
    bool blitsAllowed_ = true;
    bool backdropAtDesignSize_ = false;
    unsigned backdropFramebuffer_ = 0;  // the texture's, when it is copied by blits
    int drawnFramebuffer_ = 0;          // the framebuffer the frame is drawn into
    bool backdropMirrored_ = false;     // its rows top first, as the window's own are kept
    std::vector<PixelBox> backdropBlits_;  // this frame's parts of it in free areas
    std::vector<Drawn> backdropQuads_;  // quads [0, size) of the list, as drawn into it
    size_t backdropFirst_ = 0;          // the first of them drawn (the others are hidden)
    core::Size backdropDesign_{};
    core::Color backdropClear_{};
    bool backdropCleared_ = false;
    std::vector<uint8_t> backdropTiles_;  // by tile of kBackdropTile², rows from the bottom: composed
    std::vector<PixelBox> composed_;      // tiles it takes in this frame
    std::vector<Batch> composeBatches_;   // the layers it takes them from
    std::vector<PixelBox> areas_;         // this frame's areas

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
    std::vector<char> free_;      // by area: drawn without a scissor
    std::vector<size_t> solids_;  // quads with a solid part
    std::vector<Batch> twins_;    // batches of solid parts, drawn with blending off
    std::vector<PixelBox> pieces_, spare_, solidParts_;
    std::vector<uint8_t> units_;  // each quad's texture unit in its batch
    std::unordered_map<unsigned, bool> nearest_;  // uploads whose filter is nearest now
    FrameStats stats_;
    size_t uploads_ = 0;
    size_t framesDrawn_ = 0, framesSkipped_ = 0, framesUnchanged_ = 0, framesPartial_ = 0, programBuilds_ = 0;
};

}  // namespace render
