// The whole game drawn by the real renderer on an EGL off-screen surface, on the engine clock.
//
// A sprite is checked against its own image: every pixel of the sprite's rotated, scaled
// outline that nothing drawn later covers must be the image's texel there composed over what
// the quads before it drew. Only texels whose neighbourhood is smooth are compared, so the
// renderer's filtering across edges of the art does not count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/entry_points.h"
#include "app/screens.h"
#include "engine/core/sound_engine.h"
#include "engine/core/engine.h"
#include "engine/core/sprite.h"
#include "engine/core/texture.h"
#include "levels/celebration.h"
#include "levels/level_scene.h"
#include "render_fixture.h"
#include "tests/support/game_harness.h"

namespace {

using render_test::Rgba;

constexpr double kFrame = 1.0 / 60;
// Art is shaded: a texel counts when its neighbours differ from it by at most this much.
constexpr int kSmooth = 4;

class GameRender : public ::testing::Test {
protected:
    explicit GameRender(int width = 1024, int height = 768) : surface(width, height) {
        if (!surface.ok()) return;
        core::EngineServices services;
        services.sound = &sound;
        services.host = &host;
        services.renderer = surface.renderer.get();
        services.random = core::seededRandom(3);
        engine = std::make_unique<core::Engine>(core::EngineConfig{testing_support::assetRoot(), std::nullopt},
                                                std::move(services));
        game::onSurfaceCreated(width, height);
    }
    void SetUp() override { ASSERT_TRUE(surface.ok()); }
    ~GameRender() override { engine.reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    void wait(double seconds) { frames(int(std::lround(seconds * 60))); }
    void tap(float x, float y) {
        const core::TouchInput finger{0, engine->designToPixel({x, y})};
        engine->touches(core::TouchPhase::Began, {&finger, 1});
        engine->touches(core::TouchPhase::Ended, {&finger, 1});
    }
    void touch(core::TouchPhase phase, core::Vec2 at) {
        const core::TouchInput finger{0, engine->designToPixel(at)};
        engine->touches(phase, {&finger, 1});
    }
    // Carries every piece onto its own silhouette, as a child would.
    void placeAll() {
        auto& level = dynamic_cast<game::LevelScene&>(*engine->runningScreen());
        for (int rank = 1; rank <= level.pieceCount; ++rank) {
            core::Sprite& piece = *level.pieces[size_t(rank - 1)];
            const core::Rect box = piece.boundingBox();
            // A point of this piece that no earlier waiting piece (tested first) claims.
            core::Vec2 from = piece.position();
            for (int i = 0; i < 400; ++i) {
                const bool claimed = [&] {
                    for (int r = 1; r < rank; ++r)
                        if (!level.isPlaced(r) && level.pieces[size_t(r - 1)]->boundingBox().contains(from)) return true;
                    return false;
                }();
                if (!claimed) break;
                from = {box.minX + box.width() * float(i % 20) / 19, box.minY + box.height() * float(i / 20) / 19};
            }
            const core::Vec2 to = level.dropZones[size_t(rank - 1)]->position();
            touch(core::TouchPhase::Began, from);
            for (int i = 1; i <= 20; ++i) {
                const float t = float(i) / 20;
                touch(core::TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            }
            touch(core::TouchPhase::Ended, to);
            frames(1);
        }
    }
    void startLevel(int n) {
        engine->replaceScene(game::levelScene(n));
        engine->frame(0);
    }
    core::Sprite* spriteShowing(const std::string& image) {
        for (const auto& child : engine->runningScreen()->children())
            if (auto* s = dynamic_cast<core::Sprite*>(child.get()); s && s->imageName() == image) return s;
        return nullptr;
    }

    struct Check {
        int compared = 0;
        int opaque = 0;  // of those, texels with full alpha
        int wrong = 0;
        std::string firstWrong;
    };

    // Compares the pixels the last frame gave `sprite` with its image (see the top of the file).
    Check checkSprite(const core::Sprite& sprite) {
        Check result;
        const core::DrawList list = engine->drawList();  // a copy: drawing again below rebuilds nothing
        const core::Image shot = surface.read();
        const core::Texture* texture = sprite.texture();
        const core::Affine world = worldOf(sprite);
        const core::Size size = sprite.contentSize();

        // Its quad, what lies below it and what covers it.
        std::optional<size_t> index;
        for (size_t i = 0; i < list.quads.size(); ++i)
            if (list.quads[i].texture == texture && nearly(list.quads[i].corners[0], world.apply({0, 0})) &&
                nearly(list.quads[i].corners[3], world.apply({size.width, size.height})))
                index = i;
        if (!index) {
            ADD_FAILURE() << "no quad for " << sprite.imageName();
            return result;
        }
        core::DrawList below = list;
        below.quads.resize(*index);
        surface.renderer->drawFrame(below);
        const core::Image beneath = surface.read();
        surface.renderer->drawFrame(list);
        const std::vector<core::Quad> above(list.quads.begin() + long(*index) + 1, list.quads.end());

        const core::Affine inverse = invert(world);
        const core::Image& art = texture->image();
        const core::Rect box = sprite.boundingBox();
        const float scale = std::min(std::abs(sprite.scaleX()), std::abs(sprite.scaleY()));
        const int radius = int(std::ceil(1.0f / std::max(scale, 0.01f))) + 1;
        const Rgba tint{sprite.color().r, sprite.color().g, sprite.color().b, sprite.opacity()};
        for (int py = std::max(0, int(768 - box.maxY)); py < std::min(768, int(768 - box.minY) + 1); ++py)
            for (int px = std::max(0, int(box.minX)); px < std::min(1024, int(box.maxX) + 1); ++px) {
                const core::Vec2 design{float(px) + 0.5f, 768.0f - (float(py) + 0.5f)};
                if (std::any_of(above.begin(), above.end(), [&](const core::Quad& q) { return covers(q, design); }))
                    continue;
                const core::Vec2 local = inverse.apply(design);
                const int tx = int(std::floor(local.x * float(art.width) / size.width));
                const int ty = int(std::floor((size.height - local.y) * float(art.height) / size.height));
                if (tx < radius || ty < radius || tx >= art.width - radius || ty >= art.height - radius) continue;
                const Rgba texel = render_test::pixel(art, tx, ty);
                bool smooth = true;
                for (int dy = -radius; dy <= radius && smooth; ++dy)
                    for (int dx = -radius; dx <= radius && smooth; ++dx) {
                        const Rgba n = render_test::pixel(art, tx + dx, ty + dy);
                        smooth = render_test::near(n, texel, kSmooth) && std::abs(n.a - texel.a) <= kSmooth;
                    }
                if (!smooth) continue;
                const Rgba top{texel.r * tint.r / 255, texel.g * tint.g / 255, texel.b * tint.b / 255,
                               texel.a * tint.a / 255};
                const Rgba expected = render_test::over(top, render_test::pixel(beneath, px, py));
                const Rgba got = render_test::pixel(shot, px, py);
                ++result.compared;
                if (texel.a == 255) ++result.opaque;
                if (!render_test::near(got, expected, kSmooth + 3)) {
                    if (!result.wrong++) {
                        std::ostringstream os;
                        os << "pixel (" << px << ", " << py << "): " << got << ", expected " << expected;
                        result.firstWrong = os.str();
                    }
                }
            }
        return result;
    }

    // Whether `q` reaches `p`, give or take a pixel.
    static bool covers(const core::Quad& q, core::Vec2 p) {
        const core::Vec2 ring[4] = {q.corners[0], q.corners[1], q.corners[3], q.corners[2]};
        float sign = 0;
        for (int i = 0; i < 4; ++i) {
            const core::Vec2 a = ring[i], b = ring[(i + 1) % 4];
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            if (length == 0) return false;
            const float side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
            if (sign == 0) sign = side >= 0 ? 1 : -1;  // the winding follows the quad's flips
            if (side * sign < -1.5f) return false;
        }
        return true;
    }
    static bool nearly(core::Vec2 a, core::Vec2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }
    static core::Affine worldOf(const core::Node& node) {
        core::Affine m = node.localToParent();
        for (const core::Node* p = node.parent(); p; p = p->parent()) m = m.then(p->localToParent());
        return m;
    }
    static core::Affine invert(const core::Affine& m) {
        const float det = m.a * m.d - m.b * m.c;
        const float a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
        return {a, b, c, d, -(a * m.tx + c * m.ty), -(b * m.tx + d * m.ty)};
    }

    render_test::Surface surface;
    audio::RecordingSoundEngine sound;
    core::RecordingHost host;
    std::unique_ptr<core::Engine> engine;
};

#define EXPECT_DRAWN(check, minimum)                                                           \
    do {                                                                                       \
        const auto& c_ = (check);                                                              \
        EXPECT_GE(c_.opaque, (minimum)) << "too few pixels to judge";                          \
        EXPECT_EQ(c_.wrong, 0) << c_.wrong << " of " << c_.compared << " wrong; first " << c_.firstWrong; \
    } while (0)

TEST_F(GameRender, MainScreenShowsThePlayButtonWhereItIsAndTheBackgroundElsewhere) {
    wait(1.5);
    core::Sprite* button = spriteShowing("btnPlay.png");
    core::Sprite* background = spriteShowing("bg_mainscreen.png");
    ASSERT_TRUE(button && background);
    EXPECT_DRAWN(checkSprite(*button), 2000);
    EXPECT_DRAWN(checkSprite(*background), 200000);
    // And a pixel-level sanity check that does not lean on the sprite maths above: the button's
    // centre shows the button's own centre texel (blended over the background).
    const core::Image& art = button->texture()->image();
    const Rgba centreTexel = render_test::pixel(art, art.width / 2, art.height / 2);
    const core::Vec2 c = button->position();
    const Rgba got = render_test::pixel(surface.read(), int(c.x), int(768 - c.y));
    if (centreTexel.a == 255) {
        EXPECT_TRUE(render_test::near(got, centreTexel, 8)) << got << " vs " << centreTexel;
    }
}

TEST_F(GameRender, AWigglingPieceCoversThePixelsOfItsRotatedOutline) {
    startLevel(2);
    auto& level = dynamic_cast<game::LevelScene&>(*engine->runningScreen());
    // Past the entry drop, into the wiggle: wait for a real tilt.
    core::Sprite* piece = nullptr;
    for (int i = 0; i < 600 && !piece; ++i) {
        frames(1);
        for (int r = 0; r < level.pieceCount; ++r)
            if (std::abs(level.pieces[size_t(r)]->rotation()) > 8) piece = level.pieces[size_t(r)];
    }
    ASSERT_NE(piece, nullptr) << "no piece tilted";
    SCOPED_TRACE("rotation " + std::to_string(piece->rotation()));
    EXPECT_DRAWN(checkSprite(*piece), 300);
}

TEST_F(GameRender, ASurfaceRecreatedAfterAContextLossDrawsTheSameImage) {
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"main screen", [&] { wait(1.5); }},
        {"level select", [&] { wait(1.5), tap(730, 195), wait(1.0); }},
        {"a level mid-wiggle", [&] { startLevel(5), wait(2.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.reach();
        engine->frame(0);
        const core::Image before = surface.read();
        ASSERT_TRUE(surface.context->recreateContext());
        // A different size on a later surface changes nothing: only graphics come back.
        game::onSurfaceCreated(800, 600);
        engine->frame(0);
        EXPECT_GT(surface.renderer->lastFrame().textureUploads, 0u);
        EXPECT_TRUE(surface.read().rgba == before.rgba) << "the image changed";
    }
}

// Never more calls than a renderer binding one texture per call would make: the runs of equal
// texture and blend in draw order.
TEST_F(GameRender, NoScreenDrawsWithMoreCallsThanRunsOfTextureAndBlend) {
    auto runs = [&] {
        const auto& quads = engine->drawList().quads;
        size_t n = 0;
        for (size_t i = 0; i < quads.size(); ++i)
            n += i == 0 || quads[i].texture != quads[i - 1].texture || !(quads[i].blend == quads[i - 1].blend);
        return n;
    };
    // Calls of a whole frame, with the runs of its draw list as the bound.
    auto calls = [&] {
        surface.renderer->forgetFrame();
        engine->frame(0);
        const size_t made = surface.renderer->lastFrame().drawCalls;
        EXPECT_LE(made, runs());
        EXPECT_GT(made, 0u);
        return made;
    };
    wait(1.5);
    const size_t mainScreen = calls();
    tap(730, 195);
    wait(1.0);
    const size_t levelSelect = calls();
    size_t worstLevel = 0;
    for (int n = 1; n <= 17; ++n) {
        startLevel(n);
        frames(2);
        worstLevel = std::max(worstLevel, calls());
    }
    // The busiest moment: the last burst and the balloons.
    startLevel(6);
    wait(1.5);  // the pieces have dropped in
    placeAll();
    ASSERT_EQ(dynamic_cast<game::LevelScene&>(*engine->runningScreen()).placedCount, 6);
    size_t celebration = 0;
    int mostBalloons = 0;
    for (int i = 0; i < 8; ++i) {
        wait(0.5);
        celebration = std::max(celebration, calls());
        int balloons = 0;
        for (const auto& c : engine->runningScreen()->children())
            balloons += c->tag() && *c->tag() > game::kBalloonTagBase;
        mostBalloons = std::max(mostBalloons, balloons);
    }
    EXPECT_GT(mostBalloons, 2) << "the celebration should be under way";
    std::cout << "draw calls: main screen " << mainScreen << ", level select " << levelSelect << ", worst level "
              << worstLevel << ", celebration " << celebration << '\n';
}

}  // namespace

namespace {

// Frames drawn only where they changed, on a surface that keeps its pixels (the parameter
// true) or through the renderer's own colour target (false), against whole redraws.
class Redraw : public GameRender, public ::testing::WithParamInterface<bool> {
protected:
    explicit Redraw(int width = 1024, int height = 768) : GameRender(width, height) {
        if (surface.ok()) surface.renderer->setSurfaceKeepsPixels(GetParam());
    }

    // Runs `n` frames; after every `every`-th the surface must show exactly what a whole
    // redraw of that frame's list gives. On a surface that keeps its pixels, a window that
    // showed only the areas each drawn frame names (drawnAreas) must show it too.
    // With `skipIdle`, frames with only idle motion are drawn every second one, as the window does
    // (at half rate, those the engine says show nothing new).
    void checkedFrames(int n, int every = 1, bool skipIdle = false) {
        render::GlRenderer& r = *surface.renderer;
        // Frames drawn elsewhere (a level started, a tap) named areas nobody kept.
        if (r.framesDrawn() != drawnSeen) shown = {};
        for (int i = 1; i <= n && !HasFailure(); ++i) {
            const size_t before = r.framesPartial();
            const bool draw = !skipIdle || (engine->idleMotionHalfRate() ? !engine->nothingNewToShow()
                                                                          : !engine->onlyIdleMotion() || i % 2 == 0);
            skipped += !draw;
            const bool held = engine->holdsIdleMotion();
            if (engine->frame(kFrame, draw)) {
                presented.insert(presented.end(), r.drawnAreas().begin(), r.drawnAreas().end());
                for (const render::PixelBox& a : r.drawnAreas()) (held ? heldPixels : gridPixels) += a.area();
            }
            partial += r.framesPartial() > before;
            unscissored += r.framesPartial() > before && r.lastFrame().unscissored > 0;
            const bool backdrop = r.framesPartial() > before && r.lastFrame().backdrop > 0;
            onBackdrop += backdrop;
            composing += backdrop && r.lastFrame().backdropFilled > 0;
            blitted += backdrop && r.lastFrame().backdropBlits > 0;
            if (i % every || !draw) continue;
            const core::Image got = surface.read();
            r.forgetFrame();
            r.drawFrame(engine->drawList());
            const core::Image whole = surface.read();
            ++checked;
            expectSame(got, whole, "frame " + std::to_string(i));
            if (GetParam() && !shown.rgba.empty()) {
                core::Image seen = shown;
                for (const render::PixelBox& a : presented) copyArea(got, a, seen);
                expectSame(seen, whole, "frame " + std::to_string(i) + " as a window showing only the areas drawn");
            }
            shown = whole;
            presented.clear();
            drawnSeen = r.framesDrawn();
        }
    }

    // Level 2's first piece carried to (600, 300) in `steps` checked frames, let go, and 30 more
    // frames as it goes back to the panel.
    void carryAPieceOnLevel2(int steps) {
        startLevel(2);
        frames(90);
        auto& level = dynamic_cast<game::LevelScene&>(*engine->runningScreen());
        const core::Vec2 from = level.pieces[0]->position(), to{600, 300};
        touch(core::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            touch(core::TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            checkedFrames(1);
        }
        touch(core::TouchPhase::Ended, to);
        checkedFrames(30);
    }

    // Level 3's first piece carried over its third, rocking, and on to (600, 300) in 60 checked
    // frames; the finger stays down there.
    core::Vec2 carryOverTheRockingPieces() {
        startLevel(3);
        frames(150);
        auto& level = dynamic_cast<game::LevelScene&>(*engine->runningScreen());
        const core::Vec2 from = level.pieces[0]->position(), over = level.pieces[2]->position(), to{600, 300};
        touch(core::TouchPhase::Began, from);
        for (int i = 1; i <= 60; ++i) {
            const float t = float(i) / 30;
            touch(core::TouchPhase::Moved, i <= 30 ? from + (over - from) * t : over + (to - over) * (t - 1));
            checkedFrames(1);
        }
        return to;
    }

    void expectSame(const core::Image& got, const core::Image& whole, const std::string& what) {
        if (got.rgba == whole.rgba) return;
        size_t at = 0;
        while (got.rgba[at] == whole.rgba[at]) ++at;
        const int px = int(at / 4) % got.width, py = int(at / 4) / got.width;
        ADD_FAILURE() << what << ": pixel (" << px << ", " << py << ") is " << render_test::pixel(got, px, py)
                      << ", a whole redraw gives " << render_test::pixel(whole, px, py);
    }

    // The pixels of `area` (rows from the bottom, as GL counts) from one top-down image to another.
    static void copyArea(const core::Image& from, const render::PixelBox& area, core::Image& to) {
        const render::PixelBox a = area.clipped({0, 0, from.width, from.height});
        for (int y = a.y0; y < a.y1; ++y) {
            const size_t row = size_t(from.height - 1 - y) * size_t(from.width);
            std::copy_n(&from.rgba[(row + size_t(a.x0)) * 4], size_t(a.x1 - a.x0) * 4, &to.rgba[(row + size_t(a.x0)) * 4]);
        }
    }

    core::Image shown;                      // what the last check saw
    std::vector<render::PixelBox> presented;  // the areas drawn since
    size_t drawnSeen = 0;
    int checked = 0, partial = 0, skipped = 0;
    int unscissored = 0;  // partial frames with areas drawn together, without a scissor
    int64_t heldPixels = 0, gridPixels = 0;  // drawn off and on the idle motions' grid
    int onBackdrop = 0;   // partial frames drawing the backdrop's copy, and of those the ones composing part of it
    int composing = 0;
    int blitted = 0;  // of those, the ones copying its parts by blits
};

TEST_P(Redraw, PartialFramesShowWhatWholeOnesShowOnEveryScreen) {
    const bool everyLevel = GetParam();  // the colour target takes a shorter tour
    SCOPED_TRACE("main screen: the title drops in, the confetti falls");
    checkedFrames(150);
    SCOPED_TRACE("to the level select");
    tap(730, 195);
    checkedFrames(60, 2);
    for (int n = 1; n <= 17; n += everyLevel ? 1 : 8) {
        SCOPED_TRACE("level " + std::to_string(n) + ": the pieces drop in, then rock");
        startLevel(n);
        checkedFrames(80, 4);
        checkedFrames(20);
    }
    {
        SCOPED_TRACE("level 2: a piece carried across the board");
        carryAPieceOnLevel2(40);
    }
    {
        SCOPED_TRACE("level 6: the last burst, then balloons");
        startLevel(6);
        wait(1.5);
        placeAll();
        checkedFrames(everyLevel ? 16 * 60 : 6 * 60, 3);
    }
    EXPECT_GT(partial, checked / 4) << "partial frames should be common: " << partial << " of " << checked;
    EXPECT_GT(unscissored, partial / 2) << "most partial frames draw areas without a scissor";
    std::cout << checked << " frames compared, " << partial << " partial\n";
}

TEST_P(Redraw, IdleMotionDrawnEverySecondFrameShowsWhatWholeFramesShow) {
    SCOPED_TRACE("main screen: the confetti");
    checkedFrames(150, 1, true);
    SCOPED_TRACE("level 3: rocking, then a tap on the board and rocking again");
    startLevel(3);
    checkedFrames(240, 1, true);
    tap(512, 384);
    checkedFrames(120, 1, true);
    EXPECT_GT(skipped, 100) << "idle frames were skipped";
}

TEST_P(Redraw, IdleMotionsAtHalfRateBesideADragShowWhatWholeFramesShow) {
    engine->setIdleMotionHalfRate(true);
    {
        SCOPED_TRACE("level 3: a piece carried over the rocking ones, then onto the board");
        const core::Vec2 to = carryOverTheRockingPieces();
        if (GetParam()) {  // through the colour target the whole target is shown each time
            EXPECT_LT(heldPixels * 10, gridPixels * 7) << "off the grid only the carried piece is drawn";
            EXPECT_GT(heldPixels, 0) << "it is drawn every frame";
            std::cout << "pixels drawn during the drag: " << heldPixels << " off the grid, " << gridPixels << " on it\n";
        }
        touch(core::TouchPhase::Ended, to);
        checkedFrames(60);  // home, and rocking again
    }
    SCOPED_TRACE("the main screen's confetti, left alone and with a finger down");
    engine->replaceScene(game::mainScreenScene());
    checkedFrames(300, 1, true);
    EXPECT_GT(skipped, 30) << "idle frames were skipped";
    touch(core::TouchPhase::Began, {300, 350});
    for (int i = 0; i < 30; ++i) touch(core::TouchPhase::Moved, {300.0f + float(i), 350}), checkedFrames(1, 1, true);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, Redraw, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("SurfaceKeepsPixels") : std::string("ThroughColourTarget");
});

// A wide window: every image is stretched, and what lies still under the moving pieces is
// drawn as one copy of the backdrop composed once. This context (ES 3) copies its parts by
// blits; an ES 2 one draws them as quads, as with blits turned off.
// Redraws over a backdrop: the main screen, levels dropping in and rocking, drags beside the
// rocking and a celebration, every checked frame against a whole redraw.
class BackdropRedraw : public Redraw {
protected:
    using Redraw::Redraw;

    void playOverTheBackdrop() {
        {
            SCOPED_TRACE("main screen: the title drops in, the confetti falls");
            checkedFrames(90, 2);
        }
        for (int n : {1, 12}) {
            SCOPED_TRACE("level " + std::to_string(n) + ": the pieces drop in, then rock, drawn every second frame");
            startLevel(n);
            checkedFrames(60, 4);
            checkedFrames(120, 1, true);
        }
        {
            SCOPED_TRACE("level 2: a piece carried across the board and let go");
            carryAPieceOnLevel2(30);
        }
        {
            SCOPED_TRACE("level 3 with the rocking at half rate: a piece carried over the rocking ones");
            engine->setIdleMotionHalfRate(true);
            const int partialBefore = partial, backdropBefore = onBackdrop;
            const core::Vec2 to = carryOverTheRockingPieces();
            EXPECT_GT(4 * (onBackdrop - backdropBefore), 3 * (partial - partialBefore))
                << "the frames between, with the rocking held, draw over the backdrop too";
            touch(core::TouchPhase::Ended, to);
            checkedFrames(30);
            engine->setIdleMotionHalfRate(false);
        }
        {
            SCOPED_TRACE("level 6: placed, the bursts and balloons");
            startLevel(6);
            wait(1.5);
            placeAll();
            checkedFrames(4 * 60, 3);
        }
        EXPECT_GT(onBackdrop, partial / 2) << "most partial frames draw over the backdrop";
        EXPECT_GT(onBackdrop, 4 * composing) << "it is composed once, not every frame: " << composing << " of " << onBackdrop;
        std::cout << checked << " frames compared, " << partial << " partial, " << onBackdrop << " over the backdrop, "
                  << composing << " composing some of it, " << blitted << " blitting it\n";
    }
};

class StretchedRedraw : public BackdropRedraw {
protected:
    StretchedRedraw() : BackdropRedraw(1366, 768) {}
};

TEST_P(StretchedRedraw, FramesDrawnOverTheBackdropShowWhatWholeOnesShow) {
    playOverTheBackdrop();
    EXPECT_GT(blitted, onBackdrop / 2) << "most of them copy it by blits";
}

// At the design's own size the backdrop is kept only where the host asks for it and blits copy it.
class DesignSizeRedraw : public BackdropRedraw {};

TEST_P(DesignSizeRedraw, ABackdropKeptAtTheDesignSizeShowsWhatWholeFramesShow) {
    {
        SCOPED_TRACE("not asked for: the layers are drawn as ever");
        startLevel(1);
        checkedFrames(120, 4, true);
        EXPECT_EQ(onBackdrop, 0);
    }
    surface.renderer->setBackdropAtDesignSize(true);
    playOverTheBackdrop();
    EXPECT_GE(blitted + composing, onBackdrop) << "each frame over it but one that composes all it shows copies it by blits";
    surface.renderer->setBackdropBlits(false);
    const int before = onBackdrop;
    startLevel(1);
    checkedFrames(120, 4, true);
    EXPECT_EQ(onBackdrop, before) << "without blits it is not kept at this size";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, DesignSizeRedraw, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("SurfaceKeepsPixels") : std::string("ThroughColourTarget");
});

TEST_P(StretchedRedraw, WithoutBlitsTheBackdropDrawnAsAQuadShowsWhatWholeFramesShow) {
    surface.renderer->setBackdropBlits(false);
    for (int n : {1, 12}) {
        SCOPED_TRACE("level " + std::to_string(n) + ": the pieces rock, drawn every second frame");
        startLevel(n);
        frames(60);
        checkedFrames(60, 1, true);
    }
    {
        SCOPED_TRACE("level 2: a piece carried across the board and let go");
        carryAPieceOnLevel2(30);
    }
    EXPECT_GT(onBackdrop, partial / 2) << "most partial frames draw over the backdrop";
    EXPECT_EQ(blitted, 0) << "with blits off it is drawn";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, StretchedRedraw, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("SurfaceKeepsPixels") : std::string("ThroughColourTarget");
});

TEST_F(GameRender, AStillScreenDrawsNothingUntilItsSurfaceChanges) {
    render::GlRenderer& r = *surface.renderer;
    wait(1.5);
    tap(730, 195);
    wait(1.5);
    ASSERT_EQ(std::string(engine->runningScreen()->screenName()), "LevelScreen");
    const size_t drawn = r.framesDrawn();
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(engine->frame(kFrame)) << "frame " << i;
    EXPECT_EQ(r.framesDrawn(), drawn) << "a still screen draws no frame";
    const core::Image still = surface.read();

    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the surface re-created", [&] { game::onSurfaceCreated(1024, 768); }, [] {}},
        {"the context lost and the surface re-created",
         [&] {
             ASSERT_TRUE(surface.context->recreateContext());
             game::onSurfaceCreated(1024, 768);
         },
         [] {}},
        {"back from the background", [&] { engine->enterBackground(), engine->enterForeground(); }, [] {}},
        {"the host's word that the pixels are gone", [&] { r.forgetFrame(); }, [] {}},
        {"a resize", [&] { r.setViewportSize(512, 384); }, [&] { r.setViewportSize(1024, 768); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(engine->frame(kFrame)) << "the next frame is drawn at once";
        EXPECT_FALSE(r.lastFrame().partial) << "and drawn whole";
        EXPECT_FALSE(engine->frame(kFrame)) << "then the screen is still again";
        c.undo();
        engine->frame(kFrame);
        EXPECT_TRUE(surface.read().rgba == still.rgba) << "the picture is what it was";
    }
}

}  // namespace
