#pragma once
// Runs the real game headless on a clock that moves only when the script says so.

#include <iosfwd>
#include <vector>

#include "options.h"
#include "hosts/script/script.h"

namespace host {

// Runs `commands` and prints dumps to `out`; returns the process exit code.
int runScript(const Options& options, const std::vector<ScriptCommand>& commands, std::ostream& out);

}  // namespace host
