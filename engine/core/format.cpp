/*
 * Joins a base and a decimal number; a negative n keeps its minus sign.
 */
#include "format.h"

namespace core {

std::string numbered(std::string_view base, int n) { return std::string(base) + std::to_string(n); }

std::string framePng(std::string_view base, int n) {
    return std::string(base) + "_" + std::to_string(n) + ".png";
}

}  // namespace core
