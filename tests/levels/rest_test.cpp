// Rest when nobody plays: after three idle minutes, once the screen's own flow has run, frames
// step and draw nothing until the next input, which wakes the game where it was and acts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/tuning.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "tests/parents/parents_support.h"

namespace {

using level_play::piece;
using level_play::scene;
using parents_support::TempSettings;
using testing_support::GameHarness;

constexpr double kRest = game::kTuning.restAfter;

// Runs frames until the engine rests, at most `limit` seconds; the seconds it took.
double secondsUntilRest(GameHarness& h, double limit) {
    int frames = 0;
    while (!h.engine().resting() && frames < int(limit * 60)) {
        h.frames(1);
        ++frames;
    }
    return frames / 60.0;
}

TEST(Rest, AfterThreeIdleMinutesNothingMovesOrDrawsAndATouchWakesAndActs) {
    GameHarness h;
    h.startLevel(2);
    h.wait(kRest - 1);
    EXPECT_FALSE(h.engine().resting());
    h.wait(1);
    ASSERT_TRUE(h.engine().resting());

    auto& s = scene(h);
    const float rotation = piece(h, 1).rotation();
    ASSERT_NE(rotation, 0) << "caught mid-rock";
    const size_t drawn = h.renderer().frames;
    const double t = h.engine().time();
    h.wait(60);
    EXPECT_EQ(h.renderer().frames, drawn) << "no frame drawn while resting";
    EXPECT_EQ(piece(h, 1).rotation(), rotation) << "held still";
    EXPECT_NEAR(h.engine().time(), t + 60, 1e-6) << "the clock still runs";

    // The picture never changed, so a touch on a piece picks it.
    h.takeAudio();
    const core::Vec2 at = level_play::pickPoint(h, 1);
    h.down(at.x, at.y);
    EXPECT_FALSE(h.engine().resting());
    EXPECT_EQ(s.heldPiece(), &piece(h, 1));
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"play pickShape.mp3"}));
    h.frames(1);
    EXPECT_EQ(h.renderer().frames, drawn + 1);
    h.up(at.x, at.y);
    h.frames(2);
    EXPECT_NE(piece(h, 1).rotation(), rotation) << "rocking again";
}

TEST(Rest, WaitsForTheFlowsOwnTimers) {
    // With a shorter idle time, as the engine allows, the flow outlasts it: the entry fall and
    // the celebration up to a usable Next are never held.
    GameHarness h;
    h.startLevel(1);
    h.engine().setRestAfter(0.2);
    EXPECT_NEAR(secondsUntilRest(h, 5), game::kTuning.entryDone(), 1.5 / 60);
    for (int rank = 1; rank <= scene(h).pieceCount; ++rank)
        EXPECT_EQ(piece(h, rank).position(), level_play::home(h, rank)) << "every piece landed";

    level_play::placeAll(h);
    const double restIn = secondsUntilRest(h, 30);
    EXPECT_NEAR(restIn, game::kTuning.celebrationEnd, 1.5 / 60);
    EXPECT_EQ(scene(h).nextButton->opacity(), 255);

}

TEST(Rest, AKeyWakesAndActsAndTheParentsCanTurnItOff) {
    {
        TempSettings s;
        s.write({{"parents.switch_play", 1}});
        GameHarness h(parents_support::withFile(s));
        h.startLevel(3);
        EXPECT_NEAR(secondsUntilRest(h, kRest + 10), kRest, 1.5 / 60);
        auto& layer = dynamic_cast<game::ScreenLayer&>(h.screen());
        ASSERT_EQ(layer.focusIndex(), 0);
        h.key("Right");
        EXPECT_FALSE(h.engine().resting());
        EXPECT_NE(layer.focusIndex(), 0) << "the key that woke the game also moved the highlight";
    }
    {
        TempSettings s;
        s.write({{"parents.no_rest", 1}});
        GameHarness h(parents_support::withFile(s));
        EXPECT_EQ(h.engine().restAfter(), 0);
        h.wait(kRest + 60);
        EXPECT_FALSE(h.engine().resting());
    }
}

