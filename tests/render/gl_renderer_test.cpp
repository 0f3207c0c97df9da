// The renderer's semantics on small scenes made of engine nodes, drawn on an EGL off-screen
// surface by Mesa and read back.

#include "engine/render/gl_renderer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "render_fixture.h"
#include "tests/core/core_fixture.h"

namespace {

using render_test::near;
using render_test::over;
using render_test::Rgba;

constexpr Rgba kBackground{40, 40, 40};
constexpr Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

core::Image solid(int w, int h, Rgba c) {
    core::Image image{w, h, std::vector<uint8_t>(size_t(w * h * 4))};
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        image.rgba[i] = uint8_t(c.r), image.rgba[i + 1] = uint8_t(c.g), image.rgba[i + 2] = uint8_t(c.b),
        image.rgba[i + 3] = uint8_t(c.a);
    return image;
}

// A 512 × 384 background of small checks, so that a pixel not drawn again shows.
core::Image checkedBackground() {
    core::Image checks = solid(512, 384, kBackground);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x)
            if ((x / 3 + y / 5) % 2) checks.rgba[size_t((y * 512 + x) * 4 + 1)] = 200;
    return checks;
}

// Top-left red, top-right green, bottom-left blue, bottom-right yellow (rows top to bottom).
core::Image quadrants(int side) {
    core::Image image = solid(side, side, kRed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const Rgba c = y < side / 2 ? (x < side / 2 ? kRed : kGreen) : (x < side / 2 ? kBlue : kYellow);
            uint8_t* p = &image.rgba[size_t((y * side + x) * 4)];
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    return image;
}

// A design area of 1024 × 768 stretched over a surface, one screen layer running, a dark
// background covering everything at z 0.
class RendererTest : public ::testing::Test {
protected:
    explicit RendererTest(int width = 512, int height = 384) : surface(width, height) {
        if (!surface.ok()) return;
        core::writePng(assets / "quadrants.png", quadrants(64));
        core::writePng(assets / "red.png", solid(16, 16, kRed));
        core::writePng(assets / "half_red.png", solid(16, 16, {255, 0, 0, 128}));
        for (int i = 0; i < 16; ++i) core::writePng(assets / ("t" + std::to_string(i) + ".png"), solid(8, 8, {i * 16, 0, 0}));
        core::EngineServices services;
        services.renderer = surface.renderer.get();
        engine = std::make_unique<core::Engine>(core::EngineConfig{assets.path(), std::nullopt}, std::move(services));
        engine->setFrameSize({float(width), float(height)});
        engine->setDesignResolution({1024, 768}, core::ResolutionPolicy::ExactFit);
        auto screen = std::make_unique<core::Layer>();
        layer = screen.get();
        engine->runFirstScene(core::Scene::holding(std::move(screen)));
        auto& bg = add(core::Sprite::withRect({0, 0, 1024, 768}), {512, 384}, 0);
        bg.setColor({uint8_t(kBackground.r), uint8_t(kBackground.g), uint8_t(kBackground.b), 255});
    }
    void SetUp() override { ASSERT_TRUE(surface.ok()); }
    ~RendererTest() override { engine.reset(); }

    template <class T>
    T& add(std::unique_ptr<T> node, core::Vec2 at, int z = 1) {
        node->setPosition(at);
        return layer->addChild(std::move(node), z);
    }
    core::Sprite& image(const std::string& name, core::Vec2 at, int z = 1) {
        return add(core::Sprite::fromImage(name), at, z);
    }
    core::Sprite& rect(float w, float h, Rgba c, core::Vec2 at, int z = 1) {
        auto& s = add(core::Sprite::withRect({0, 0, w, h}), at, z);
        s.setColor({uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
        return s;
    }

    core::Image draw() {
        engine->frame(core_test::kFrame);
        return surface.read();
    }
    // A frame drawn whole, not just where it changed: for counting what a whole frame costs.
    core::Image drawWhole() {
        surface.renderer->forgetFrame();
        return draw();
    }
    // The pixel under a design point.
    static Rgba at(const core::Image& image, float x, float y) {
        const int px = std::clamp(int(x * float(image.width) / 1024), 0, image.width - 1);
        const int py = std::clamp(int((768 - y) * float(image.height) / 768), 0, image.height - 1);
        return render_test::pixel(image, px, py);
    }

    render_test::Surface surface;
    core_test::ScratchDir assets;
    std::unique_ptr<core::Engine> engine;
    core::Layer* layer = nullptr;
};

struct Probe {
    float x, y;
    Rgba expected;
};

struct PlacementCase {
    const char* name;
    core::Vec2 position;
    float scaleX, scaleY, rotation;
    std::vector<Probe> probes;
};

TEST_F(RendererTest, SpritesLandWhereTheirPositionScaleAndRotationPutThem) {
    const std::vector<PlacementCase> cases = {
        {"plain, y up and v = 0 at the top",
         {300, 400}, 2, 2, 0,
         {{268, 432, kRed}, {332, 432, kGreen}, {268, 368, kBlue}, {332, 368, kYellow}, {226, 400, kBackground},
          {300, 474, kBackground}}},
        {"quarter turn clockwise: the top-left quadrant moves to the top right",
         {300, 400}, 2, 2, 90,
         {{332, 432, kRed}, {332, 368, kGreen}, {268, 368, kYellow}, {268, 432, kBlue}}},
        {"scaled on each axis on its own",
         {500, 300}, 4, 1, 0,
         {{404, 316, kRed}, {596, 316, kGreen}, {404, 284, kBlue}, {596, 284, kYellow}, {500, 348, kBackground},
          {366, 300, kBackground}}},
        {"an eighth turn: a diamond with the top-left corner on top",
         {600, 400}, 2, 2, 45,
         {{600, 480, kRed}, {600, 320, kYellow}, {520, 400, kBlue}, {680, 400, kGreen}, {660, 460, kBackground},
          {540, 340, kBackground}}},
    };
    auto& sprite = image("quadrants.png", {0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sprite.setPosition(c.position);
        sprite.setScale(c.scaleX, c.scaleY);
        sprite.setRotation(c.rotation);
        const core::Image shot = draw();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(shot, p.x, p.y), p.expected, 2))
                << "at (" << p.x << ", " << p.y << "): " << at(shot, p.x, p.y) << ", expected " << p.expected;
    }
}

TEST_F(RendererTest, OpacityAndTexelAlphaBlendStraightOverWhatIsBelow) {
    struct Case {
        const char* name;
        const char* imageName;  // nullptr: a sprite without an image
        uint8_t opacity;
        Rgba expected;
    };
    const Case cases[] = {
        {"opaque image", "red.png", 255, kRed},
        {"image at opacity 0 draws nothing", "red.png", 0, kBackground},
        {"image at half opacity", "red.png", 128, over({255, 0, 0, 128}, kBackground)},
        {"half-transparent texels", "half_red.png", 255, over({255, 0, 0, 128}, kBackground)},
        {"both halves multiply", "half_red.png", 128, over({255, 0, 0, 64}, kBackground)},
        {"image-less sprite, opaque", nullptr, 255, kRed},
        {"image-less sprite at opacity 0 (a drop zone) draws nothing", nullptr, 0, kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Sprite& s = c.imageName ? image(c.imageName, {512, 384}) : rect(16, 16, kRed, {512, 384});
        s.setScale(10, 10);
        s.setOpacity(c.opacity);
        const core::Image shot = draw();
        EXPECT_TRUE(near(at(shot, 512, 384), c.expected, 2)) << at(shot, 512, 384) << ", expected " << c.expected;
        s.removeFromParent();
        core::destroyRetiredNodes();
    }
}

// The surface stays opaque however translucent what is drawn over the opaque background:
// colour blends as asked, alpha always composes as "over".
TEST_F(RendererTest, TranslucentSpritesOverTheOpaqueBackgroundLeaveTheSurfaceOpaque) {
    image("half_red.png", {300, 400}).setScale(8, 8);
    rect(300, 200, kGreen, {600, 300}).setOpacity(100);
    auto& faint = image("quadrants.png", {700, 500});
    faint.setScale(3, 3);
    faint.setOpacity(40);
    core::ParticleDef def;
    def.maxParticles = 50;
    def.lifespan = 10;
    def.blendSource = 1, def.blendDestination = 1;  // ONE, ONE
    def.startColor = {1, 1, 1, 0.3f};
    def.finishColor = def.startColor;
    def.startSize = def.finishSize = 40;
    def.sourceVarianceX = def.sourceVarianceY = 200;
    add(std::make_unique<core::ParticleSystem>("burst", def), {512, 384}).update(0.5);
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "a whole frame" : "a partial frame");
        if (!whole) faint.setPosition({720, 480});
        const core::Image shot = whole ? drawWhole() : draw();
        EXPECT_EQ(surface.renderer->lastFrame().partial, !whole);
        int translucent = 0;
        for (size_t i = 3; i < shot.rgba.size(); i += 4) translucent += shot.rgba[i] != 255;
        EXPECT_EQ(translucent, 0) << "pixels with alpha below 255";
    }
}

// An image with no transparent texel at full opacity needs no blending; an opaque quad over
// the whole surface needs no clear and hides whatever was drawn before it.
TEST_F(RendererTest, OpaqueImagesDrawWithoutBlendingAndTheBackgroundNeedsNoClear) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        size_t unblended;
        bool cleared;
        size_t hidden;
    };
    core::Sprite* cover = nullptr;
    const Case cases[] = {
        {"the opaque background alone", [] {}, 1, false, 0},
        {"an opaque image over it", [&] { image("red.png", {200, 200}).setScale(4, 4); }, 2, false, 0},
        {"a translucent image", [&] { image("half_red.png", {200, 200}).setScale(4, 4); }, 1, false, 0},
        {"an opaque image made translucent", [&] { image("red.png", {200, 200}).setOpacity(254); }, 1, false, 0},
        {"a translucent background", [&] { layer->children().front()->setOpacity(200); }, 0, true, 0},
        {"a second opaque quad over the whole surface",
         [&] {
             cover = &rect(1024, 768, kBlue, {512, 384}, 1);
             image("red.png", {200, 200}, 0);
         },
         1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        const core::Image shot = drawWhole();
        const render::FrameStats& stats = surface.renderer->lastFrame();
        EXPECT_EQ(stats.unblended, c.unblended);
        EXPECT_EQ(stats.cleared, c.cleared);
        EXPECT_EQ(stats.hidden, c.hidden);
        if (cover) {
            EXPECT_TRUE(near(at(shot, 200, 200), kBlue, 0)) << "what is under the cover stays hidden";
        }
        // Back to the background alone.
        layer->children().front()->setOpacity(255);
        while (layer->children().size() > 1) {
            layer->children().back()->removeFromParent();
            core::destroyRetiredNodes();
        }
        ASSERT_EQ(layer->children().size(), 1u);
        cover = nullptr;
    }
}

