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

// The sizes of the window in the ConfigureNotify events waiting in Xlib's queue.
struct QueuedSizes {
    Window window;
    PixelSize drawn;
    bool other = false;  // one of them is not the drawn size
    std::optional<PixelSize> latest;
};

Bool noteSize(Display*, XEvent* event, XPointer arg) {
    auto& sizes = *reinterpret_cast<QueuedSizes*>(arg);
    if (event->type == ConfigureNotify && event->xconfigure.window == sizes.window) {
        sizes.latest = PixelSize{event->xconfigure.width, event->xconfigure.height};
        sizes.other = sizes.other || *sizes.latest != sizes.drawn;
    }
    return False;  // only looked at: SDL takes it as usual
}

}  // namespace

struct SubBufferPresenter::X11 {
    Display* display;
    Window window;
    PFNGLXCOPYSUBBUFFERMESAPROC copy;

    // The window's latest size in the events that arrived and SDL has not taken yet, when one
    // of them is not `drawn`. Never waits for the X server.
    std::optional<PixelSize> newSize(PixelSize drawn) const {
        // Reading a reply moves every event sent before it into Xlib's queue: with the queue
        // empty, no size the driver took can be waiting, and no system call is needed to know.
        if (XEventsQueued(display, QueuedAlready) == 0) return std::nullopt;
        QueuedSizes sizes{window, drawn, false, std::nullopt};
        XEvent unused;
        XCheckIfEvent(display, &unused, noteSize, reinterpret_cast<XPointer>(&sizes));
        return sizes.other ? sizes.latest : std::nullopt;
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
    // The driver asks the X server for the window's size at the first draw after a swap and
    // takes it for its back buffer; every ConfigureNotify sent before that answer is in Xlib's
    // queue once the answer is read. So a back buffer of another size than the frame's shows
    // there as a size SDL has not taken yet, found with no round trip of our own. Such a frame
    // goes out by a swap, which also hands the driver the size of now.
    if (const std::optional<PixelSize> now = x11_->newSize(drawn)) {
        SDL_GL_SwapWindow(window_);
        return now;
    }
    // Each copy is a round trip (the driver waits for the X server before it draws into the
    // shared memory again), which costs both processes about what the X server spends copying
    // kCopySlack pixels: areas merge while that is cheaper.
    merged_.clear();
    for (const render::PixelBox& a : areas) merged_.add(a);
    gCopyFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteCopyError);
    for (const render::PixelBox& a : merged_.areas())
        x11_->copy(x11_->display, x11_->window, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
    // Every error of the copies must arrive while our handler is set. Through shared memory
    // the driver has waited after each copy already; only copies sent over the socket (a
    // display without shared memory) are still unanswered.
    if (LastKnownRequestProcessed(x11_->display) != NextRequest(x11_->display) - 1) XSync(x11_->display, False);
    XSetErrorHandler(previous);
    if (!gCopyFailed) return std::nullopt;
    // The window changed size again under the copies: start afresh at its size.
    SDL_GL_SwapWindow(window_);
    XSync(x11_->display, False);  // its ConfigureNotify is in the queue now
    return x11_->newSize(drawn).value_or(drawn);
}

}  // namespace host