// Slow idle motions: a host may skip drawing every second frame while only they change.
TEST(IdleMotion, OnlyOnceTheFlowHasRunAndASecondPassedWithoutInput) {
    GameHarness h;
    h.startLevel(2);
    h.frames(1);
    EXPECT_FALSE(h.engine().onlyIdleMotion()) << "the pieces fall in";
    int frames = 0;
    while (!h.engine().onlyIdleMotion() && frames < 600) h.frames(1), ++frames;
    EXPECT_GE(frames / 60.0, std::max(game::kTuning.entryDone(), core::Engine::kIdleMotionAfter) - 2.0 / 60)
        << "after the entry fall, and a second after the start";
    EXPECT_LE(frames / 60.0, game::kTuning.entryDone() + core::Engine::kIdleMotionAfter + 2.0 / 60);
    EXPECT_TRUE(scene(h).settled());

    // A skipped picture steps the game the same and draws nothing; the next one draws.
    const size_t drawn = h.renderer().frames;
    const float rotation = piece(h, 1).rotation();
    const double t = h.engine().time();
    EXPECT_FALSE(h.engine().frame(1.0 / 60, false));
    EXPECT_EQ(h.renderer().frames, drawn);
    EXPECT_NE(piece(h, 1).rotation(), rotation) << "still rocking";
    EXPECT_NEAR(h.engine().time(), t + 1.0 / 60, 1e-9);
    h.frames(1);
    EXPECT_EQ(h.renderer().frames, drawn + 1);

    // A touch is drawn at once, and so is what it starts for a second after it ends.
    const core::Vec2 at = level_play::pickPoint(h, 1);
    h.down(at.x, at.y);
    EXPECT_FALSE(h.engine().onlyIdleMotion());
    h.wait(3);
    EXPECT_TRUE(h.engine().onlyIdleMotion()) << "a finger held still moves nothing";
    h.move(at.x + 40, at.y);
    EXPECT_FALSE(h.engine().onlyIdleMotion());
    h.up(at.x + 40, at.y);
    h.wait(core::Engine::kIdleMotionAfter - 2.0 / 60);
    EXPECT_FALSE(h.engine().onlyIdleMotion()) << "a second after the finger lifts";
    h.wait(0.5);
    EXPECT_TRUE(h.engine().onlyIdleMotion());

    // Never while the celebration runs, nor while resting.
    level_play::placeAll(h);
    h.wait(game::kTuning.celebrationEnd - 1);
    EXPECT_FALSE(h.engine().onlyIdleMotion());
    h.engine().setRestAfter(0.5);
    h.wait(3);
    ASSERT_TRUE(h.engine().resting());
    EXPECT_FALSE(h.engine().onlyIdleMotion());
}

