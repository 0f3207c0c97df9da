#pragma once
// Particle effects described by a property-list file, simulated on the engine clock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "node.h"

namespace core {

class PropertyList;
class Texture;

struct ColorF {
    float r = 1, g = 1, b = 1, a = 1;
};

// Everything a particle file says, already checked and clamped to sane ranges.
struct ParticleDef {
    int maxParticles = 0;
    float duration = -1;  // seconds of emission; -1 emits for ever
    int emitterType = 0;  // 0 gravity, 1 radial
    float angle = 90, angleVariance = 0;  // degrees, 90 is up
    float speed = 0, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAccel = 0, radialAccelVariance = 0, tangentialAccel = 0, tangentialAccelVariance = 0;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, rotatePerSecond = 0, rotatePerSecondVariance = 0;
    float lifespan = 1, lifespanVariance = 0;
    float startSize = 8, startSizeVariance = 0, finishSize = -1, finishSizeVariance = 0;  // -1: keep start size
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    ColorF startColor, startColorVariance{0, 0, 0, 0}, finishColor, finishColorVariance{0, 0, 0, 0};
    float sourceVarianceX = 0, sourceVarianceY = 0;
    int blendSource = 770, blendDestination = 771;  // GL enums: SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    std::string textureFileName;

    static ParticleDef from(const PropertyList& list);
};

// Bounds on what a particle file may ask for, so that no file can make a frame slow: at most
// 5000 particles, each at most 512 design units across, emitted at most 10,000 a second, and
// all of one system's particles together covering at most eight screens (1024 x 768 design
// units each) at their largest; sizes of a file past that are scaled down evenly. The game's
// own files stay far inside (fruit.plist: 120 particles of up to 60 units, a twentieth of it).
inline constexpr int kMaxParticlesPerSystem = 5000;
inline constexpr float kMaxParticleSize = 512;
inline constexpr float kMaxParticleEmissionPerSecond = 10000;
inline constexpr double kMaxParticleFill = 8.0 * 1024 * 768;

struct Particle {
    Vec2 position;  // relative to the emitter's origin
    Vec2 velocity;
    float radialAccel, tangentialAccel;
    float angle, degreesPerSecond, radius, deltaRadius;  // radial mode
    ColorF color, deltaColor;
    float size, deltaSize;
    float rotation, deltaRotation;
    float timeToLive;
};

class ParticleSystem : public Node {
public:
    // Reads `fileName` from the current engine's asset folder. A missing or broken file gives
    // a system that emits nothing, with one warning.
    static std::unique_ptr<ParticleSystem> fromFile(std::string_view fileName);
    ParticleSystem(std::string fileName, ParticleDef def);
    ~ParticleSystem() override;

    // Seconds of emission from now on; -1 emits for ever.
    void setDuration(float seconds);
    // True while the system still emits.
    bool active() const { return active_; }
    const std::string& fileName() const { return fileName_; }
    const ParticleDef& def() const { return def_; }
    const std::vector<Particle>& particles() const { return particles_; }
    const Texture* texture() const { return texture_.get(); }

    void update(double dt) override;
    std::string_view kind() const override { return "particles"; }

private:
    float random11();  // uniform in [-1, 1]
    void emitOne();

    std::string fileName_;
    ParticleDef def_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    bool active_ = true;
    uint32_t rng_;
};

}  // namespace core
