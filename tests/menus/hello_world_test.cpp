// The main screen through the real engine: its timeline, its one touch target and its Back key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/particle_system.h"
#include "engine/core/settings_store.h"
#include "menus/hello_world.h"
#include "menus/level_screen.h"
#include "tests/support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;
using Strings = std::vector<std::string>;

constexpr core::Vec2 kPlay{730, 195};

game::HelloWorld& mainScreen(GameHarness& h) { return dynamic_cast<game::HelloWorld&>(h.screen()); }

// Half the Play button's unscaled size: the box at scale 1 reaches this far from its centre.
core::Size halfSize(const core::Sprite& s) { return {s.contentSize().width * 0.5f, s.contentSize().height * 0.5f}; }

TEST(HelloWorld, BuildsItsNodesInDrawOrderAndAsksForTheAdvert) {
    GameHarness h;
    ASSERT_EQ(h.screenName(), "HelloWorld");
    auto& s = mainScreen(h);
    EXPECT_EQ(h.takeUrls(), Strings{SHAPE_AD_UNIT_ID});

    const auto& nodes = s.children();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0].get(), s.backgroundSprite);
    EXPECT_EQ(nodes[1].get(), s.titleSprite);
    EXPECT_EQ(nodes[2].get(), s.confetti);
    EXPECT_EQ(nodes[3].get(), s.playButton);
    EXPECT_EQ(nodes[4].get(), s.parentsButton);  // the parents' corner, the one addition

    EXPECT_EQ(s.backgroundSprite->imageName(), "bg_mainscreen.png");
    EXPECT_EQ(s.backgroundSprite->position(), (core::Vec2{512, 384}));
    EXPECT_EQ(s.backgroundSprite->z(), 0);
    EXPECT_EQ(s.titleSprite->imageName(), "title.png");
    EXPECT_EQ(s.titleSprite->z(), 1);
    EXPECT_EQ(s.confetti->fileName(), "fallingConfeti.plist");
    EXPECT_EQ(s.confetti->position(), (core::Vec2{512, 700}));
    EXPECT_EQ(s.confetti->z(), 1);
    EXPECT_EQ(s.playButton->imageName(), "btnPlay.png");
    EXPECT_EQ(s.playButton->position(), kPlay);
    EXPECT_EQ(s.playButton->z(), 1);
    EXPECT_EQ(s.playButton->scaleX(), 0.0f);
    EXPECT_EQ(s.playButton->scaleY(), 0.0f);
    EXPECT_TRUE(s.touchEnabled());
    EXPECT_TRUE(s.backKeyEnabled());
}

TEST(HelloWorld, TitleDropsPastItsPlaceAndBouncesBack) {
    struct Case {
        int frame;
        float y;
    };
    // 12 frames = 0.2 s per move.
    const Case cases[] = {{0, 1200}, {6, 830}, {12, 460}, {18, 500}, {24, 540}, {60, 540}, {600, 540}};
    GameHarness h;
    auto& title = *mainScreen(h).titleSprite;
    int at = 0;
    for (const Case& c : cases) {
        h.frames(c.frame - at);
        at = c.frame;
        EXPECT_FLOAT_EQ(title.y(), c.y) << "frame " << c.frame;
        EXPECT_EQ(title.x(), 512.0f) << "frame " << c.frame;
    }
}

TEST(HelloWorld, PlayButtonPopsInThenPulsesForEver) {
    struct Case {
        double t;
        float scale;
    };
    // Pop-in to 1.2 by 1.0 s; from 1.2 s the pulse (started later, so applied last) sets the
    // scale: 0.9 at 2.0 s, 1 at 2.8 s, and so on every 2.8 s.
    const Case cases[] = {{0.25, 0},  {0.5, 0},        {0.75, 0.6f}, {1.0, 1.2f}, {2.0, float(0.9)},
                          {2.8, 1},   {4.0, 1},        {4.8, float(0.9)}, {5.6, 1}, {7.6, float(0.9)},
                          {28.0, 1},  {29.2 + 0.8, float(0.9)}};
    GameHarness h;
    auto& play = *mainScreen(h).playButton;
    double at = 0;
    for (const Case& c : cases) {
        h.wait(c.t - at);
        at = c.t;
        EXPECT_FLOAT_EQ(play.scaleX(), c.scale) << "t " << c.t;
        EXPECT_FLOAT_EQ(play.scaleY(), c.scale) << "t " << c.t;
    }
}