TEST_F(RendererTest, ZOrderThenOrderOfAddingDecideWhatIsOnTop) {
    struct Case {
        const char* name;
        int zFirst, zSecond;
        int zFirstLater;  // set on the first after both were added; 0 leaves it
        Rgba overlap, firstOnly;
    };
    // The first is a red image and the second a plain green rectangle: different textures, so
    // the order inside one batch matters too.
    const Case cases[] = {
        {"higher z on top", 2, 1, 0, kRed, kRed},
        {"higher z on top, added first or not", 1, 2, 0, kGreen, kRed},
        {"equal z: the later one on top", 1, 1, 0, kGreen, kRed},
        {"raised after adding", 1, 1, 3, kRed, kRed},
        {"lowered below the background", 1, 1, -1, kGreen, kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& first = image("red.png", {512, 384}, c.zFirst);
        first.setScale(10, 10);
        auto& second = rect(160, 160, kGreen, {540, 384}, c.zSecond);
        if (c.zFirstLater) first.setZ(c.zFirstLater);
        const core::Image shot = draw();
        EXPECT_TRUE(near(at(shot, 530, 384), c.overlap, 2)) << at(shot, 530, 384);
        EXPECT_TRUE(near(at(shot, 445, 384), c.firstOnly, 2)) << at(shot, 445, 384);
        first.removeFromParent();
        second.removeFromParent();
        core::destroyRetiredNodes();
    }
}

// Small images share draw calls until the textures run out or the blend changes; a run of one
// texture covering many pixels (the full-screen background here) draws alone.
TEST_F(RendererTest, SmallImagesShareDrawCallsUntilTexturesRunOutOrTheBlendChanges) {
    struct Case {
        const char* name;
        std::vector<std::string> images;  // "" a plain rectangle, "+" an additive burst, "*" a large image
        size_t drawCalls;                 // the background's own call included
    };
    std::vector<std::string> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back("t" + std::to_string(i) + ".png");
    std::vector<std::string> cycling;
    for (int i = 0; i < 60; ++i) cycling.push_back("t" + std::to_string(i % 3) + ".png");
    const Case cases[] = {
        {"one image many times over the background", std::vector<std::string>(50, "red.png"), 2},
        {"three images in turn", cycling, 2},
        {"sixteen images, one each", sixteen, 1 + 16 / render::kMaxBatchTextures},
        {"images and plain rectangles", {"red.png", "", "t1.png", "", "red.png"}, 2},
        {"an additive burst in between", {"red.png", "+", "red.png"}, 4},
        {"a large image in between", {"red.png", "t1.png", "*", "t2.png", "red.png"}, 4},
        {"a large image drawn twice in a row", {"t1.png", "*", "*", "t1.png"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::Node*> added;
        for (const auto& name : c.images) {
            if (name == "+") {
                core::ParticleDef def;
                def.maxParticles = 100;
                def.lifespan = 10;
                def.blendSource = 1, def.blendDestination = 1;  // ONE, ONE
                auto& burst = add(std::make_unique<core::ParticleSystem>("burst", def), {512, 384});
                burst.update(0.35);  // a few particles out before the frame
                added.push_back(&burst);
            } else if (name == "*") {
                auto& large = image("quadrants.png", {300, 300});
                large.setScale(3, 3);  // 192 design units square: 96 × 96 surface pixels
                added.push_back(&large);
            } else {
                added.push_back(name.empty() ? &rect(10, 10, kBlue, {100, 100}) : &image(name, {100, 100}));
            }
        }
        drawWhole();
        EXPECT_EQ(surface.renderer->lastFrame().drawCalls, c.drawCalls);
        EXPECT_EQ(surface.renderer->lastFrame().quads, engine->drawList().quads.size());
        for (core::Node* n : added) n->removeFromParent();
        core::destroyRetiredNodes();
    }
}

// Small images share one call, each through its own texture unit: every one still shows its
// own image, whatever the number of textures its batch holds.
TEST_F(RendererTest, EveryImageOfASharedBatchShowsItsOwnTexture) {
    for (int count : {2, 3, render::kMaxBatchTextures, render::kMaxBatchTextures + 3}) {
        SCOPED_TRACE(std::to_string(count) + " images");
        std::vector<core::Node*> added;
        for (int i = 0; i < count; ++i) {
            auto& s = image("t" + std::to_string(i) + ".png", {100.0f + 40.0f * float(i), 300});
            s.setScale(2, 2);  // 16 design units: 8 surface pixels, still a small run
            added.push_back(&s);
        }
        const core::Image shot = drawWhole();
        EXPECT_EQ(surface.renderer->lastFrame().drawCalls, size_t(1 + (count + render::kMaxBatchTextures - 1) / render::kMaxBatchTextures));
        for (int i = 0; i < count; ++i) {
            const Rgba expected{i * 16, 0, 0};
            EXPECT_TRUE(near(at(shot, 100.0f + 40.0f * float(i), 300), expected, 2)) << "image " << i << ": " << at(shot, 100.0f + 40.0f * float(i), 300);
        }
        for (core::Node* n : added) n->removeFromParent();
        core::destroyRetiredNodes();
    }
}

// A batch leaves out the colour multiply only when all its quads are white: one tinted image
// among white ones shows its tint, and the white ones their texels.
TEST_F(RendererTest, ATintedImageInASharedBatchKeepsItsColourBesideWhiteOnes) {
    struct Case {
        const char* name;
        int tinted;  // which of the three images has its red halved; -1 none
    };
    for (const Case& c : {Case{"all white", -1}, Case{"the first tinted", 0}, Case{"the last tinted", 2}}) {
        SCOPED_TRACE(c.name);
        std::vector<core::Node*> added;
        for (int i = 0; i < 3; ++i) {
            auto& s = image("t" + std::to_string(i + 8) + ".png", {100.0f + 40.0f * float(i), 300});
            s.setScale(2, 2);  // small runs: one batch of three textures
            if (i == c.tinted) s.setColor({128, 255, 255, 255});
            added.push_back(&s);
        }
        const core::Image shot = drawWhole();
        EXPECT_EQ(surface.renderer->lastFrame().drawCalls, 2u) << "the background, then one shared batch";
        for (int i = 0; i < 3; ++i) {
            const Rgba texel{(i + 8) * 16, 0, 0};
            const Rgba expected = i == c.tinted ? Rgba{texel.r * 128 / 255, 0, 0} : texel;
            EXPECT_TRUE(near(at(shot, 100.0f + 40.0f * float(i), 300), expected, 2))
                << "image " << i << ": " << at(shot, 100.0f + 40.0f * float(i), 300) << ", expected " << expected;
        }
        for (core::Node* n : added) n->removeFromParent();
        core::destroyRetiredNodes();
    }
}

TEST_F(RendererTest, ParticlesBlendAsTheirFileSays) {
    struct Case {
        const char* name;
        int source, destination;
        Rgba expected;  // a red particle over blue
    };
    const Case cases[] = {
        {"over (SRC_ALPHA, ONE_MINUS_SRC_ALPHA)", 0x0302, 0x0303, kRed},
        {"additive (ONE, ONE)", 1, 1, {255, 0, 255}},
        {"additive with alpha (SRC_ALPHA, ONE)", 0x0302, 1, {255, 0, 255}},
    };
    rect(1024, 768, kBlue, {512, 384});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ParticleDef def;
        def.maxParticles = 100;
        def.lifespan = 10;
        def.startSize = def.finishSize = 100;
        def.startColor = def.finishColor = {1, 0, 0, 1};
        def.blendSource = c.source, def.blendDestination = c.destination;
        auto& burst = add(std::make_unique<core::ParticleSystem>("burst", def), {512, 384}, 2);
        burst.update(0.15);
        const core::Image shot = draw();
        EXPECT_TRUE(near(at(shot, 512, 384), c.expected, 2)) << at(shot, 512, 384);
        burst.removeFromParent();
        core::destroyRetiredNodes();
    }
}

// An image with clear margins changes pixels only where its content can land, so a moving one
// redraws around that; a blend that shows clear texels (adding their colour) redraws the whole
// quad. Either way the frame equals a whole redraw.
TEST_F(RendererTest, AMovedImageRedrawsWhereItsContentCanLandUnlessItsBlendShowsClearTexels) {
    // 64 × 64 texels, clear but for a 16 × 16 red square in the middle; the clear margin is green.
    core::Image margin = solid(64, 64, {0, 255, 0, 0});
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x) margin.rgba[size_t((y * 64 + x) * 4)] = 255, margin.rgba[size_t((y * 64 + x) * 4 + 1)] = 0,
                                     margin.rgba[size_t((y * 64 + x) * 4 + 3)] = 255;
    core::writePng(assets / "margin.png", margin);
    rect(1024, 768, kBlue, {512, 384});
    struct Case {
        const char* name;
        float rotation;
        int source, destination;  // the particle's blend
        bool shrinks;
    };
    const Case cases[] = {
        {"over, upright", 0, 0x0302, 0x0303, true},
        {"over, turned", 30, 0x0302, 0x0303, true},
        {"additive with alpha (SRC_ALPHA, ONE)", 0, 0x0302, 1, true},
        {"additive (ONE, ONE): the clear green adds", 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ParticleDef def;
        def.maxParticles = 2;
        def.lifespan = 10;  // one each 5 s
        def.startSize = def.finishSize = 256;  // 128 × 128 surface pixels
        def.startColor = def.finishColor = {1, 1, 1, 1};
        def.rotationStart = def.rotationEnd = c.rotation;
        def.angle = 0, def.speed = 60;  // a design unit a frame, to the right
        def.blendSource = c.source, def.blendDestination = c.destination;
        def.textureFileName = "margin.png";
        auto& one = add(std::make_unique<core::ParticleSystem>("one", def), {500, 400}, 2);
        one.update(5.5f);
        drawWhole();
        one.update(1.0f / 60);
        const core::Image moved = draw();  // the engine's frame moves it once more
        const render::FrameStats& stats = surface.renderer->lastFrame();
        ASSERT_TRUE(stats.partial);
        // The whole quad turned by 30° reaches about 175 × 175 pixels, twice over; its content
        // about 45 × 45.
        if (c.shrinks) EXPECT_LT(stats.pixels, 2 * 60 * 60) << "redrawn around the content";
        else EXPECT_GT(stats.pixels, 128 * 128) << "redrawn around the whole quad";
        surface.renderer->forgetFrame();
        surface.renderer->drawFrame(engine->drawList());
        EXPECT_EQ(moved.rgba, surface.read().rgba) << "the partial frame shows what a whole one does";
        one.removeFromParent();
        core::destroyRetiredNodes();
    }
}

// Where a changed area overlaps no other it is drawn without a scissor: images a texel a
// pixel are cut at its edges, what a later solid image hides is left out, and the solid rows
// of an image with clear corners go without blending. The pixels stay a whole redraw's.
TEST_F(RendererTest, AnAreaDrawnWithoutAScissorShowsWhatAWholeRedrawShows) {
    // 64 × 64 green texels, the right half of the top and bottom 8 rows clear.
    core::Image panel = solid(64, 64, kGreen);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            if (y < 8 || y >= 56) panel.rgba[size_t((y * 64 + x) * 4 + 3)] = 0;
    core::writePng(assets / "panel.png", panel);
    core::writePng(assets / "dark.png", solid(512, 384, kBackground));
    // At 2 × on a half-size surface a texel is a pixel: the panel 64 × 64 pixels from (118, 118).
    image("dark.png", {512, 384}, 0).setScale(2, 2);
    image("panel.png", {300, 300}, 1).setScale(2, 2);
    auto& mover = image("quadrants.png", {200, 300}, 2);
    mover.setRotation(20);
    drawWhole();
    const core::Vec2 stops[] = {{300, 300}, {350, 360}, {340, 236}, {250, 372}, {420, 300}, {300, 150}};
    int unscissored = 0;
    for (const core::Vec2& at : stops) {
        SCOPED_TRACE(testing::Message() << "the turned image at " << at.x << ", " << at.y);
        mover.setPosition(at);
        const core::Image partial = draw();
        ASSERT_TRUE(surface.renderer->lastFrame().partial);
        unscissored += int(surface.renderer->lastFrame().unscissored);
        surface.renderer->forgetFrame();
        surface.renderer->drawFrame(engine->drawList());
        EXPECT_EQ(partial.rgba, surface.read().rgba);
    }
    EXPECT_GT(unscissored, 0) << "areas drawn without a scissor";
}

TEST_F(RendererTest, NothingIsDrawnUnderWhereATurnedOrScaledImageShowsOnlyOpaqueTexels) {
    // A checked background, so that a pixel not drawn again shows; over it an image with a clear
    // margin round an opaque, many-coloured middle, filtered linearly.
    const core::Image checks = checkedBackground();
    core::Image piece = solid(120, 120, {0, 0, 0, 0});
    for (int y = 15; y < 105; ++y)
        for (int x = 15; x < 105; ++x) {
            uint8_t* p = &piece.rgba[size_t((y * 120 + x) * 4)];
            p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = uint8_t((x + y) * 3), p[3] = 255;
        }
    core::writePng(assets / "checks.png", checks);
    core::writePng(assets / "piece.png", piece);
    core::Sprite& background = image("checks.png", {512, 384}, 0);
    struct Case {
        const char* name;
        float scale, rotation;
        uint8_t opacity;
        bool leavesOut;  // with the background a texel a pixel (cut at areas)
    };
    const Case cases[] = {
        {"turned", 2.1f, 17, 255, true},
        {"turned the other way, magnified", 3.3f, -9, 255, true},
        {"minified and turned", 1.3f, 31, 255, true},
        {"upright but scaled", 3, 0, 255, true},
        {"faded: what lies below shows through", 3.3f, -9, 250, false},
    };
    // Stretched, the background cannot be cut at an area's edges: the areas take scissors, and
    // only parts of 128 × 128 pixels and more are left out. From the second partial frame on a
    // copy of the backdrop stands in for it, and that copy is cut there like any other.
    for (const bool stretched : {false, true}) {
        background.setScale(stretched ? 2.25f : 2, stretched ? 2.25f : 2);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (stretched ? ", the background stretched" : ""));
            auto& mover = image("piece.png", {200, 300}, 2);
            mover.setScale(c.scale, c.scale);
            mover.setRotation(c.rotation);
            mover.setOpacity(c.opacity);
            drawWhole();
            size_t underSolid = 0, unscissored = 0, overBackdrop = 0, underSolidOverBackdrop = 0;
            // Small steps every way, so that each edge comes to lie where the middle was.
            for (const core::Vec2& at : {core::Vec2{206, 296}, {201, 301}, {205, 306}, {211, 302}, {208, 297}, {400, 420}}) {
                SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y);
                mover.setPosition(at);
                mover.setRotation(mover.rotation() + 0.7f);
                const core::Image partial = draw();
                const render::FrameStats& stats = surface.renderer->lastFrame();
                ASSERT_TRUE(stats.partial);
                if (stats.backdrop) {
                    ++overBackdrop;
                    underSolidOverBackdrop += stats.underSolid;
                } else {
                    underSolid += stats.underSolid;
                    unscissored += stats.unscissored;
                }
                surface.renderer->forgetFrame();
                surface.renderer->drawFrame(engine->drawList());
                EXPECT_EQ(partial.rgba, surface.read().rgba);
            }
            if (!stretched) {
                EXPECT_GT(unscissored, 0u);
                EXPECT_EQ(underSolid > 0, c.leavesOut) << "the background left out under the image's opaque middle";
                EXPECT_EQ(overBackdrop, 0u) << "a background a texel a pixel is cut as it is";
            } else {
                EXPECT_GE(overBackdrop, 5u) << "the stretched background, once seen in two frames";
                EXPECT_EQ(underSolidOverBackdrop > 0, c.opacity == 255) << "the backdrop left out under the opaque middle";
            }
            mover.removeFromParent();
            core::destroyRetiredNodes();
        }
    }
}

