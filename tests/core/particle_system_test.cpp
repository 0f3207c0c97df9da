// Particle systems from property-list files, on the engine clock.

#include "engine/core/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core_fixture.h"
#include "engine/core/log.h"
#include "engine/core/property_list.h"

namespace {

using namespace core_test;

// Builds small property lists as text, makes particle systems from them and checks how many
// particles are alive, where they are and how they are drawn as frames pass. Most tests write the
// list into the scratch asset folder and load it by name through add; the ones about limits parse
// it directly and look at the numbers ParticleDef::from lets through. Many counts follow from the
// profile that burst describes: 60 particles a second, each living 1 s, at 60 frames a second, so
// about one new particle a frame.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// std::to_string writes six decimals and no exponent: 0.3 becomes 0.300000, and anything below
// half a millionth becomes zero.
std::string real(const std::string& key, double v) {
    return "<key>" + key + "</key><real>" + std::to_string(v) + "</real>";
}

// 60 particles a second that live 1 s each, for `duration` seconds.
std::string burst(double duration) {
    // No key states the rate: it follows from 60 particles over a lifespan of 1 s. The unknown key
    // is there to show that it does not stop the file from loading.
    return plist(real("maxParticles", 60) + real("particleLifespan", 1) + real("duration", duration) +
                 real("speed", 100) + real("angle", 90) + real("startParticleSize", 10) +
                 "<key>textureFileName</key><string>spark.png</string>" +
                 real("blendFuncSource", 1) + real("blendFuncDestination", 1) + "<key>unknownKey</key><string>x</string>");
}

class ParticleSystemTest : public EngineTest {
protected:
    ParticleSystemTest() : screen(runScreen()) {}

    // Loads from the scratch asset folder, so a file has to be written before this call; the
    // screen owns the system.
    core::ParticleSystem& add(const std::string& file) {
        return screen.addChild(core::ParticleSystem::fromFile(file), 3);
    }

    RecordingLayer& screen;
};

TEST_F(ParticleSystemTest, EndlessDurationNeverStops) {
    assets.write("endless.plist", burst(-1));
    core::ParticleSystem& ps = add("endless.plist");
    EXPECT_EQ(ps.def().duration, -1);
    for (int second = 0; second < 60; ++second) {
        frames(60);
        ASSERT_TRUE(ps.active()) << "after " << second + 1 << " s";
    }
    // 60 a second for 1 s each would be 60 alive; the lower bound leaves room for the timing of
    // births and deaths.
    EXPECT_GT(ps.particles().size(), 50u);
    EXPECT_LE(ps.particles().size(), 60u);
}

TEST_F(ParticleSystemTest, ShortDurationStopsEmittingOnTimeAndTheParticlesDieOut) {
    assets.write("short.plist", burst(0.3));
    core::ParticleSystem& ps = add("short.plist");
    frames(17);
    EXPECT_TRUE(ps.active());
    frames(1);  // 18 frames: 0.3 s
    EXPECT_FALSE(ps.active());
    const size_t emitted = ps.particles().size();
    // About one particle a frame for 18 frames; none has died yet, as each lives 60 frames.
    EXPECT_NEAR(double(emitted), 18, 1);
    frames(1);
    EXPECT_LE(ps.particles().size(), emitted);
    frames(60);  // a lifespan later, all are gone
    EXPECT_EQ(ps.particles().size(), 0u);
}

TEST_F(ParticleSystemTest, SetDurationOverridesTheFile) {
    assets.write("short2.plist", burst(0.3));
    core::ParticleSystem& ps = add("short2.plist");
    ps.setDuration(-1);
    frames(600);
    EXPECT_TRUE(ps.active());
    ps.setDuration(0.5);
    // Counted from the setDuration call: the system has run for 10 s by now, yet it emits for 0.5
    // s, 30 frames, more.
    frames(29);
    EXPECT_TRUE(ps.active());
    frames(1);
    EXPECT_FALSE(ps.active());
}

TEST_F(ParticleSystemTest, EmitsAtTheFilesRateUpToItsMaximum) {
    assets.write("rate.plist", burst(-1));
    core::ParticleSystem& ps = add("rate.plist");
    frames(30);
    EXPECT_NEAR(double(ps.particles().size()), 30, 1);
    frames(300);
    EXPECT_LE(ps.particles().size(), 60u);
    // Moving up at 100 units a second, from the emitter's origin.
    for (const auto& p : ps.particles()) EXPECT_GE(p.position.y, 0);
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnWithTheFilesBlendModeAndTexture) {
    assets.write("drawn.plist", burst(-1));
    core::ParticleSystem& ps = add("drawn.plist");
    ps.setPosition({300, 200});
    frames(10);
    const auto& quads = engine->drawList().quads;
    ASSERT_EQ(quads.size(), ps.particles().size());
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].blend, (core::BlendMode{1, 1}));
    // The test writes no spark.png, so this also holds when the image file is absent.
    ASSERT_NE(quads[0].texture, nullptr);
    EXPECT_EQ(ps.texture()->name(), "spark.png");
    // Every quad is 10 units wide, around a point above the emitter.
    for (const auto& q : quads) {
        EXPECT_NEAR(q.corners[1].x - q.corners[0].x, 10, 1e-3);
        EXPECT_GE((q.corners[0].y + q.corners[3].y) / 2, 200 - 1e-3);
    }
}

