/*
 * Gives an OpenGL ES 2 context that draws into an off-screen pbuffer, with no window, and reads
 * the result back as an image. create() goes through display, configuration, surface and context
 * in that order, since each step needs the one before, and leaves the context current. The display
 * is shared by the whole process, while the surface and context belong to one object. Drawing,
 * resizing and reading back work on the context current on the calling thread, so with several
 * objects makeCurrent() has to come first.
 */
#include "egl_offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

namespace render {
namespace {

// eglTerminate is not counted: one display for the process, initialised once, shared by every
// off-screen context, terminated never (the driver goes with the process).
EGLDisplay sharedDisplay(std::string& error) {
    // The outcome of the first try is kept for good: after a failure every later call returns
    // EGL_NO_DISPLAY with the same text, without asking the driver again.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay d = getPlatformDisplay
                           ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                           : EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY) failure = "no surfaceless EGL display (Mesa's EGL is needed)";
        else if (!eglInitialize(d, &major, &minor)) failure = "EGL does not initialise";
        else if (!eglBindAPI(EGL_OPENGL_ES_API)) failure = "EGL has no OpenGL ES";
        else display = d;
    }
    error = failure;
    return display;
}

// eglGetError reports the latest EGL call on this thread and resets the code, so this has to run
// right after the call that failed, before any clean-up.
std::string eglErrorText(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return buf;
}

}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create(int width, int height, std::string* error) {
    std::string why;
    // Built before anything can fail, so that each early return lets the destructor free whatever
    // was made up to then.
    std::unique_ptr<EglOffscreen> target(new EglOffscreen());
    target->width_ = width;
    target->height_ = height;
    auto fail = [&](std::string what) -> std::unique_ptr<EglOffscreen> {
        if (error) *error = std::move(what);
        return nullptr;
    };
    if (width <= 0 || height <= 0) return fail("the surface needs a positive size");
    EGLDisplay display = sharedDisplay(why);
    if (display == EGL_NO_DISPLAY) return fail(why);
    target->display_ = display;

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match is not an EGL error: the call succeeds with a count of 0, and the message
    // then carries 0x3000 (EGL_SUCCESS).
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return fail(eglErrorText("no RGBA pbuffer configuration for OpenGL ES 2"));
    target->config_ = config;

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    target->surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (target->surface_ == EGL_NO_SURFACE) return fail(eglErrorText("cannot make the off-screen surface"));
    if (!target->makeContext()) return fail(eglErrorText("cannot make an OpenGL ES 2 context"));
    if (!target->makeCurrent()) return fail(eglErrorText("cannot make the off-screen context current"));
    // Black, not whatever the memory held, until the first frame is drawn.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return target;
}

bool EglOffscreen::makeContext() {
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Shares nothing with another context, so textures, buffers and programs do not carry over to
    // the one recreateContext() makes and must be uploaded again.
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttributes);
    return context_ != EGL_NO_CONTEXT;
}

EglOffscreen::~EglOffscreen() {
    if (!display_) return;
    // EGL puts off destroying a context that is still current, so it is released first; another
    // object's current context is left alone.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
}

bool EglOffscreen::makeCurrent() { return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE; }

void EglOffscreen::release() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

bool EglOffscreen::recreateContext() {
    // The new one first, so it cannot come back under the old one's handle.
    void* old = context_;
    if (!makeContext() || !makeCurrent()) return false;
    // makeCurrent() has already put the new context in the old one's place on this thread, so the
    // old one can go at once.
    eglDestroyContext(display_, old);
    return true;
}

bool EglOffscreen::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width == width_ && height == height_) return true;
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // A pbuffer's size is fixed when it is made, so a new size takes a new surface. The context
    // stays, and its textures and programs with it. The old surface is destroyed only once the new
    // one is current; until then a failure leaves the members as they were.
    EGLSurface fresh = eglCreatePbufferSurface(display_, config_, attributes);
    if (fresh == EGL_NO_SURFACE) return false;
    if (!eglMakeCurrent(display_, fresh, fresh, context_)) {
        eglDestroySurface(display_, fresh);
        return false;
    }
    eglDestroySurface(display_, surface_);
    surface_ = fresh;
    width_ = width;
    height_ = height;
    // GL sets the viewport by itself only the first time a context is made current, so after a
    // resize it would keep the old size.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void EglOffscreen::finishFrames() const { glFinish(); }

core::Image EglOffscreen::readPixels() const {
    core::Image image{width_, height_, std::vector<uint8_t>(size_t(width_) * size_t(height_) * 4)};
    std::vector<uint8_t> bottomUp(image.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows must be packed without padding to fit the buffer: under an alignment of 8, a row of 3
    // pixels (12 bytes) would take up 16.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom; images from the top.
    const size_t row = size_t(width_) * 4;
    // For a 2 x 3 image a row is 8 bytes, and y = 0 copies from offset 16, the last row GL
    // delivered.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&image.rgba[size_t(y) * row], &bottomUp[size_t(height_ - 1 - y) * row], row);
    return image;
}

}  // namespace render
