#pragma once
// The desktop window: SDL2, a GLES2 context, mouse and touch, sound.

#include "options.h"

namespace host {

// Runs the game in a window until it ends; returns the process exit code.
int runWindow(const Options& options);

}  // namespace host
