#pragma once
// Setting up Mesa's llvmpipe, the GL drawn in software that a machine without a GPU (or
// Xvfb) gets, before the first GL context is made.
//
// llvmpipe starts one rasterising thread per core and wakes every one of them for each frame
// it draws, however small the changed area. The game's frames mostly change a few pieces of
// about 150 × 150 pixels, where the wake-ups cost more than the drawing: the thread switches
// were a quarter of the window's CPU. Each thread also takes address space (its stack and,
// with glibc's default, a malloc arena of 64 MiB), about 2.5 GB for 15 threads, which a
// process under an address-space limit (ulimit -v, prlimit --as) does not have: the driver
// then crashes inside its own code. So the host picks the thread count from the surface size
// and the limit, through LP_NUM_THREADS, which only llvmpipe reads: a GPU driver ignores it.

#include <cstdint>
#include <optional>

namespace host {

// Address space a drawn run needs besides its surface: the driver and the game's own (about
// 270 MB seen), and each rasterising thread with one shared malloc arena (about 16 MB seen).
inline constexpr uint64_t kSoftwareGlBaseBytes = 320ull << 20;
inline constexpr uint64_t kSoftwareGlBytesPerThread = 24ull << 20;
// Each surface pixel: the driver's colour buffer, and for a screenshot its copy read back and
// the picture written out.
inline constexpr uint64_t kSoftwareGlBytesPerPixel = 16;
// One rasterising thread for each this many surface pixels beyond the first of them: below
// that the game's own thread rasterises faster than it could wake another.
inline constexpr int64_t kPixelsPerRasterThread = 4 << 20;
// Never more: past four, whole frames come no sooner, and every frame wakes them all.
inline constexpr int kMostRasterThreads = 4;

// The rasterising threads for a surface of `pixels` on `cores` cores, held to what fits in
// `addressSpace` bytes when the process has such a limit. 0 means the calling thread draws.
int rasterThreadsFor(int64_t pixels, int cores, std::optional<uint64_t> addressSpace);

// The process's address-space limit (RLIMIT_AS), none when unlimited.
std::optional<uint64_t> addressSpaceLimit();

// Sets LP_NUM_THREADS for the contexts made from now on, unless the environment names a count
// already (a person's choice is kept). Call before the first GL or EGL call of the process,
// with the surface's first size in pixels. Returns whether it set the variable.
bool chooseRasterThreads(int width, int height);
// Takes back what chooseRasterThreads set, once the context exists, so that programs this
// one starts choose for themselves.
void forgetRasterThreads();

// One malloc arena for every thread: a thread's own arena reserves 64 MiB of address space
// that llvmpipe's rasterisers, which allocate almost nothing, never use.
void shareOneMallocArena();

}  // namespace host
