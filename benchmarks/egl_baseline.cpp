// The smallest program that makes the off-screen GL context the game renders into, then
// exits: its peak resident size is the driver's share of the game's.

#include <cstdio>

#include "engine/render/egl_offscreen.h"

int main() {
    std::string why;
    auto context = render::EglOffscreen::create(1024, 768, &why);
    if (!context) {
        std::fprintf(stderr, "egl_baseline: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
