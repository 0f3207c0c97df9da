#pragma once
// The two name builders the game uses for numbered files and keys.

#include <string>
#include <string_view>

namespace core {

// "%s%d": ("Level", 3) -> "Level3", ("balloon", 2) -> "balloon2".
std::string numbered(std::string_view base, int n);

// "%s_%d.png": ("balloon2", 4) -> "balloon2_4.png".
std::string framePng(std::string_view base, int n);

}  // namespace core