TEST_F(ParticleSystemTest, MissingOrBrokenFileEmitsNothingWithOneWarningPerFile) {
    assets.write("broken.plist", "<plist><dict><key>maxParticles</key>");
    std::filesystem::create_directory(assets / "folder.plist");
    // An absent file, a list cut off halfway, a path that leaves the asset folder and a directory
    // in place of a file.
    for (const char* name : {"nothing-here.plist", "broken.plist", "../escape.plist", "folder.plist"}) {
        SCOPED_TRACE(name);
        const int warnings = core::warningCount();
        core::ParticleSystem& first = add(name);
        core::ParticleSystem& second = add(name);
        EXPECT_EQ(core::warningCount(), warnings + 1);
        frames(30);
        EXPECT_FALSE(first.active());
        EXPECT_TRUE(first.particles().empty());
        EXPECT_TRUE(second.particles().empty());
        EXPECT_EQ(first.fileName(), name);
    }
}

TEST_F(ParticleSystemTest, HostileNumbersAreClampedToSaneRanges) {
    // Raw text, since real would write 1e12 and 1e300 out in full digits without an exponent.
    const auto list = core::PropertyList::parse(plist(
        "<key>maxParticles</key><real>1e12</real>"
        "<key>particleLifespan</key><real>-5</real>"
        "<key>startParticleSize</key><real>1e30</real>"
        "<key>blendFuncSource</key><real>1e300</real>"
        "<key>blendFuncDestination</key><real>-1e300</real>"
        "<key>emitterType</key><real>7</real>"
        "<key>duration</key><real>-7</real>"
        "<key>startColorRed</key><real>9</real>"));
    ASSERT_TRUE(list);
    const core::ParticleDef d = core::ParticleDef::from(*list);
    EXPECT_EQ(d.maxParticles, core::kMaxParticlesPerSystem);
    EXPECT_EQ(d.lifespan, 0);
    // The largest size, then shrunk so that every particle together fills at most the bound.
    EXPECT_NEAR(double(d.maxParticles) * d.startSize * d.startSize, core::kMaxParticleFill, core::kMaxParticleFill * 1e-4);
    // 1e300 and -1e300 are not pulled to a nearest limit; each factor falls back to a value of its
    // own.
    EXPECT_EQ(d.blendSource, 770);
    EXPECT_EQ(d.blendDestination, 771);
    // 7 becomes 1, the value the radial test uses, and -7 becomes -1, which is endless.
    EXPECT_EQ(d.emitterType, 1);
    EXPECT_EQ(d.duration, -1);
    EXPECT_EQ(d.startColor.r, 1);

    // And such a system runs without trouble.
    core::ParticleSystem& ps = screen.addChild(std::make_unique<core::ParticleSystem>("hostile", d));
    frames(120);
    EXPECT_LE(ps.particles().size(), size_t(core::kMaxParticlesPerSystem));
}

