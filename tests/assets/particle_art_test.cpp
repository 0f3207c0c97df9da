// The two particle effects run through the engine's own particle system on its fixed clock:
// the snap burst throws bright stars well past the edge of the piece and fades, and the
// confetti on the main screen falls in strong, saturated colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "asset_support.h"
#include "content/level_table.h"
#include "engine/core/particle_system.h"
#include "engine/core/property_list.h"

namespace {

using namespace asset_test;

constexpr double kFrame = 1.0 / 60;

core::ParticleDef defOf(const char* file) {
    std::ifstream in(assetDir() / file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto list = core::PropertyList::parse(text);
    EXPECT_TRUE(list) << file;
    return list ? core::ParticleDef::from(*list) : core::ParticleDef{};
}

// A system of `file` that needs no renderer: the texture is the only thing left out.
core::ParticleSystem systemOf(const char* file) {
    core::ParticleDef def = defOf(file);
    def.textureFileName.clear();
    return core::ParticleSystem(file, def);
}

struct Hsv {
    double value, saturation;
};

Hsv hsvOf(const core::ColorF& c) {
    const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return {hi, hi > 0 ? (hi - lo) / hi : 0};
}

// Half the longer side of the largest piece of the whole game: the burst must reach past it.
double largestPieceReach() {
    double reach = 0;
    for (const content::LevelRecord& level : content::allLevels())
        for (int k = 1; k <= level.pieceCount; ++k) {
            const Picture p = load(level.pieceImage(k));
            reach = std::max(reach, std::max(p.width, p.height) / 2.0);
        }
    return reach;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

TEST(ParticleArt, SnapBurstThrowsBrightStarsPastThePieceAndFades) {
    core::ParticleSystem burst = systemOf("fruit.plist");
    burst.setDuration(0.3f);  // what the level sets
    const double reach = largestPieceReach();
    ASSERT_GT(reach, 0);

    double t = 0;
    size_t emitted = 0;
    while (t < 0.3 - 1e-9) {
        burst.update(kFrame);
        t += kFrame;
        emitted = std::max(emitted, burst.particles().size());
    }
    // Colours and sizes just after emission: every star bright and golden, and big.
    std::vector<double> sizes;
    double minValue = 1, minSaturation = 1;
    for (const core::Particle& p : burst.particles()) {
        const Hsv c = hsvOf(p.color);
        minValue = std::min(minValue, c.value);
        minSaturation = std::min(minSaturation, c.saturation);
        sizes.push_back(p.size);
    }
    EXPECT_GE(emitted, 30u) << "stars thrown in the 0.3 s";
    EXPECT_GE(minValue, 0.9) << "a dull star";
    EXPECT_GE(minSaturation, 0.5) << "a washed-out star";
    EXPECT_GE(median(sizes), 40) << "stars too small to see (design units)";

    // Mid-flight, with emission over: most stars are well past the piece's edge and still
    // plainly visible.
    while (t < 0.5 - 1e-9) {
        burst.update(kFrame);
        t += kFrame;
    }
    std::vector<double> distance, alpha;
    for (const core::Particle& p : burst.particles()) {
        distance.push_back(std::hypot(p.position.x, p.position.y));
        alpha.push_back(p.color.a);
    }
    ASSERT_FALSE(distance.empty());
    EXPECT_GE(median(distance), 1.3 * reach) << "the burst stays on the piece (half its side " << reach << ")";
    EXPECT_GE(median(alpha), 0.35) << "faded before it got anywhere";

    // And then gone: faded out, not cut off.
    for (const core::Particle& p : burst.particles())
        EXPECT_LT(p.color.a + p.deltaColor.a * p.timeToLive, 0.05) << "a star that ends visible";
    while (t < 1.2 && !burst.particles().empty()) {
        burst.update(kFrame);
        t += kFrame;
    }
    EXPECT_TRUE(burst.particles().empty()) << "stars still about after 1.2 s";
    EXPECT_FALSE(burst.active());
}

// Values the engine reads as they are, well inside what it would clamp.
TEST(ParticleArt, ParticleFilesStayInTheRangesTheEngineReads) {
    for (const char* file : {"fruit.plist", "fallingConfeti.plist"}) {
        SCOPED_TRACE(file);
        const core::ParticleDef d = defOf(file);
        EXPECT_GT(d.maxParticles, 0);
        EXPECT_LE(d.maxParticles, 500);
        EXPECT_LE(d.startSize + d.startSizeVariance, 100);
        EXPECT_LE(d.finishSize + d.finishSizeVariance, 100);
        EXPECT_EQ(d.blendSource, 770) << "SRC_ALPHA";
        EXPECT_EQ(d.blendDestination, 771) << "ONE_MINUS_SRC_ALPHA";
    }
}

// The confetti as the main screen shows it, after it has filled the screen: pieces on
// screen counted by colour, at many moments.
TEST(ParticleArt, ConfettiFallsInBrightSaturatedColours) {
    core::ParticleSystem confetti = systemOf("fallingConfeti.plist");
    confetti.setDuration(-1);
    constexpr double kEmitterX = 512, kEmitterY = 700;
    int seen = 0, bright = 0, muddy = 0, samples = 0;
    std::array<int, 6> hues{};
    // A long watch, so the shares hardly depend on the system's random seed.
    for (int frame = 1; frame <= 60 * 120; ++frame) {
        confetti.update(kFrame);
        if (frame < 60 * 20 || frame % 30) continue;
        ++samples;
        for (const core::Particle& p : confetti.particles()) {
            const double x = kEmitterX + p.position.x, y = kEmitterY + p.position.y;
            if (x < 0 || x > 1024 || y < 0 || y > 768 || p.color.a < 0.5) continue;
            ++seen;
            const Hsv c = hsvOf(p.color);
            bright += c.value >= 0.75 && c.saturation >= 0.6;
            muddy += c.value < 0.55 || c.saturation < 0.3;
            if (c.saturation >= 0.6) {
                const double r = p.color.r, g = p.color.g, b = p.color.b, hi = std::max({r, g, b}),
                             span = hi - std::min({r, g, b});
                double h = hi == r ? std::fmod((g - b) / span + 6, 6.0) : hi == g ? (b - r) / span + 2 : (r - g) / span + 4;
                ++hues[size_t(std::clamp(int(h), 0, 5))];
            }
        }
    }
    ASSERT_GT(samples, 0);
    EXPECT_GE(seen / samples, 60) << "pieces on screen at a time";
    ASSERT_GT(seen, 0);
    EXPECT_GE(double(bright) / seen, 0.45) << "share of bright, saturated pieces";
    EXPECT_LE(double(muddy) / seen, 0.25) << "share of dark or greyish pieces";
    const int saturated = std::accumulate(hues.begin(), hues.end(), 0);
    for (size_t h = 0; h < hues.size(); ++h)
        EXPECT_GE(double(hues[h]) / std::max(saturated, 1), 0.06) << "hue sextant " << h << " hardly ever falls";
}

}  // namespace
