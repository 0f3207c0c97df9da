#pragma once
// The engine's only voice: one line per problem on stderr. The game itself logs nothing.

#include <string_view>

namespace core {

void warn(std::string_view message);

// Counts warnings written since start; tests use it to check "one warning per file".
int warningCount();

}  // namespace core
