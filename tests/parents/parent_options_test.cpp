// Each option of the parents' corner, on and off, through the engine's clock and input path.
// Off must be the game as it always was; on, the option's own behaviour.

#include <cmath>

#include "app/screens.h"
#include "menus/hello_world.h"
#include "menus/level_screen.h"
#include "parents_support.h"

namespace {

using namespace parents_support;
using namespace level_play;
using Strings = std::vector<std::string>;

core::SettingsMap only(std::string_view key, int value) { return {{std::string(key), value}}; }

// ---- the rules value ----

TEST(PlayRules, AllOffIsTheGamesOwnNumbers) {
    const game::PlayRules r = game::PlayRules::from({});
    EXPECT_EQ(r, game::PlayRules{});
    EXPECT_FALSE(r.snapInsideSilhouette);
    EXPECT_EQ(r.snapRadius, 0);
    EXPECT_EQ(r.snapGlide, 0);
    EXPECT_EQ(r.missGlide, 0);
    EXPECT_EQ(r.missSound, "wrongShape.mp3");
    EXPECT_FALSE(r.followAtAnySpeed);
    EXPECT_EQ(r.hintDelay, 0);
    EXPECT_EQ(r.celebrationEnd, 15);
    EXPECT_EQ(r.backHold, 0);
}

TEST(PlayRules, OptionsReadFromTheStoreAndIgnoreStrangeValues) {
    core::SettingsStore store;
    EXPECT_EQ(game::readParentOptions(store), game::ParentOptions{});
    store.setInt(game::option_key::kHints, 1);
    store.setInt(game::option_key::kChildLock, 7);  // not 1: off
    store.setInt(game::option_key::kVolume, 9);     // out of range: full
    const game::ParentOptions o = game::readParentOptions(store);
    EXPECT_TRUE(o.hints);
    EXPECT_FALSE(o.childLock);
    EXPECT_EQ(o.volume, game::EffectsVolume::Full);
    store.setInt(game::option_key::kVolume, 2);
    EXPECT_EQ(game::readParentOptions(store).volume, game::EffectsVolume::Off);
}

// ---- short celebration ----

TEST(ShortCelebration, NextComesAfterFiveSecondsInsteadOfFifteen) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        TempSettings settings;
        settings.write(only(game::option_key::kShortCelebration, on ? 1 : 0));
        GameHarness h(withFile(settings));
        h.startLevel(1);
        h.wait(1.0);
        placeAll(h);
        auto& s = scene(h);
        h.wait(4.9);
        EXPECT_EQ(s.nextButton->opacity(), 0);
        EXPECT_FALSE(balloons(h).empty()) << "balloons rise all the same";
        h.wait(0.1);
        EXPECT_EQ(s.nextButton->opacity(), on ? 255 : 0);
        h.wait(10);
        EXPECT_EQ(s.nextButton->opacity(), 255);
        // The Next tap works as ever.
        h.tap(950, 65);
        h.frames(1);
        EXPECT_EQ(h.screenName(), "Level2");
    }
}

// ---- sound ----

TEST(EffectsVolume, LaunchSetsTheStoredVolume) {
    const struct {
        int stored;
        const char* call;
    } cases[] = {{-1, "effects-volume 1"}, {0, "effects-volume 1"}, {1, "effects-volume 0.3"}, {2, "effects-volume 0"}};
    for (const auto& c : cases) {
        TempSettings settings;
        if (c.stored >= 0) settings.write(only(game::option_key::kVolume, c.stored));
        GameHarness h(withFile(settings));
        const Strings audio = h.takeAudio();
        EXPECT_EQ(countOf(audio, c.call), 1) << "stored " << c.stored;
        EXPECT_EQ(int(std::count_if(audio.begin(), audio.end(), [](const std::string& a) { return a.starts_with("effects-volume"); })), 1);
    }
}

// ---- keep the shapes' shape ----