// Half rate: the rocking and the confetti shown on a grid of every second frame, a dragged
// piece every frame, and what the game does the same frame by frame as without it.
TEST(IdleMotion, AtHalfRateIdleMotionsHoldEverySecondFrameAndTheFingersPieceNever) {
    struct Watched {
        std::vector<const core::Node*> idle;
        const core::Node* live = nullptr;
    };
    struct Case {
        const char* name;
        std::function<Watched(GameHarness&)> reach;
        std::function<void(GameHarness&, int)> input;  // before frame i
    };
    static core::Vec2 from;
    const Case cases[] = {
        {"a piece dragged across the board while the others rock",
         [](GameHarness& h) {
             h.startLevel(2);
             h.wait(3);
             from = level_play::pickPoint(h, 1);
             h.down(from.x, from.y);
             Watched w{{}, &piece(h, 1)};
             for (int rank = 2; rank <= scene(h).pieceCount; ++rank) w.idle.push_back(&piece(h, rank));
             return w;
         },
         [](GameHarness& h, int i) { h.move(from.x + 4.0f * float(i), from.y - 2.0f * float(i)); }},
        {"the main screen's confetti while a finger moves",
         [](GameHarness& h) {
             h.wait(3);
             from = {300, 350};
             h.down(from.x, from.y);
             for (const auto& child : h.engine().runningScreen()->children())
                 if (dynamic_cast<const core::ParticleSystem*>(child.get())) return Watched{{child.get()}, nullptr};
             return Watched{};
         },
         [](GameHarness& h, int i) { h.move(from.x + 3.0f * float(i), from.y); }},
    };
    auto textureOf = [](const core::Node* n) -> const core::Texture* {
        if (auto* s = dynamic_cast<const core::Sprite*>(n)) return s->texture();
        return static_cast<const core::ParticleSystem*>(n)->texture();
    };
    auto drawnFor = [&](const core::DrawList& list, const core::Node* n) {
        std::vector<float> v;
        for (const core::Quad& q : list.quads)
            if (q.texture == textureOf(n))
                for (const core::Vec2& c : q.corners) v.insert(v.end(), {c.x, c.y});
        return v;
    };
    // Every node's place, turn, size and opacity (particles draw their own numbers each run).
    auto stateOf = [](const core::Layer& screen) {
        std::vector<float> v;
        for (const auto& n : screen.children())
            v.insert(v.end(), {n->x(), n->y(), n->rotation(), n->scaleX(), n->scaleY(), float(n->opacity())});
        return v;
    };
    struct Frame {
        std::vector<float> state;
        std::vector<std::vector<float>> drawn, live;  // the idle nodes', then the finger's
        bool held = false;
    };
    constexpr int kFrames = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t idleCount = 0;
        auto play = [&](bool halfRate) {
            GameHarness h;
            h.engine().setIdleMotionHalfRate(halfRate);
            const Watched w = c.reach(h);
            EXPECT_FALSE(w.idle.empty());
            idleCount = w.idle.size();
            std::vector<const core::Node*> all = w.idle;
            if (w.live) all.push_back(w.live);
            std::vector<Frame> frames;
            for (int i = 1; i <= kFrames; ++i) {
                c.input(h, i);
                for (const core::Node* n : w.idle) EXPECT_TRUE(n->inIdleMotion());
                EXPECT_FALSE(w.live && w.live->inIdleMotion()) << "the finger has it";
                EXPECT_FALSE(h.engine().nothingNewToShow()) << "a finger moves";
                Frame f;
                f.held = h.engine().holdsIdleMotion();
                h.frames(1);
                f.state = stateOf(h.screen());
                core::DrawList live;
                core::buildDrawList(*h.engine().runningScene(), live);
                for (const core::Node* n : all) {
                    f.drawn.push_back(drawnFor(h.engine().drawList(), n));
                    f.live.push_back(drawnFor(live, n));
                    EXPECT_FALSE(f.drawn.back().empty());
                }
                frames.push_back(std::move(f));
            }
            return frames;
        };
        const std::vector<Frame> full = play(false), half = play(true);
        ASSERT_EQ(full.size(), half.size());
        int held = 0, behind = 0;
        for (size_t i = 1; i < half.size() && !HasFailure(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            EXPECT_EQ(half[i].state, full[i].state) << "the game steps the same";
            EXPECT_FALSE(full[i].held);
            EXPECT_EQ(full[i].drawn, full[i].live) << "off, everything is drawn as it is";
            held += half[i].held;
            for (size_t n = 0; n < half[i].drawn.size(); ++n) {
                if (n < idleCount && half[i].held) {
                    EXPECT_EQ(half[i].drawn[n], half[i - 1].drawn[n]) << "an idle motion holds off the grid";
                    behind += half[i].drawn[n] != half[i].live[n];
                } else {
                    EXPECT_EQ(half[i].drawn[n], half[i].live[n]) << (n < idleCount ? "on the grid" : "the finger's piece");
                }
            }
        }
        EXPECT_GT(behind, kFrames / 4) << "the held motions did move";
        EXPECT_GE(held, kFrames / 2 - 1) << "every second frame is off the grid";
        EXPECT_LE(held, kFrames / 2);
    }
}

}  // namespace
