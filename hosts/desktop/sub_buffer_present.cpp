#include "sub_buffer_present.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <GL/glx.h>

#include <string_view>

namespace host {
namespace {

template <class F>
F glxFunction(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

bool hasExtension(std::string_view list, std::string_view name) {
    for (size_t at = 0; (at = list.find(name, at)) != std::string_view::npos; at += name.size()) {
        const bool starts = at == 0 || list[at - 1] == ' ';
        const bool ends = at + name.size() == list.size() || list[at + name.size()] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Xlib reports errors through one handler for the whole process; this one is set only while
// our copies run, so a copy that misses the driver's back buffer fails instead of ending us.
bool gCopyFailed = false;
int noteCopyError(Display*, XErrorEvent*) {
    gCopyFailed = true;
    return 0;
}

}  // namespace

struct SubBufferPresenter::X11 {
    Display* display;
    Window window;
    PFNGLXCOPYSUBBUFFERMESAPROC copy;

    std::optional<PixelSize> size() const {
        Window root;
        int x, y;
        unsigned width, height, border, depth;
        if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) return std::nullopt;
        return PixelSize{int(width), int(height)};
    }
};

SubBufferPresenter::SubBufferPresenter(SDL_Window* window, std::unique_ptr<X11> x11)
    : window_(window), x11_(std::move(x11)) {}

SubBufferPresenter::~SubBufferPresenter() = default;

std::unique_ptr<SubBufferPresenter> SubBufferPresenter::make(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;

    // The current context must be GLX's: the names below mean nothing to an EGL one.
    auto currentContext = glxFunction<GLXContext (*)()>("glXGetCurrentContext");
    if (!currentContext || !SDL_GL_GetCurrentContext() || currentContext() != SDL_GL_GetCurrentContext())
        return nullptr;
    auto extensions = glxFunction<const char* (*)(Display*, int)>("glXQueryExtensionsString");
    const char* list = extensions ? extensions(display, DefaultScreen(display)) : nullptr;
    if (!list || !hasExtension(list, "GLX_MESA_copy_sub_buffer") || !hasExtension(list, "GLX_MESA_query_renderer"))
        return nullptr;

    auto query = glxFunction<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC>("glXQueryCurrentRendererIntegerMESA");
    unsigned int accelerated = 1;
    if (!query || !query(GLX_RENDERER_ACCELERATED_MESA, &accelerated) || accelerated) return nullptr;

    auto copy = glxFunction<PFNGLXCOPYSUBBUFFERMESAPROC>("glXCopySubBufferMESA");
    if (!copy) return nullptr;
    return std::unique_ptr<SubBufferPresenter>(
        new SubBufferPresenter(window, std::make_unique<X11>(X11{display, info.info.x11.window, copy})));
}

void SubBufferPresenter::windowResized() const { SDL_GL_SwapWindow(window_); }

std::optional<PixelSize> SubBufferPresenter::present(std::span<const render::PixelBox> areas, PixelSize drawn) {
    // The driver's back buffer has the size the window had at the last swap; a frame drawn at
    // another size goes out by a swap, which also hands the driver the size of now.
    const std::optional<PixelSize> now = x11_->size();
    if (!now || *now != drawn) {
        SDL_GL_SwapWindow(window_);
        return now.value_or(drawn);
    }
    // Each copy is a round trip to the X server in the game's thread: a few larger ones cost
    // less than one for each area the renderer drew.
    merged_.clear();
    for (const render::PixelBox& a : areas) merged_.add(a);
    gCopyFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteCopyError);
    for (const render::PixelBox& a : merged_.areas())
        x11_->copy(x11_->display, x11_->window, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
    XSync(x11_->display, False);  // every error of the copies arrives while our handler is set
    XSetErrorHandler(previous);
    if (!gCopyFailed) return std::nullopt;
    // The window changed size again since the check: start afresh at its size.
    SDL_GL_SwapWindow(window_);
    return x11_->size().value_or(drawn);
}

}  // namespace host
