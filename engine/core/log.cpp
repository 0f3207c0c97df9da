#include "log.h"

#include <cstdio>

namespace core {
namespace {
int gWarnings = 0;
}

void warn(std::string_view message) {
    ++gWarnings;
    std::fprintf(stderr, "shape-puzzle: warning: %.*s\n", int(message.size()), message.data());
}

int warningCount() { return gWarnings; }

}  // namespace core
