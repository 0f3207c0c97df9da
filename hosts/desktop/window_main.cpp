// shape-puzzle-window: the game in an SDL window. build/shape-puzzle starts it for a windowed
// run, so that a headless run never loads SDL and its libraries.

#include <malloc.h>

#include "options.h"
#include "software_gl.h"
#include "window_host.h"

int main(int argc, char** argv) {
    // A software GL driver gives back and takes again the memory of its command lists every
    // frame; with the heap's top returned to the system each time, every page of the next
    // frame's lists costs a page fault. Keep a few megabytes of it.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    host::shareOneMallocArena();
    auto options = host::parseOptions(argc, argv);
    if (!options) return 2;
    return host::runWindow(*options);
}