TEST_F(RendererTest, ATurnedImageWithClearPartsDrawnOnlyWhereItsContentReachesShowsWhatWholeFramesShow) {
    // A checked background and over it a triangle of many colours with a soft edge, clear
    // beside it (as the game's triangle and disc pieces are), filtered linearly.
    const core::Image checks = checkedBackground();
    core::Image triangle = solid(120, 104, {0, 0, 0, 0});
    for (int y = 0; y < 104; ++y)
        for (int x = 0; x < 120; ++x) {
            // Inside by this many texels: the apex at the top, the base along the bottom row.
            const float inside = float(y) * 60 / 104 - std::abs(float(x) + 0.5f - 60);
            if (inside <= -1) continue;
            uint8_t* p = &triangle.rgba[size_t((y * 120 + x) * 4)];
            p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 5), p[2] = uint8_t((x + y) * 3);
            p[3] = inside >= 1 ? 255 : uint8_t(std::lround((inside + 1) * 127));
        }
    core::writePng(assets / "checks.png", checks);
    core::writePng(assets / "triangle.png", triangle);
    core::Sprite& background = image("checks.png", {512, 384}, 0);
    struct Case {
        const char* name;
        float scale, rotation;
        uint8_t opacity;
    };
    const Case cases[] = {
        {"turned a little", 3.5f, 3, 255},
        {"turned the other way", 3, -17, 255},
        {"upright but scaled, faded", 3.5f, 0, 200},
        {"upside down", 3.5f, 180, 255},
    };
    size_t bands = 0;
    for (const bool stretched : {false, true}) {
        background.setScale(stretched ? 2.25f : 2, stretched ? 2.25f : 2);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (stretched ? ", the background stretched" : ""));
            auto& mover = image("triangle.png", {400, 350}, 2);
            mover.setScale(c.scale, c.scale * 0.8f);
            mover.setRotation(c.rotation);
            mover.setOpacity(c.opacity);
            drawWhole();
            size_t cut = 0;
            // Small steps every way, so that the clear parts come to lie where the content was.
            for (const core::Vec2& at : {core::Vec2{406, 346}, {401, 351}, {405, 356}, {411, 352}, {408, 347}, {402, 349}}) {
                SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y);
                mover.setPosition(at);
                mover.setRotation(mover.rotation() + 0.7f);
                const core::Image partial = draw();
                ASSERT_TRUE(surface.renderer->lastFrame().partial);
                cut += surface.renderer->lastFrame().bands;
                surface.renderer->forgetFrame();
                surface.renderer->drawFrame(engine->drawList());
                EXPECT_EQ(partial.rgba, surface.read().rgba);
            }
            EXPECT_GT(cut, 0u) << "drawn in bands";
            bands += cut;
            mover.removeFromParent();
            core::destroyRetiredNodes();
        }
    }
    std::cout << bands << " bands drawn\n";
}

