/*
 * Tries one to nine significant digits in turn and keeps the first text that strtof reads back
 * unchanged.
 */
#include <cstdio>
#include <cstdlib>

#include "sound_engine.h"

namespace audio {

std::string RecordingSoundEngine::number(float v) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

}  // namespace audio
