// Temporary until the GL renderer lands.
#include "offscreen.h"

#include <cstdio>

namespace host {
std::unique_ptr<OffscreenTarget> makeOffscreenTarget(int, int) {
    std::fputs("shape-puzzle: this build cannot render off-screen yet\n", stderr);
    return nullptr;
}
}  // namespace host