TEST_F(RendererTest, ALostContextComesBackPixelForPixel) {
    auto& a = image("quadrants.png", {300, 400});
    a.setScale(3, 2);
    a.setRotation(20);
    image("half_red.png", {320, 420}).setScale(6, 6);
    rect(100, 50, kYellow, {700, 200}).setOpacity(200);
    const core::Image before = draw();

    for (bool hooks : {true, false}) {
        SCOPED_TRACE(hooks ? "the host calls the surface hooks" : "the context changes unannounced");
        // Every GL name the renderer held dies with the old context.
        ASSERT_TRUE(surface.context->recreateContext());
        render::GlRenderer& r = *surface.renderer;
        const size_t builds = r.programBuilds();
        if (hooks) {
            r.contextRecreated();
            engine->textures().reloadAll();
        }
        engine->frame(0);
        EXPECT_EQ(r.programBuilds(), builds + 1);
        EXPECT_EQ(r.lastFrame().textureUploads, 2u);
        const core::Image after = surface.read();
        EXPECT_TRUE(after.rgba == before.rgba) << "the frame after the new context differs";
    }
}

// A host may have the programs and the colour target made ahead (the browser compiles them
// while the game loads); whatever happens before the first frame, that frame is the same.
TEST_F(RendererTest, AFramePreparedAheadComesOutTheSame) {
    auto& a = image("quadrants.png", {300, 400});
    a.setScale(3, 2);
    a.setRotation(20);
    image("half_red.png", {320, 420}).setScale(6, 6);
    const core::Image before = draw();
    render::GlRenderer& r = *surface.renderer;

    struct Case {
        const char* name;
        std::function<void()> beforeFrame;
    };
    const std::vector<Case> cases = {
        {"prepared once", [&] { r.prepare(); }},
        {"prepared twice", [&] { r.prepare(), r.prepare(); }},
        {"prepared at another size, resized back",
         [&] { r.setViewportSize(256, 192), r.prepare(), r.setViewportSize(512, 384); }},
        {"prepared with no context current",
         [&] {
             surface.context->release();
             r.prepare();
             ASSERT_TRUE(surface.context->makeCurrent());
         }},
    };
    for (bool keeps : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keeps ? "" : ", through the colour target"));
            ASSERT_TRUE(surface.context->recreateContext());
            r.setSurfaceKeepsPixels(keeps);
            const size_t builds = r.programBuilds();
            const int warnings = core::warningCount();
            c.beforeFrame();
            engine->frame(0);
            EXPECT_EQ(r.programBuilds(), builds + 1);
            EXPECT_EQ(core::warningCount(), warnings);
            EXPECT_TRUE(surface.read().rgba == before.rgba) << "the first frame differs";
            a.setRotation(25);
            const core::Image turned = draw();
            a.setRotation(20);
            EXPECT_TRUE(draw().rgba == before.rgba) << "a later frame differs";
            EXPECT_FALSE(turned.rgba == before.rgba);
        }
}

