/*
 * Turns a particle file into a clamped ParticleDef and simulates the particles it describes.
 * fromFile parses each path once, keeps the result for the whole process and hands every system it
 * makes a copy. The constructor fetches the texture and seeds the generator; after that update
 * drives everything: it emits while active_ is set, then ages, moves and removes particles.
 * emitOne draws all random values at birth and turns start and end values into per-second deltas,
 * so the movement itself needs no randomness.
 */
#include "particle_system.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <numbers>

#include "engine.h"
#include "log.h"
#include "property_list.h"
#include "read_file.h"
#include "texture.h"

namespace core {
namespace {

float clampf(double v, double lo, double hi) { return float(std::clamp(v, lo, hi)); }

ColorF colorFrom(const PropertyList& l, const std::string& prefix, ColorF fallback) {
    // A channel the file leaves out takes the fallback's value, so a file may give only some of
    // the four.
    auto c = [&](const char* ch, float f) { return clampf(l.number(prefix + ch, f), 0, 1); };
    return {c("Red", fallback.r), c("Green", fallback.g), c("Blue", fallback.b), c("Alpha", fallback.a)};
}

bool isBlendFactor(int v) {
    // ZERO, ONE, and the SRC/DST colour and alpha factors.
    return v == 0 || v == 1 || (v >= 0x0300 && v <= 0x0308);
}

// Parsed files, keyed by full path: bursts are created often, the file never changes.
std::map<std::string, std::pair<bool, ParticleDef>>& defCache() {
    static std::map<std::string, std::pair<bool, ParticleDef>> cache;
    return cache;
}

uint32_t gSystems = 0;
constexpr double kBig = 1e6;

}  // namespace

ParticleDef ParticleDef::from(const PropertyList& l) {
    ParticleDef d;
    // Reads a number and clamps it, fallback included. Without explicit bounds the limit is a
    // million either way, which keeps later float arithmetic finite.
    auto n = [&](const char* key, double fallback, double lo = -kBig, double hi = kBig) {
        return clampf(l.number(key, fallback), lo, hi);
    };
    d.maxParticles = int(n("maxParticles", 0, 0, kMaxParticlesPerSystem));
    d.duration = n("duration", -1, -1, kBig);
    // Values between -1 and 0 survive the clamp, so they are folded into the one "for ever" value
    // here.
    if (d.duration < 0) d.duration = -1;
    d.emitterType = int(n("emitterType", 0, 0, 1));
    d.angle = n("angle", 90);
    d.angleVariance = n("angleVariance", 0);
    d.speed = n("speed", 0);
    d.speedVariance = n("speedVariance", 0);
    d.gravityX = n("gravityx", 0);
    d.gravityY = n("gravityy", 0);
    d.radialAccel = n("radialAcceleration", 0);
    d.radialAccelVariance = n("radialAccelVariance", 0);
    d.tangentialAccel = n("tangentialAcceleration", 0);
    d.tangentialAccelVariance = n("tangentialAccelVariance", 0);
    d.maxRadius = n("maxRadius", 0);
    d.maxRadiusVariance = n("maxRadiusVariance", 0);
    d.minRadius = n("minRadius", 0);
    d.rotatePerSecond = n("rotatePerSecond", 0);
    d.rotatePerSecondVariance = n("rotatePerSecondVariance", 0);
    d.lifespan = n("particleLifespan", 1, 0, 3600);
    d.lifespanVariance = n("particleLifespanVariance", 0, 0, 3600);
    d.startSize = n("startParticleSize", 8, 0, kMaxParticleSize);
    d.startSizeVariance = n("startParticleSizeVariance", 0, 0, kMaxParticleSize);
    d.finishSize = n("finishParticleSize", -1, -1, kMaxParticleSize);
    d.finishSizeVariance = n("finishParticleSizeVariance", 0, 0, kMaxParticleSize);
    // The fill bound: every particle at its largest at once.
    const double largest = std::max({d.startSize + d.startSizeVariance, d.finishSize + d.finishSizeVariance, 0.0f});
    const double fill = double(d.maxParticles) * largest * largest;
    // Area grows with the square of size, hence the square root. For example, 5000 particles of
    // size 64 fill 20,480,000 against a limit of 6,291,456, so sizes shrink by about 0.554 to
    // roughly 35.5.
    if (fill > kMaxParticleFill) {
        const float shrink = float(std::sqrt(kMaxParticleFill / fill));
        d.startSize *= shrink;
        d.startSizeVariance *= shrink;
        // A negative finishSize means "keep the start size" and must not be scaled.
        if (d.finishSize > 0) d.finishSize *= shrink;
        d.finishSizeVariance *= shrink;
    }
    d.rotationStart = n("rotationStart", 0);
    d.rotationStartVariance = n("rotationStartVariance", 0);
    d.rotationEnd = n("rotationEnd", 0);
    d.rotationEndVariance = n("rotationEndVariance", 0);
    d.startColor = colorFrom(l, "startColor", {1, 1, 1, 1});
    d.startColorVariance = colorFrom(l, "startColorVariance", {0, 0, 0, 0});
    d.finishColor = colorFrom(l, "finishColor", {1, 1, 1, 0});
    d.finishColorVariance = colorFrom(l, "finishColorVariance", {0, 0, 0, 0});
    d.sourceVarianceX = n("sourcePositionVariancex", 0, 0, kBig);
    d.sourceVarianceY = n("sourcePositionVariancey", 0, 0, kBig);
    // Clamped first: a huge number does not fit an int.
    int src = int(n("blendFuncSource", 770)), dst = int(n("blendFuncDestination", 771));
    d.blendSource = isBlendFactor(src) ? src : 770;
    d.blendDestination = isBlendFactor(dst) ? dst : 771;
    d.textureFileName = l.text("textureFileName");
    return d;
}

std::unique_ptr<ParticleSystem> ParticleSystem::fromFile(std::string_view fileName) {
    Engine& engine = Engine::current();
    const std::string name(fileName);
    const std::string path = (engine.textures().root() / name).string();
    auto& cache = defCache();
    auto it = cache.find(path);
    // Failures are cached too, as an empty definition, so a broken file warns once and is not read
    // again.
    if (it == cache.end()) {
        std::string why;
        std::optional<PropertyList> list;
        if (!isPlainFileName(name)) {
            why = "not a plain file name";
        } else {
            try {
                if (const auto text = readWholeFile(path, &why, kMaxPropertyListBytes)) list = PropertyList::parse(*text, &why);
            } catch (const std::bad_alloc&) {
                list.reset();
                why = "out of memory";
            }
        }
        if (!list) warn("particle file \"" + name + "\": " + why + "; it will emit nothing");
        it = cache.emplace(path, std::pair{bool(list), list ? ParticleDef::from(*list) : ParticleDef{}}).first;
    }
    // The definition is copied out of the cache, so setDuration on one system leaves later ones
    // unaffected.
    return std::make_unique<ParticleSystem>(name, it->second.second);
}

// The running count gives each system a different seed, yet the same order of creation gives the
// same sequences in every run.
ParticleSystem::ParticleSystem(std::string fileName, ParticleDef def)
    : fileName_(std::move(fileName)), def_(std::move(def)), rng_(0x9E3779B9u ^ (++gSystems * 2654435761u)) {
    if (def_.maxParticles > 0 && !def_.textureFileName.empty())
        texture_ = Engine::current().textures().get(def_.textureFileName);
    // update never lets the count pass maxParticles, so emitting does not reallocate.
    particles_.reserve(size_t(def_.maxParticles));
    if (def_.maxParticles == 0) active_ = false;
}

ParticleSystem::~ParticleSystem() = default;

// Restarts the emission clock, even for a system that had finished. Live particles carry on, and a
// system with room for no particles stays inactive.
void ParticleSystem::setDuration(float seconds) {
    def_.duration = seconds < 0 ? -1 : seconds;
    elapsed_ = 0;
    active_ = def_.maxParticles > 0;
}

float ParticleSystem::random11() {
    // xorshift32: repeatable runs, and cheap.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Dividing by 2^31 maps the 32-bit state to 0..2, then shifts it to -1..1; a state of
    // 0x80000000 gives 0.
    return float(rng_) / 2147483648.0f - 1.0f;
}

void ParticleSystem::emitOne() {
    const ParticleDef& d = def_;
    Particle p{};
    // The small floor matters because the deltas below divide by this lifetime, and a variance
    // larger than the lifespan could make it zero or negative.
    p.timeToLive = std::max(0.0001f, d.lifespan + d.lifespanVariance * random11());
    p.position = {d.sourceVarianceX * random11(), d.sourceVarianceY * random11()};
    const float a = float((d.angle + d.angleVariance * random11()) * std::numbers::pi / 180.0);
    const float speed = d.speed + d.speedVariance * random11();
    p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
    p.radialAccel = d.radialAccel + d.radialAccelVariance * random11();
    p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVariance * random11();
    p.angle = a;
    p.radius = d.maxRadius + d.maxRadiusVariance * random11();
    // Chosen so that the radius reaches minRadius just as the particle dies.
    p.deltaRadius = (d.minRadius - p.radius) / p.timeToLive;
    // Holds radians per second despite its name, because update adds it to an angle in radians.
    p.degreesPerSecond = float((d.rotatePerSecond + d.rotatePerSecondVariance * random11()) * std::numbers::pi / 180.0);
    auto vary = [&](const ColorF& base, const ColorF& var) {
        auto c = [&](float b, float v) { return std::clamp(b + v * random11(), 0.0f, 1.0f); };
        // Braced initialisers run left to right, so the channels draw their random numbers in a
        // fixed order and runs repeat.
        return ColorF{c(base.r, var.r), c(base.g, var.g), c(base.b, var.b), c(base.a, var.a)};
    };
    p.color = vary(d.startColor, d.startColorVariance);
    const ColorF end = vary(d.finishColor, d.finishColorVariance);
    const float life = p.timeToLive;
    p.deltaColor = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};
    p.size = std::clamp(d.startSize + d.startSizeVariance * random11(), 0.0f, kMaxParticleSize);
    // With no finish size the end equals the start, which makes deltaSize zero.
    const float endSize =
        d.finishSize < 0 ? p.size : std::clamp(d.finishSize + d.finishSizeVariance * random11(), 0.0f, kMaxParticleSize);
    p.deltaSize = (endSize - p.size) / life;
    p.rotation = d.rotationStart + d.rotationStartVariance * random11();
    p.deltaRotation = (d.rotationEnd + d.rotationEndVariance * random11() - p.rotation) / life;
    particles_.push_back(p);
}