// The draw list's background quad, in the list's own units, and the list's area.
struct Drawn {
    core::Size area;
    core::Rect background;
};
Drawn drawn(GameHarness& h) {
    const core::DrawList& list = h.engine().drawList();
    const auto& c = list.quads.front().corners;
    return {list.designSize, {c[0].x, c[0].y, c[3].x, c[3].y}};
}

TEST(KeepShape, WideSurfacesKeepTheBoardsProportionsAndTouchesFollow) {
    const struct {
        int w, h;
        bool on;
    } cases[] = {{1366, 768, false}, {1366, 768, true}, {1280, 800, true}, {1024, 768, true}, {768, 1024, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.on ? " on" : " off"));
        TempSettings settings;
        settings.write(only(game::option_key::kKeepShape, c.on ? 1 : 0));
        GameHarness h(withFile(settings, c.w, c.h));
        h.wait(2);
        // Screens lay out in design units either way.
        EXPECT_EQ(h.engine().windowSize(), (core::Size{1024, 768}));
        const Drawn d = drawn(h);
        // Pixels per design unit, on each axis of the surface.
        const float perX = float(c.w) / d.area.width, perY = float(c.h) / d.area.height;
        const float boardW = d.background.width() * perX, boardH = d.background.height() * perY;
        if (c.on) {
            EXPECT_NEAR(boardW / boardH, 1024.0f / 768.0f, 0.01f) << "a circle stays a circle";
            EXPECT_NEAR(d.background.minX * perX, (float(c.w) - boardW) / 2, 0.5f) << "centred";
            EXPECT_NEAR(d.background.minY * perY, (float(c.h) - boardH) / 2, 0.5f);
        } else {
            EXPECT_EQ(d.area, (core::Size{1024, 768}));
            EXPECT_EQ(boardW, float(c.w));
            EXPECT_EQ(boardH, float(c.h));
        }
        // A raw touch where Play is drawn reaches Play.
        const float px = (d.background.minX + 730) * perX;
        const float py = float(c.h) - (d.background.minY + 195) * perY;
        const core::TouchInput finger{0, {px, py}};
        h.engine().touches(core::TouchPhase::Began, {&finger, 1});
        h.engine().touches(core::TouchPhase::Ended, {&finger, 1});
        h.wait(0.7);
        EXPECT_EQ(h.screenName(), "LevelScreen");
    }
}

TEST(KeepShape, TheStripsShowTheBackgroundDimmedOverAnythingOutsideTheBoard) {
    TempSettings settings;
    settings.write(only(game::option_key::kKeepShape, 1));
    GameHarness h(withFile(settings, 1366, 768));
    h.startLevel(1);  // the pieces wait above the board before they fall
    const core::DrawList& list = h.engine().drawList();
    ASSERT_GE(list.quads.size(), 3u);
    const core::Quad& left = list.quads[list.quads.size() - 2];
    const core::Quad& right = list.quads.back();
    EXPECT_EQ(left.texture, list.quads.front().texture);
    EXPECT_EQ(left.corners[0], (core::Vec2{0, 0}));
    EXPECT_EQ(right.corners[3].x, list.designSize.width);
    EXPECT_LT(left.color.r, 255) << "dimmed";
    // A touch in a strip lands outside the board.
    EXPECT_LT(h.engine().pixelToView({10, 300}).x, 0);
}

// ---- child lock ----

enum class Leave { Tap, HoldTwoSeconds, HoldThenLift, SlideOff, BackOnce, BackTwice, BackTwiceSlowly };

struct LockCase {
    const char* name;
    Leave how;
    bool leavesWhenLocked;
};