// A surface that does not keep its pixels, on a driver that refuses the colour target (here:
// one wider than any texture may be): every frame must be drawn whole, or the parts left
// undrawn would show whatever the surface held.
TEST_F(RendererTest, WithTheColourTargetRefusedEveryFrameIsWhole) {
    render::GlRenderer& r = *surface.renderer;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_GT(maxSide, 0);
    r.setSurfaceKeepsPixels(false);
    r.setViewportSize(int(maxSide) + 1, 384);
    auto& moving = image("red.png", {300, 400});
    image("quadrants.png", {700, 300}).setScale(2, 2);
    const int warnings = core::warningCount();
    const size_t partialBefore = r.framesPartial(), drawnBefore = r.framesDrawn();
    for (int i = 0; i < 6; ++i) {
        moving.setPosition({300 + 10.0f * float(i), 400});
        draw();
    }
    EXPECT_EQ(r.framesDrawn(), drawnBefore + 6) << "each frame changed something";
    EXPECT_EQ(r.framesPartial(), partialBefore) << "a frame was drawn only in part";
    EXPECT_EQ(core::warningCount(), warnings + 1) << "the refusal is said once";
}

// A picture no quad of the frame shows (above the screen, or of no size) is not uploaded until
// a frame shows it: a start's first frame uploads only what it shows. Its quad still changes
// no pixel and joins the run before it, so it costs no draw call either.
TEST_F(RendererTest, APictureNoQuadShowsUploadsOnTheFrameThatFirstShowsIt) {
    image("t1.png", {100, 100});
    auto& above = image("quadrants.png", {600, 800});  // 64 units tall: wholly above 768
    auto& none = image("red.png", {400, 400});
    none.setScale(0, 0);
    image("t1.png", {200, 100});  // the same picture as before the two
    above.setOpacity(0), none.setOpacity(0);  // not in the draw list at all
    const core::Image without = drawWhole();
    above.setOpacity(255), none.setOpacity(255);
    const core::Image hidden = drawWhole();
    EXPECT_TRUE(hidden.rgba == without.rgba) << "the two change no pixel";
    EXPECT_EQ(surface.renderer->lastFrame().drawCalls, 2u) << "the background, then both t1 in one call";
    EXPECT_TRUE(above.texture()->holdsPixels()) << "not uploaded (an upload gives the pixels to the driver)";
    EXPECT_TRUE(none.texture()->holdsPixels());

    above.setPosition({600, 600});
    none.setScale(1, 1);
    const core::Image shown = draw();
    EXPECT_EQ(surface.renderer->lastFrame().textureUploads, 2u);
    EXPECT_FALSE(above.texture()->holdsPixels());
    EXPECT_FALSE(none.texture()->holdsPixels());
    EXPECT_TRUE(near(at(shown, 580, 620), kRed, 2)) << "the quadrants' top left";
    EXPECT_TRUE(near(at(shown, 620, 580), kYellow, 2)) << "the quadrants' bottom right";
    EXPECT_TRUE(near(at(shown, 400, 400), kRed, 2));
}

