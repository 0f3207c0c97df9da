#include "software_gl.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace host {
namespace {
bool gThreadsSet = false;
}

int rasterThreadsFor(int64_t pixels, int cores, std::optional<uint64_t> addressSpace) {
    int threads = int(std::clamp<int64_t>((pixels - 1) / kPixelsPerRasterThread, 0, kMostRasterThreads));
    threads = std::min(threads, std::max(cores - 1, 0));
    if (addressSpace) {
        const uint64_t fixed = kSoftwareGlBaseBytes + uint64_t(std::max<int64_t>(pixels, 0)) * kSoftwareGlBytesPerPixel;
        const uint64_t spare = *addressSpace > fixed ? *addressSpace - fixed : 0;
        threads = std::min<int64_t>(threads, int64_t(spare / kSoftwareGlBytesPerThread));
    }
    return threads;
}

std::optional<uint64_t> addressSpaceLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return uint64_t(limit.rlim_cur);
}

bool chooseRasterThreads(int width, int height) {
    if (std::getenv("LP_NUM_THREADS")) return false;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const int threads = rasterThreadsFor(int64_t(width) * height, cores > 0 ? int(cores) : 1, addressSpaceLimit());
    gThreadsSet = setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0) == 0;
    return gThreadsSet;
}

void forgetRasterThreads() {
    if (gThreadsSet) unsetenv("LP_NUM_THREADS");
    gThreadsSet = false;
}

void shareOneMallocArena() { mallopt(M_ARENA_MAX, 1); }

}  // namespace host
