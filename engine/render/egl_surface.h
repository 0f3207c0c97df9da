#pragma once
// What a host may ask of the EGL window surface it draws into (not in a browser, whose
// canvas says the same with preserveDrawingBuffer).

namespace render {

// Asks the EGL window surface current on this thread to keep its pixels across swaps
// (EGL_BUFFER_PRESERVED); true when it will. A host that gets true tells its renderer
// (GlRenderer::setSurfaceKeepsPixels), which then draws only what changed straight onto it.
bool keepPixelsAcrossSwaps();

}  // namespace render