// Plays `how` on the back button of the running screen (at `button`).
void play(GameHarness& h, Leave how, core::Vec2 button) {
    switch (how) {
        case Leave::Tap: h.tap(button.x, button.y); break;
        case Leave::HoldTwoSeconds:
            h.down(button.x, button.y);
            h.wait(2.05);
            h.up(button.x, button.y);
            break;
        case Leave::HoldThenLift:
            h.down(button.x, button.y);
            h.wait(1.5);
            h.up(button.x, button.y);
            h.wait(1);
            break;
        case Leave::SlideOff:
            h.down(button.x, button.y);
            h.wait(0.5);
            h.move(button.x - 200, button.y - 200);
            h.wait(2);
            h.up(button.x - 200, button.y - 200);
            break;
        case Leave::BackOnce:
            h.back();
            h.wait(2.5);
            break;
        case Leave::BackTwice:
            h.back();
            h.wait(1);
            h.back();
            break;
        case Leave::BackTwiceSlowly:
            h.back();
            h.wait(2.2);
            h.back();
            break;
    }
    h.wait(0.6);  // level select's back button leaves after its 0.5 s
}

TEST(ChildLock, BackButtonsAndTheBackKeyNeedAHoldOrASecondPress) {
    const LockCase cases[] = {
        {"tap", Leave::Tap, false},
        {"hold 2 s", Leave::HoldTwoSeconds, true},
        {"hold 1.5 s", Leave::HoldThenLift, false},
        {"slide off", Leave::SlideOff, false},
        {"Back once", Leave::BackOnce, false},
        {"Back twice within 2 s", Leave::BackTwice, true},
        {"Back twice 2.2 s apart", Leave::BackTwiceSlowly, false},
    };
    for (const LockCase& c : cases)
        for (bool locked : {false, true}) {
            // Unlocked, the first press leaves and the second acts on the next screen.
            if (!locked && (c.how == Leave::BackTwice || c.how == Leave::BackTwiceSlowly)) continue;
            SCOPED_TRACE(std::string(c.name) + (locked ? ", locked" : ", unlocked"));
            const bool touch = c.how == Leave::Tap || c.how == Leave::HoldTwoSeconds || c.how == Leave::HoldThenLift ||
                               c.how == Leave::SlideOff;
            // Unlocked, every way leaves at once (a slide still began on the button).
            const bool leaves = locked ? c.leavesWhenLocked : true;
            {
                TempSettings settings;
                settings.write(only(game::option_key::kChildLock, locked ? 1 : 0));
                GameHarness h(withFile(settings));
                h.startLevel(3);
                h.wait(1);
                play(h, c.how, {950, 630});
                h.frames(1);
                EXPECT_EQ(h.screenName(), leaves ? "LevelScreen" : "Level3") << "level";
            }
            {
                TempSettings settings;
                settings.write(only(game::option_key::kChildLock, locked ? 1 : 0));
                GameHarness h(withFile(settings));
                h.engine().replaceScene(game::levelSelectScene());
                h.frames(1);
                play(h, c.how, {50, 620});
                h.frames(1);
                EXPECT_EQ(h.screenName(), leaves ? "HelloWorld" : "LevelScreen") << "level select";
            }
            if (!touch) {
                TempSettings settings;
                settings.write(only(game::option_key::kChildLock, locked ? 1 : 0));
                GameHarness h(withFile(settings));
                h.wait(1);
                play(h, c.how, {});
                EXPECT_EQ(h.engine().ended(), leaves) << "main screen";
            }
        }
}

TEST(ChildLock, ARingFillsAroundTheHeldButtonAndGoesWithTheFinger) {
    TempSettings settings;
    settings.write(only(game::option_key::kChildLock, 1));
    GameHarness h(withFile(settings));
    h.startLevel(2);
    h.wait(1);
    auto& s = scene(h);
    h.down(950, 630);
    ASSERT_NE(s.backRing(), nullptr);
    EXPECT_EQ(s.backRing()->position(), s.backButton->position());
    EXPECT_GT(s.backRing()->z(), s.backButton->z());
    const std::string first = s.backRing()->imageName();
    h.wait(1);
    EXPECT_NE(s.backRing()->imageName(), first) << "it fills";
    h.up(950, 630);
    EXPECT_EQ(s.backRing(), nullptr);
    // The game goes on under the lock: a piece still snaps.
    drop(h, 1, dropZone(h, 1));
    EXPECT_EQ(s.placedCount, 1);
}

}  // namespace
