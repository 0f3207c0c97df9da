#include "egl_surface.h"

#include <EGL/egl.h>

namespace render {

bool keepPixelsAcrossSwaps() {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    // Refused (EGL_BAD_MATCH) when the surface's configuration cannot preserve; then the
    // behaviour read back says so too.
    eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED);
    EGLint behaviour = 0;
    const bool preserved =
        eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
    eglGetError();  // leave no error behind for the host
    return preserved;
}

}  // namespace render
