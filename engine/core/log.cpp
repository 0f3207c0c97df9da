/*
 * Counts and prints warnings, and turns arbitrary bytes into printable ASCII fit for one.
 */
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

std::string quoteExcerpt(std::string_view text, size_t limit) {
    std::string out = "\"";
    // The limit counts source bytes, before escaping: 40 control bytes come out as 160 characters.
    const std::string_view shown = text.substr(0, limit);
    // Unsigned, so a byte such as 0xe9 is 233 rather than negative, and prints as two hex digits.
    for (unsigned char c : shown) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace core
