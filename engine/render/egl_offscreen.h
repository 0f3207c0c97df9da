#pragma once
// An OpenGL ES 2 context with no display: Mesa's surfaceless EGL platform and a pbuffer of a
// fixed size. Used by --render, screenshots and the renderer tests.

#include <memory>
#include <string>

#include "engine/core/texture.h"

namespace render {

class EglOffscreen {
public:
    // A context made current on this thread, or nullptr with the reason in `error`.
    static std::unique_ptr<EglOffscreen> create(int width, int height, std::string* error = nullptr);
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool makeCurrent();
    // Leaves this thread with no current context.
    void release();
    // Destroys the context and makes a new one current, as a device does when it loses the
    // surface in the background: every GL name made before means nothing afterwards.
    bool recreateContext();
    // A new pbuffer of `width` × `height` in the same context, made current, as a device gives
    // when it turns or a window changes size. False (the old surface kept) if none can be made.
    bool resize(int width, int height);
    // The pixels drawn so far, rows top to bottom.
    core::Image readPixels() const;
    // Returns once every frame drawn so far is complete. A window's swap paces its frames; an
    // off-screen surface is never swapped, and frames handed to the driver faster than it
    // rasterises them queue there, each holding memory. Call it where a swap would be.
    void finishFrames() const;

private:
    EglOffscreen() = default;
    bool makeContext();

    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace render
