#pragma once
// Uniform unsigned 32-bit numbers: the system's arc4random, or a seeded generator so that a
// scripted run repeats exactly.

#include <cstdint>
#include <memory>

namespace core {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;
};

std::unique_ptr<RandomSource> systemRandom();
std::unique_ptr<RandomSource> seededRandom(uint64_t seed);

}  // namespace core