// An opaque picture decoded as RGB (the run form's) draws as its RGBA twin, without blending.
TEST_F(RendererTest, AnRgbPictureDrawsAsItsRgbaTwin) {
    const core::Image twin = quadrants(64);
    core::Image rgb{64, 64, {}, 3};
    for (size_t i = 0; i < twin.rgba.size(); i += 4) rgb.rgba.insert(rgb.rgba.end(), twin.rgba.begin() + long(i), twin.rgba.begin() + long(i) + 3);
    auto& a = image("quadrants.png", {300, 400});
    a.setScale(3, 2);
    a.setRotation(20);
    const core::Image want = drawWhole();
    a.setTexture(std::make_shared<core::Texture>("rgb", rgb, false), "rgb");
    const core::Image got = drawWhole();
    EXPECT_TRUE(a.texture()->opaque());
    EXPECT_TRUE(got.rgba == want.rgba) << "the RGB picture draws otherwise";
    EXPECT_EQ(surface.renderer->lastFrame().unblended, 2u) << "the background and the picture";
}

// Once uploaded, an image read from a file lives in the driver only; a lost context reads the
// file again. Pixels made in memory (the placeholder) cannot be read again and stay.
TEST_F(RendererTest, UploadedImagesLeaveTheirPixelsToTheDriverUntilALostContext) {
    auto& sprite = image("quadrants.png", {300, 400});
    sprite.setScale(3, 3);
    auto& missing = image("missing.png", {700, 400});
    const core::Texture& texture = *sprite.texture();
    EXPECT_TRUE(texture.holdsPixels()) << "decoded, not drawn yet";
    const size_t cached = engine->textures().pixelBytes();
    const core::Image before = draw();
    EXPECT_FALSE(texture.holdsPixels());
    EXPECT_TRUE(missing.texture()->holdsPixels());
    EXPECT_EQ(engine->textures().pixelBytes(), cached) << "the budget counts dropped pixels too";

    struct Case {
        const char* name;
        bool spoilFile;
    };
    for (const Case& c : {Case{"the file as it was", false}, Case{"the file gone bad meanwhile", true}}) {
        SCOPED_TRACE(c.name);
        if (c.spoilFile) assets.write("quadrants.png", "no longer a picture");
        const int warnings = core::warningCount();
        ASSERT_TRUE(surface.context->recreateContext());
        surface.renderer->contextRecreated();
        engine->textures().reloadAll();
        const core::Image after = draw();
        // Read again, uploaded and dropped again; the placeholder's pixels stay.
        EXPECT_EQ(texture.holdsPixels(), c.spoilFile);
        EXPECT_EQ(texture.width(), 64) << "the sprite keeps its size";
        if (!c.spoilFile) {
            EXPECT_TRUE(after.rgba == before.rgba) << "the frame after the new context differs";
            EXPECT_EQ(core::warningCount(), warnings);
        } else {
            EXPECT_TRUE(texture.placeholder());
            EXPECT_EQ(core::warningCount(), warnings + 1);
            // Where the quadrants were: the placeholder's magenta and white checks now.
            for (core::Vec2 p : {core::Vec2{260, 440}, core::Vec2{340, 360}}) {
                const Rgba c = at(after, p.x, p.y);
                EXPECT_TRUE(near(c, {255, 0, 255}, 2) || near(c, {255, 255, 255}, 2)) << c;
            }
        }
    }
}

