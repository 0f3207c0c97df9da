// Temporary until the desktop window lands.
#include "window_host.h"

#include <cstdio>

namespace host {
int runWindow(const Options&) {
    std::fputs("shape-puzzle: no window support in this build; run headless with --script FILE\n", stderr);
    return 1;
}
}  // namespace host
