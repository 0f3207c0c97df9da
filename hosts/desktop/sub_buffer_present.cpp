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

}  // namespace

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
    const Window drawable = info.info.x11.window;
    return std::unique_ptr<SubBufferPresenter>(new SubBufferPresenter([=](const render::PixelBox& a) {
        copy(display, drawable, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
    }));
}

void SubBufferPresenter::present(std::span<const render::PixelBox> areas) {
    // Each copy is a round trip to the X server in the game's thread: a few larger ones cost
    // less than one for each area the renderer drew.
    merged_.clear();
    for (const render::PixelBox& a : areas) merged_.add(a);
    for (const render::PixelBox& a : merged_.areas()) copy_(a);
}

}  // namespace host
