#include "random_source.h"

#include <stdlib.h>
#ifdef __EMSCRIPTEN__
#include <unistd.h>  // getentropy: the browser's crypto source
#endif

namespace core {
namespace {

class SystemRandom final : public RandomSource {
public:
#ifdef __EMSCRIPTEN__
    // Emscripten's C library has no arc4random.
    uint32_t next() override {
        uint32_t value = 0;
        getentropy(&value, sizeof value);
        return value;
    }
#else
    uint32_t next() override { return arc4random(); }
#endif
};

// splitmix64: tiny, well mixed, and the same on every platform.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed) : state_(seed) {}
    uint32_t next() override {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }

private:
    uint64_t state_;
};

}  // namespace

std::unique_ptr<RandomSource> systemRandom() { return std::make_unique<SystemRandom>(); }
std::unique_ptr<RandomSource> seededRandom(uint64_t seed) { return std::make_unique<SeededRandom>(seed); }

}  // namespace core
