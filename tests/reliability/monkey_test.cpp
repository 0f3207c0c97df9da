// The monkey over the real game: 100,000 seeded events, every invariant after every one.
// ./soak runs ten million (the soak program, tests/reliability/monkey_main.cpp).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/play_rules.h"
#include "engine/core/settings_store.h"
#include "monkey.h"
#include "monkey_report.h"

namespace {

TEST(Monkey, HundredThousandEventsBreakNoInvariant) {
    monkey::RunOptions options;
    options.seed = 1;
    options.events = 100'000;
    const monkey::RunResult result = monkey::run(options);
    std::fputs(monkey::report(options, result).c_str(), stdout);
    ASSERT_TRUE(result.clean) << monkey::report(options, result);
    EXPECT_EQ(result.stats.events, options.events);
    // A monkey that never leaves the main screen proves nothing.
    EXPECT_EQ(result.stats.screensSeen.size(), 21u);  // the parents' gate and screen too
    EXPECT_GT(result.stats.levelsCompleted, 0u);
}

// Every option of the parents' corner on from the start: gentle drops, hints, the even fit,
// the child lock, the short celebration, quiet effects, keys, the left hand, the calm screen
// and no rest. Shorter, the paths are the same.
TEST(Monkey, EveryParentOptionOnBreaksNoInvariant) {
    monkey::RunOptions options;
    options.seed = 7;
    options.events = 30'000;
    core::SettingsMap all;
    for (std::string_view key : game::option_key::kAll) all[std::string(key)] = 1;
    options.startSettings = core::serializeSettings(all);
    const monkey::RunResult result = monkey::run(options);
    ASSERT_TRUE(result.clean) << monkey::report(options, result);
    EXPECT_GT(result.stats.levelsCompleted, 0u);
}

// One switch with the highlight stepping by itself, the left hand, the calm screen and rest on:
// the monkey's keys and buttons play too.
TEST(Monkey, OneSwitchLeftHandAndCalmBreakNoInvariant) {
    monkey::RunOptions options;
    options.seed = 11;
    options.events = 20'000;
    options.startSettings = core::serializeSettings({{std::string(game::option_key::kSwitchPlay), 2},
                                                     {std::string(game::option_key::kSwitchSpeed), 2},
                                                     {std::string(game::option_key::kLeftHand), 1},
                                                     {std::string(game::option_key::kCalm), 1}});
    const monkey::RunResult result = monkey::run(options);
    ASSERT_TRUE(result.clean) << monkey::report(options, result);
    EXPECT_GT(result.stats.levelsCompleted, 0u);
}

// The checks themselves: a list that breaks an invariant must be reported, and cut down.
TEST(Monkey, ReplayFindsABrokenCompletionKey) {
    monkey::SegmentStart start;
    start.seed = 1;
    // A completion key that holds 2, left by some older build: the first check catches it.
    start.settingsText = core::serializeSettings({{"Level3", 2}});
    const auto failure = monkey::replay(start, {});
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("Level3"), std::string::npos) << *failure;
}

}  // namespace
