// Level select through the real engine: the grid, the stars, the touch order, the back button's
// delayed return and the Back key.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/screens.h"
#include "menus/hello_world.h"
#include "menus/level_screen.h"
#include "tests/support/game_harness.h"

namespace {

using testing_support::GameHarness;
using Strings = std::vector<std::string>;

constexpr core::Vec2 kBack{50, 620};

// Starts level select the way every screen change happens: at the next frame.
game::LevelScreen& openLevelSelect(GameHarness& h) {
    // The swap happens inside the next frame, so the running screen is still the old one until
    // frames(1) has run.
    h.engine().replaceScene(game::levelSelectScene());
    h.frames(1);
    // Drains what start-up and the build recorded, so a later takeAudio or takeUrls holds only
    // what the test itself caused.
    h.takeAudio();
    h.takeUrls();
    // Casting to a reference throws if another screen is running, so a failed change stops the
    // test here. The reference is good only until level select is replaced; tests read from it
    // before the frame that swaps screens.
    return dynamic_cast<game::LevelScreen&>(h.screen());
}

// A point in no level button's box and not in the back button's.
bool inNoButton(const game::LevelScreen& s, core::Vec2 p) {
    if (s.backButton->boundingBox().contains(p)) return false;
    for (const auto* b : s.levelButtons)
        if (b->boundingBox().contains(p)) return false;
    return true;
}

TEST(LevelScreen, LaysOutTheGridWithTagsAndStarsOverTheButtons) {
    struct Place {
        float x, y;
    };
    // Four rows from the top down, in level order: 4 buttons at y 565, 5 at 405, 5 at 245 and 3 at
    // 90, which makes 17.
    const Place grid[17] = {{200, 565}, {410, 565}, {620, 565}, {830, 565}, {110, 405}, {310, 405},
                            {510, 405}, {710, 405}, {915, 405}, {110, 245}, {310, 245}, {510, 245},
                            {710, 245}, {915, 245}, {140, 90},  {365, 90},  {590, 90}};
    GameHarness h;
    auto& s = openLevelSelect(h);
    const auto& nodes = s.children();
    // Background, back button, 17 level buttons and 17 stars make 36 nodes. It is an ASSERT
    // because the loop below indexes up to nodes[35].
    ASSERT_EQ(nodes.size(), 2u + 2 * 17);
    EXPECT_EQ(dynamic_cast<core::Sprite&>(*nodes[0]).imageName(), "bg_levelscreen.png");
    EXPECT_EQ(nodes[0]->position(), (core::Vec2{512, 384}));
    EXPECT_EQ(nodes[0]->z(), 0);
    EXPECT_EQ(nodes[1].get(), s.backButton);
    EXPECT_EQ(s.backButton->imageName(), "btnBack.png");
    EXPECT_EQ(s.backButton->position(), kBack);
    EXPECT_EQ(s.backButton->z(), 1);

    for (int n = 1; n <= 17; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const core::Sprite& button = *s.levelButtons[size_t(n - 1)];
        const core::Sprite& star = *s.completionStars[size_t(n - 1)];
        // Level 1 sits at index 2 and level 17 at index 18, after the background (0) and the back
        // button (1).
        EXPECT_EQ(nodes[size_t(1 + n)].get(), &button) << "buttons follow the back button in level order";
        EXPECT_EQ(button.imageName(), "level" + std::to_string(n) + ".png");
        EXPECT_EQ(button.tag(), 100 + n);
        EXPECT_EQ(button.z(), 1);
        EXPECT_EQ(button.position(), (core::Vec2{grid[n - 1].x, grid[n - 1].y}));
        EXPECT_EQ(button.scaleX(), 1.0f);
        EXPECT_EQ(button.scaleY(), 1.0f);
        EXPECT_EQ(s.childByTag(100 + n), &button);
        EXPECT_EQ(star.z(), 2);
        EXPECT_EQ(star.position(), button.position());
        EXPECT_EQ(star.imageName(), "star_dark.png") << "nothing stored yet";
        // The stars take up where the buttons end: level 1's at index 19, level 17's at index 35.
        EXPECT_EQ(nodes[size_t(18 + n)].get(), &star) << "stars are drawn over every button";
    }
    EXPECT_EQ(s.chosenLevel, 0);
}

TEST(LevelScreen, StarIsLitExactlyForAStoredOne) {
    // Level → stored value; nullopt leaves the key out.
    const std::optional<int> stored[17] = {std::nullopt, 0, 1, 2, -1, 1, std::nullopt, 100, 1,
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, 0, 1};
    GameHarness h;
    // The keys must be in the store before level select is opened, because the stars take their
    // image when the screen is built.
    for (int n = 1; n <= 17; ++n)
        if (stored[n - 1]) h.engine().settings().setInt("Level" + std::to_string(n), *stored[n - 1]);
    auto& s = openLevelSelect(h);
    for (int n = 1; n <= 17; ++n) {
        // An empty optional never equals 1, so a missing key expects a dark star, just as 0, 2, -1
        // and 100 do. Levels 3, 6, 9 and 17 are the lit ones.
        const bool lit = stored[n - 1] == 1;
        EXPECT_EQ(s.completionStars[size_t(n - 1)]->imageName(), lit ? "star_light.png" : "star_dark.png")
            << "level " << n;
    }
}

TEST(LevelScreen, ReadsTheKeysAndAsksForTheAdvertEachTimeItIsBuilt) {
    GameHarness h;
    auto& first = openLevelSelect(h);
    EXPECT_EQ(first.completionStars[5]->imageName(), "star_dark.png");
    h.engine().settings().setInt("Level6", 1);
    h.engine().replaceScene(game::levelSelectScene());
    // Checked before any frame runs: the request goes out when the scene is built, not when it is
    // swapped in.
    EXPECT_EQ(h.takeUrls(), Strings{"Admob_Intertitial"});
    h.frames(1);
    // The frame above replaced the first screen, so its reference must not be used from here on.
    auto& second = dynamic_cast<game::LevelScreen&>(h.screen());
    EXPECT_EQ(second.completionStars[5]->imageName(), "star_light.png");
}

TEST(LevelScreen, TouchOrderIsBackButtonThenLevelsUpwardsAndTheFirstHitWins) {
    // Each case moves one button onto another; the tap lands where both are.
    struct Case {
        const char* name;
        int moved;          // level whose button is moved
        int onto;           // level whose place it goes to (0: the back button's)
        int chosenLevel;    // what the touch must store
        const char* scene;  // running a frame later
    };
    // A pair is tried with the higher level moved onto the lower and the other way round, so that
    // position cannot explain the winner. Level 1 expects chosenLevel 0 because levels 1 and 2
    // start without storing a choice.
    const Case cases[] = {
        {"back button beats a level button under it", 9, 0, 0, "LevelScreen"},
        {"level 4 beats level 9 on top of it", 9, 4, 4, "Level4"},
        {"level 4 beats level 9 under it", 4, 9, 4, "Level4"},
        {"level 3 beats level 17", 17, 3, 3, "Level3"},
        {"level 1 beats level 2", 2, 1, 0, "Level1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        auto& s = openLevelSelect(h);
        const core::Vec2 at = c.onto ? s.levelButtons[size_t(c.onto - 1)]->position() : kBack;
        // Only the position changes. The button keeps its place in levelButtons and among the
        // children, and that order is what decides the hit.
        s.levelButtons[size_t(c.moved - 1)]->setPosition(at);
        h.tap(at.x, at.y);
        const bool returns = c.onto == 0;
        // The screen's own state has to be read before the frame below, which may replace the
        // screen with a level.
        EXPECT_EQ(s.chosenLevel, c.chosenLevel);
        EXPECT_EQ(s.timers().pending("goBackToMainScreen"), returns);
        const Strings audio = h.takeAudio();
        EXPECT_EQ(std::count(audio.begin(), audio.end(), "play nextPreviousBtnClick.mp3"), returns ? 1 : 0);
        // One frame is enough to swap in a level, but far short of the back button's half second,
        // so that case still shows level select.
        h.frames(1);
        EXPECT_EQ(h.screenName(), c.scene);
    }
}

TEST(LevelScreen, StarsBackgroundAndEmptySpaceDoNotReact) {
    GameHarness h;
    auto& s = openLevelSelect(h);
    // A star moved off its button is not a target.
    const core::Vec2 empty{1010, 750};
    // Guards the test itself: if the layout ever put a button here, the tap would hit it and the
    // star would prove nothing.
    ASSERT_TRUE(inNoButton(s, empty));
    s.completionStars[4]->setPosition(empty);
    h.tap(empty.x, empty.y);
    // Twice the back button's delay, so a return started by mistake would have shown by now.
    h.wait(1.0);
    EXPECT_EQ(&h.screen(), &s);
    EXPECT_EQ(s.chosenLevel, 0);
    EXPECT_EQ(s.timers().size(), 0u);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_FALSE(h.engine().sceneChangePending());
}

TEST(LevelScreen, GoToLevelScreenStartsOnlyLevelsThreeToSeventeen) {
    struct Case {
        int chosen;
        bool starts;
    };
    // The values sit on both sides of each limit: 2 and 3 at the lower end, 17 and 18 at the
    // upper.
    const Case cases[] = {{-1, false}, {0, false}, {1, false}, {2, false}, {3, true}, {17, true}, {18, false}};
    for (const Case& c : cases) {
        GameHarness h;
        auto& s = openLevelSelect(h);
        // Sets the field directly, without a touch, so that values no button can store are tried
        // as well.
        s.chosenLevel = c.chosen;
        s.goToLevelScreen();
        h.frames(1);
        EXPECT_EQ(h.screenName(), c.starts ? "Level" + std::to_string(c.chosen) : "LevelScreen")
            << "chosenLevel " << c.chosen;
    }
}

TEST(LevelScreen, EveryLevelButtonStartsItsLevelAtOnceAndSilently) {
    for (int n = 1; n <= 17; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        GameHarness h;
        auto& s = openLevelSelect(h);
        const core::Vec2 at = s.levelButtons[size_t(n - 1)]->position();
        h.tap(at.x, at.y);
        EXPECT_EQ(s.chosenLevel, n >= 3 ? n : 0) << "levels 1 and 2 start directly";
        // No press animation runs on a level button, unlike the back button, which grows when
        // touched.
        EXPECT_EQ(s.levelButtons[size_t(n - 1)]->actionCount(), 0u);
        // The tap only requests the change; level select stays the running screen until the next
        // frame, which is why s could still be read above.
        EXPECT_EQ(h.screenName(), "LevelScreen");
        h.frames(1);
        EXPECT_EQ(h.screenName(), "Level" + std::to_string(n));
        // The only sound is the level's own start-up click.
        EXPECT_EQ(h.takeAudio(), Strings{"play levelButtonClick.wav"});
    }
}

TEST(LevelScreen, BackButtonTwiceReplaysThePressButReturnsOnceAfterHalfASecond) {
    GameHarness h;
    auto& s = openLevelSelect(h);
    h.tap(kBack.x, kBack.y);
    h.frames(12);  // 0.2 s
    h.tap(kBack.x, kBack.y);
    EXPECT_EQ(h.takeAudio(), (Strings{"play nextPreviousBtnClick.mp3", "play nextPreviousBtnClick.mp3"}));
    h.frames(17);  // 29 frames after the first touch
    EXPECT_FALSE(h.engine().sceneChangePending());
    // The 30th frame fires the timer, which only requests the main screen. The swap itself takes
    // the one further frame below.
    h.frames(1);  // 0.5 s after the first touch
    EXPECT_TRUE(h.engine().sceneChangePending());
    // The first press would be shrinking (1.17); the second, 0.3 s after its start, peaks.
    EXPECT_FLOAT_EQ(s.backButton->scaleX(), 1.5f);
    EXPECT_FLOAT_EQ(s.backButton->scaleY(), 1.5f);
    h.frames(1);
    ASSERT_EQ(h.screenName(), "HelloWorld");
    const core::Layer* main = &h.screen();
    // A return counted from the second touch would be due 0.7 s after the first. Waiting well past
    // that and finding the same screen object shows that the second touch added no return of its
    // own.
    h.wait(2.0);
    EXPECT_EQ(&h.screen(), main);
    EXPECT_TRUE(h.takeAudio().empty()) << "the return stops no sound";
    EXPECT_EQ(h.takeUrls().size(), 1u);
}

TEST(LevelScreen, BackButtonPressGrowsToOneAndAHalfAndShrinksBack) {
    struct Case {
        int frame;
        float scale;
    };
    // Growth is linear over 18 frames (0.3 s): frame 9 is halfway up, 1 + 0.5 * 9/18 = 1.25, and
    // frame 27 is halfway down again. The cases stop there because the return fires at frame 30
    // and the screen is gone a frame later.
    const Case cases[] = {{0, 1}, {9, 1.25f}, {18, 1.5f}, {27, 1.25f}};
    GameHarness h;
    auto& s = openLevelSelect(h);
    h.tap(kBack.x, kBack.y);
    int at = 0;
    for (const Case& c : cases) {
        // The frames are counted from the tap, so each case runs only the difference from the one
        // before: 0, 9, 9 and 9.
        h.frames(c.frame - at);
        at = c.frame;
        EXPECT_FLOAT_EQ(s.backButton->scaleX(), c.scale) << "frame " << c.frame;
        EXPECT_FLOAT_EQ(s.backButton->scaleY(), c.scale) << "frame " << c.frame;
    }
}

TEST(LevelScreen, LevelTouchedWhileTheReturnIsPendingWins) {
    GameHarness h;
    auto& s = openLevelSelect(h);
    h.tap(kBack.x, kBack.y);
    // 0.2 s in, with 0.3 s of the return still to run.
    h.frames(12);
    const core::Vec2 at = s.levelButtons[2]->position();
    h.tap(at.x, at.y);
    h.frames(1);
    ASSERT_EQ(h.screenName(), "Level3");
    const core::Layer* level = &h.screen();
    h.wait(2.0);
    EXPECT_EQ(&h.screen(), level) << "the pending return went away with level select";
}

TEST(LevelScreen, BackKeySilencesEffectsAndReturnsAtOnce) {
    GameHarness h;
    openLevelSelect(h);
    h.tap(kBack.x, kBack.y);  // a delayed return is pending too
    h.frames(6);
    // Drops the back button's click, so that the list below holds only what the Back key does.
    h.takeAudio();
    h.back();
    EXPECT_EQ(h.takeAudio(), Strings{"stop-all"});
    h.frames(1);
    ASSERT_EQ(h.screenName(), "HelloWorld");
    EXPECT_EQ(h.takeUrls().size(), 1u);
    const core::Layer* main = &h.screen();
    h.wait(2.0);
    EXPECT_EQ(&h.screen(), main) << "the back button's return died with level select";
    EXPECT_EQ(h.takeUrls().size(), 0u);
}

}  // namespace