TEST_F(RendererTest, WithoutAContextFramesAreSkippedAndDrawingResumesLater) {
    rect(200, 200, kGreen, {512, 384});
    const core::Image drawn = draw();
    render::GlRenderer& r = *surface.renderer;

    surface.context->release();
    const size_t skipped = r.framesSkipped();
    engine->frame(core_test::kFrame);
    r.contextRecreated();
    engine->textures().reloadAll();
    engine->frame(core_test::kFrame);
    EXPECT_EQ(r.framesSkipped(), skipped + 2);

    ASSERT_TRUE(surface.context->makeCurrent());
    r.setContextAvailable(false);
    rect(100, 100, kRed, {512, 384});
    const core::Image refused = draw();
    EXPECT_EQ(r.framesSkipped(), skipped + 3);
    EXPECT_TRUE(refused.rgba == drawn.rgba) << "nothing is drawn while the host says no";

    r.setContextAvailable(true);
    EXPECT_TRUE(near(at(draw(), 512, 384), kRed, 2));
}

// Exact fit: the design area stretches over the surface on each axis on its own.
class StretchTest : public RendererTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    StretchTest() : RendererTest(GetParam().first, GetParam().second) {}
};

TEST_P(StretchTest, TheDesignAreaFillsTheSurfaceExactly) {
    // Left half green, bottom quarter of the right half red.
    rect(512, 768, kGreen, {256, 384});
    rect(512, 192, kRed, {768, 96});
    const core::Image shot = draw();
    const int w = shot.width, h = shot.height;
    auto px = [&](int x, int y) { return render_test::pixel(shot, x, y); };
    EXPECT_TRUE(near(px(0, 0), kGreen, 0));
    EXPECT_TRUE(near(px(w / 2 - 1, h - 1), kGreen, 0));
    EXPECT_TRUE(near(px(w / 2, 0), kBackground, 0));
    EXPECT_TRUE(near(px(w - 1, h - 1), kRed, 0)) << "y grows upwards: the bottom rows are design y 0";
    EXPECT_TRUE(near(px(w - 1, h - h / 4 - 1), kBackground, 0));
    EXPECT_TRUE(near(px(w - 1, h - h / 4), kRed, 0));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, StretchTest,
                         ::testing::Values(std::pair{1024, 768}, std::pair{400, 100}, std::pair{300, 600}));

}  // namespace
