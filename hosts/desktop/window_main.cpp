// shape-puzzle-window: the game in an SDL window. build/shape-puzzle starts it for a windowed
// run, so that a headless run never loads SDL and its libraries.

#include "options.h"
#include "window_host.h"

int main(int argc, char** argv) {
    auto options = host::parseOptions(argc, argv);
    if (!options) return 2;
    return host::runWindow(*options);
}
