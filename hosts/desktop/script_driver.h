#pragma once
// Runs the real game headless on a clock that moves only when the script says so.

#include <functional>
#include <iosfwd>
#include <vector>

#include "options.h"
#include "hosts/script/script.h"

namespace host {

// Runs `commands` and prints dumps to `out`; returns the process exit code.
int runScript(const Options& options, const std::vector<ScriptCommand>& commands, std::ostream& out);

// The same run with the commands handed out by `next`, a batch at a time, until it hands out
// none: a caller that looks at the game between batches (the gate's monkey) drives the very
// loop a script does. `next` must not keep the engine beyond the call.
using CommandSource = std::function<std::vector<ScriptCommand>(core::Engine&)>;
int runScript(const Options& options, const CommandSource& next, std::ostream& out);

}  // namespace host