TEST_F(ParticleSystemTest, RadialEmitterKeepsParticlesOnTheirCircle) {
    // With both radii at 50 the distance cannot change, so only the angle moves, by 90 degrees a
    // second.
    assets.write("radial.plist", plist(real("maxParticles", 30) + real("particleLifespan", 2) + real("emitterType", 1) +
                                       real("maxRadius", 50) + real("minRadius", 50) + real("rotatePerSecond", 90)));
    core::ParticleSystem& ps = add("radial.plist");
    frames(40);
    ASSERT_FALSE(ps.particles().empty());
    for (const auto& p : ps.particles()) EXPECT_NEAR(std::hypot(p.position.x, p.position.y), 50, 1e-2);
}

}  // namespace

namespace {

// However large a file asks its particles to be, and however many, one system's particles at
// their largest cover at most the fill bound, none is larger than the size bound, and
// emission keeps to its rate bound; a bright burst inside the bounds is left as it is.
TEST_F(ParticleSystemTest, SizesCountsAndEmissionStayWithinTheirBounds) {
    // Holds the numbers for one list; within marks the cases whose start and finish sizes must
    // come through unchanged.
    struct Case {
        const char* name;
        double count, start, startVar, finish, finishVar;
        bool within;
    };
    for (const Case& c : {Case{"4096-unit particles", 4096, 4096, 0, 4096, 0, false},
                          Case{"the most, at the largest size", 5000, 512, 512, -1, 0, false},
                          Case{"a few huge ones", 20, 3000, 100, 10, 0, false},
                          Case{"a bright reward burst", 300, 100, 30, 40, 20, true},
                          Case{"a big slow glow", 30, 300, 80, 400, 50, true}}) {
        SCOPED_TRACE(c.name);
        const auto list = core::PropertyList::parse(plist(
            real("maxParticles", c.count) + real("startParticleSize", c.start) + real("startParticleSizeVariance", c.startVar) +
            real("finishParticleSize", c.finish) + real("finishParticleSizeVariance", c.finishVar)));
        ASSERT_TRUE(list);
        const core::ParticleDef d = core::ParticleDef::from(*list);
        // A particle's biggest size may be at its start or its end, variance included. The big
        // slow glow gives max(380, 450) = 450, so 30 * 450 * 450 = 6,075,000 must fit the fill
        // bound.
        const double largest = std::max(d.startSize + d.startSizeVariance, d.finishSize + d.finishSizeVariance);
        EXPECT_LE(double(d.maxParticles) * largest * largest, core::kMaxParticleFill * (1 + 1e-5));
        if (c.within) {
            EXPECT_EQ(d.startSize, float(c.start));
            EXPECT_EQ(d.finishSize, float(c.finish));
        }
        core::ParticleSystem& ps = screen.addChild(std::make_unique<core::ParticleSystem>(c.name, d));
        frames(30);
        for (const auto& p : ps.particles()) EXPECT_LE(p.size, core::kMaxParticleSize);
        // Taken off the screen so that the next case does not run alongside it.
        ps.removeFromParent();
    }

    // A short life asks for a flood of new particles each frame; the rate bound holds it back.
    const auto list = core::PropertyList::parse(plist(real("maxParticles", 5000) + real("particleLifespan", 0.05)));
    ASSERT_TRUE(list);
    // Unbounded, 5000 particles over 0.05 s would be 100,000 a second, about 1,667 in this one
    // frame.
    core::ParticleSystem& ps = screen.addChild(std::make_unique<core::ParticleSystem>("flood", core::ParticleDef::from(*list)));
    frames(1);
    // One frame's share of the bound, plus two for rounding.
    EXPECT_LE(double(ps.particles().size()), core::kMaxParticleEmissionPerSecond / 60 + 2);
    EXPECT_GT(ps.particles().size(), 0u);
}

}  // namespace