TEST(HelloWorld, ConfettiKeepsFallingWhateverItsFileSays) {
    // A confetti file that would stop after half a second on its own.
    const auto dir = std::filesystem::temp_directory_path() / ("shape-confetti-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "fallingConfeti.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>40</real>
<key>duration</key><real>0.5</real>
<key>particleLifespan</key><real>2</real>
<key>speed</key><real>50</real>
<key>angle</key><real>270</real>
<key>textureFileName</key><string>confetti.png</string>
</dict></plist>)";
    {
        HarnessOptions options;
        options.assets = dir;
        GameHarness h(options);
        auto& confetti = *mainScreen(h).confetti;
        EXPECT_EQ(confetti.def().duration, -1.0f);
        h.wait(120);
        EXPECT_TRUE(confetti.active());
        EXPECT_FALSE(confetti.particles().empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(HelloWorld, PlayAtScaleZeroIsHitOnlyAtItsCentre) {
    GameHarness h;
    h.wait(0.25);
    h.tap(kPlay.x + 1, kPlay.y);
    h.tap(kPlay.x, kPlay.y - 1);
    EXPECT_EQ(h.takeAudio(), (Strings{"music-volume 0.2", "effects-volume 1"}));
    h.tap(kPlay.x, kPlay.y);
    EXPECT_EQ(h.takeAudio(), Strings{"play play_btn_click.mp3"});
}

TEST(HelloWorld, PlayTouchAreaFollowsThePulseAndThePress) {
    GameHarness h;
    auto& play = *mainScreen(h).playButton;
    const core::Size half = halfSize(play);
    h.takeAudio();
    auto hits = [&](float dx) {
        h.tap(kPlay.x + dx, kPlay.y);
        const bool hit = !h.takeAudio().empty();
        // Keep the pending move to level select from firing between the probes.
        mainScreen(h).timers().cancelAll();
        return hit;
    };

    h.wait(1.0);  // scale 1.2: the box reaches 1.2 half-widths out
    EXPECT_TRUE(hits(half.width * 1.2f));
    EXPECT_FALSE(hits(half.width * 1.2f + 1));
    EXPECT_TRUE(hits(half.width * 1.1f));
    // The press runs from there: 2.0 after 0.3 s, whatever the pulse does meanwhile.
    h.wait(0.3);
    EXPECT_FLOAT_EQ(play.scaleX(), 2.0f);
    EXPECT_TRUE(hits(half.width * 1.9f));

    // Every press is over by 1.9 s; the pulse reaches 0.9 again at 4.8 s.
    h.wait(4.8 - 1.3);
    EXPECT_FLOAT_EQ(play.scaleX(), float(0.9));
    EXPECT_FALSE(hits(half.width * 0.95f));
    EXPECT_TRUE(hits(half.width * 0.9f));  // the edge itself counts
}

TEST(HelloWorld, SecondPlayTouchReplaysThePressButLeavesOnlyOnce) {
    GameHarness h;
    auto& play = *mainScreen(h).playButton;
    h.wait(1.0);
    h.takeAudio();
    h.takeUrls();
    h.tap(kPlay.x, kPlay.y);
    h.frames(18);  // 0.3 s: the press is at its peak
    h.tap(kPlay.x, kPlay.y);
    EXPECT_EQ(h.takeAudio(), (Strings{"play play_btn_click.mp3", "play play_btn_click.mp3"}));

    h.frames(17);  // 35 frames after the first touch: not yet
    EXPECT_TRUE(h.takeAudio().empty());
    h.frames(1);  // 0.6 s after the first touch
    EXPECT_EQ(h.takeAudio(), (Strings{"stop-all", "play nextPreviousBtnClick.mp3"}));
    // The first press has ended at 1; the second, started later, holds the button at 2.
    EXPECT_FLOAT_EQ(play.scaleX(), 2.0f);
    EXPECT_EQ(h.screenName(), "HelloWorld");  // the new scene comes in at the next frame
    h.frames(1);
    ASSERT_EQ(h.screenName(), "LevelScreen");
    const core::Layer* levelSelect = &h.screen();

    h.wait(2.0);
    EXPECT_EQ(&h.screen(), levelSelect);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_EQ(h.takeUrls(), Strings{"Admob_Intertitial"});
}

TEST(HelloWorld, BackKeyEndsAtOnceEvenWithLevelSelectPending) {
    const auto file = std::filesystem::temp_directory_path() / ("shape-end-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    {
        HarnessOptions options;
        options.settingsFile = file;
        GameHarness h(options);
        h.wait(1.0);
        h.tap(kPlay.x, kPlay.y);
        h.wait(0.2);
        // Set but not flushed: ending the application must put it on disk.
        h.engine().settings().setInt("Level4", 1);
        h.takeAudio();
        h.back();
        EXPECT_TRUE(h.engine().ended());
        EXPECT_TRUE(h.takeAudio().empty());
        h.wait(1.0);
        EXPECT_EQ(h.screenName(), "HelloWorld");
        EXPECT_TRUE(h.takeAudio().empty());
        EXPECT_EQ(h.engine().frames(), 72u);  // no frame runs after the end
    }
    EXPECT_EQ(core::SettingsStore(file).getInt("Level4"), 1);
    std::filesystem::remove(file);
}

}  // namespace

namespace {

// A page cannot quit: ended early, in the middle of the title's drop and Play's growth, the
// last picture is the main screen whole and still, not frozen half-way.
TEST(HelloWorld, EndedMidwayItsStillPictureShowsTheScreenWhole) {
    testing_support::GameHarness h;
    h.frames(6);
    h.back();
    ASSERT_TRUE(h.engine().ended());
    auto& s = dynamic_cast<game::HelloWorld&>(h.screen());
    ASSERT_GT(s.titleSprite->y(), 545) << "still dropping";
    ASSERT_LT(s.playButton->scaleX(), 0.5f) << "still growing";
    const size_t drawnBefore = h.engine().drawList().quads.size();
    h.engine().drawStill(2.0);
    EXPECT_FLOAT_EQ(s.titleSprite->y(), 540);
    EXPECT_GT(s.playButton->scaleX(), 0.85f);
    EXPECT_EQ(h.screenName(), "HelloWorld") << "no timer ran: the screen stays";
    EXPECT_GE(h.engine().drawList().quads.size(), drawnBefore) << "drawn whole";
    EXPECT_FALSE(h.engine().frame(1.0 / 60)) << "and still: the loop stays stopped";
}

}  // namespace
