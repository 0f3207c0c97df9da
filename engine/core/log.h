#pragma once
// The engine's only voice: one line per problem on stderr. The game itself logs nothing.

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

void warn(std::string_view message);

// Counts warnings written since start; tests use it to check "one warning per file".
int warningCount();

// `text` in double quotes for a message: at most `limit` bytes of it, control characters,
// quotes and bytes beyond ASCII escaped (\x1b, \"), and the length said when it was cut short.
// A line never carries terminal escape codes or a 10 MB word.
std::string quoteExcerpt(std::string_view text, size_t limit = 40);

}  // namespace core