void ParticleSystem::update(double dtSeconds) {
    const float dt = float(dtSeconds);
    if (active_) {
        // Emitting maxParticles per lifespan keeps a system about full: 120 particles living 2
        // seconds give 60 a second, one every 1/60 s.
        const float rate = std::min(def_.lifespan > 0 ? float(def_.maxParticles) / def_.lifespan : float(def_.maxParticles),
                                    kMaxParticleEmissionPerSecond);
        emitCounter_ += dt;
        const float interval = rate > 0 ? 1.0f / rate : 1e9f;
        // emitCounter_ is unspent time, and each particle costs one interval. The remainder
        // carries over, so the average rate does not depend on frame length.
        while (emitCounter_ >= interval && particles_.size() < size_t(def_.maxParticles)) {
            emitOne();
            emitCounter_ -= interval;
        }
        // While the system is full, unspent time is capped at one interval; otherwise it would
        // pile up and come out as a burst once particles die.
        if (particles_.size() >= size_t(def_.maxParticles)) emitCounter_ = std::min(emitCounter_, interval);
        elapsed_ += dt;
        // Tested after emitting, so even a duration of 0 gets one update's worth of particles.
        if (def_.duration >= 0 && elapsed_ >= def_.duration) active_ = false;
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, and i stays put so that it is stepped too. Removal
            // is cheap but does not keep the order of particles.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (def_.emitterType == 1) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Position is rebuilt from angle and radius, replacing the random source offset from
            // emitOne. The minus signs put the particle opposite its angle: angle 0 and radius 10
            // give (-10, 0).
            p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        } else {
            const float len = std::hypot(p.position.x, p.position.y);
            // A particle exactly at the origin has no outward direction, so it gets zero radial
            // and tangential pull instead of a division by zero.
            const Vec2 radial = len > 0 ? Vec2{p.position.x / len, p.position.y / len} : Vec2{};
            // The outward direction turned a quarter turn counter-clockwise: (1, 0) becomes (0,
            // 1).
            const Vec2 tangential = {-radial.y, radial.x};
            const Vec2 accel = {def_.gravityX + radial.x * p.radialAccel + tangential.x * p.tangentialAccel,
                                def_.gravityY + radial.y * p.radialAccel + tangential.y * p.tangentialAccel};
            // Velocity is updated first, and the position step then uses the new value.
            p.velocity = p.velocity + accel * dt;
            p.position = p.position + p.velocity * dt;
        }
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        // The last step can overshoot a finish size of 0, so the size is held at zero.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

}  // namespace core
