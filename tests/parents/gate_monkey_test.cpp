// The parents' gate against a toddler: a seeded monkey of taps, short holds and leaning holds
// anywhere on the main screen, through the script driver, reacting only as a parent would (back
// to the main screen when the child wandered off). And a grown-up following the words.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/tuning.h"
#include "content/gate_questions.h"
#include "engine/core/engine.h"
#include "hosts/desktop/script_driver.h"
#include "menus/parents_gate.h"

namespace {

using Command = host::ScriptCommand;
using Kind = Command::Kind;

Command touch(Kind kind, float x, float y) {
    Command c;
    c.kind = kind;
    c.x1 = x, c.y1 = y;
    return c;
}
Command frames(double seconds) {
    Command c;
    c.kind = Kind::Frame;
    c.frames = std::max(1L, std::lround(seconds * 60));
    return c;
}
Command back() {
    Command c;
    c.kind = Kind::Back;
    return c;
}

struct MonkeyFigures {
    long events = 0, gateVisits = 0, passes = 0, returns = 0;
    double seconds = 0;
};

// `events` touches: 80 % taps, 14 % holds of 0.1-1 s, 6 % leaning holds of 2-4 s, each at a
// uniform point of the screen, 0.1-0.6 s apart. Whenever the game is not on the main screen
// or the gate, it is taken back to the main screen with the Back key (a pass is counted first).
MonkeyFigures runMonkey(uint64_t seed, long events) {
    std::mt19937_64 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    MonkeyFigures f;
    std::string last = "HelloWorld";
    host::Options options;
    options.seed = seed;
    std::ostringstream out;
    const int code = host::runScript(options, [&](core::Engine& engine) {
        std::vector<Command> batch;
        const std::string now(engine.runningScreen()->screenName());
        if (now == "ParentsGate" && last != "ParentsGate") ++f.gateVisits;
        if (now == "ParentsScreen") ++f.passes;
        last = now;
        if (now != "HelloWorld" && now != "ParentsGate") {
            ++f.returns;
            batch.push_back(back());
            batch.push_back(frames(0.1));
            return batch;
        }
        if (f.events == events) return batch;
        ++f.events;
        const float x = float(uniform(0, 1024)), y = float(uniform(0, 768));
        const double kind = uniform(0, 1);
        batch.push_back(touch(Kind::Down, x, y));
        if (kind >= 0.80) batch.push_back(frames(kind < 0.94 ? uniform(0.1, 1.0) : uniform(2.0, 4.0)));
        batch.push_back(touch(Kind::Up, x, y));
        batch.push_back(frames(uniform(0.1, 0.6)));
        return batch;
    }, out);
    EXPECT_EQ(code, 0);
    return f;
}

// Seeded and long, not timed: the figure is a count, the same on every machine.
TEST(GateMonkey, AHundredThousandTouchesOpenTheGateAtMostOnce) {
    const MonkeyFigures f = runMonkey(1, 100'000);
    std::printf("gate monkey, seed 1: %ld touches, %ld gate visits, %ld passes, %ld returns to the main screen\n",
                f.events, f.gateVisits, f.passes, f.returns);
    EXPECT_EQ(f.events, 100'000);
    EXPECT_GT(f.gateVisits, 0) << "the monkey reached the gate at all";
    EXPECT_LE(f.passes, 1);
}

// A grown-up holds the padlock, reads the sum and types two digits, a half second each.
TEST(GateMonkey, AGrownUpFollowingTheWordsGetsInWithinFourSeconds) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        host::Options options;
        options.seed = seed;
        std::ostringstream out;
        int step = 0;
        double inAt = -1;
        host::runScript(options, [&](core::Engine& engine) {
            std::vector<Command> batch;
            const std::string now(engine.runningScreen()->screenName());
            if (now == "ParentsScreen" && inAt < 0) inAt = engine.time() - 1;  // from the first touch
            switch (step++) {
                case 0: batch.push_back(frames(1)); break;  // the main screen settles
                case 1:
                    batch.push_back(touch(Kind::Down, 60, 60));
                    batch.push_back(frames(game::kTuning.padlockHold + 0.1));
                    batch.push_back(touch(Kind::Up, 60, 60));
                    batch.push_back(frames(0.5));  // reading the words
                    break;
                case 2: {
                    auto* gate = dynamic_cast<game::ParentsGate*>(engine.runningScreen());
                    if (!gate) break;
                    for (char d : std::to_string(gate->answer)) {
                        const core::Vec2 at = gate->keys[size_t(d - '0')]->position();  // design units at 1024 × 768
                        batch.push_back(touch(Kind::Down, at.x, at.y));
                        batch.push_back(touch(Kind::Up, at.x, at.y));
                        batch.push_back(frames(0.5));
                    }
                    break;
                }
                default: break;
            }
            return batch;
        }, out);
        ASSERT_GE(inAt, 0) << "got in";
        EXPECT_LE(inAt, 4.0);
    }
}

}  // namespace
