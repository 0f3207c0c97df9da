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

// Builds a settings map with a single entry, so a test that writes it leaves every other option
// absent from the file and sees the effect of this one alone.
core::SettingsMap only(std::string_view key, int value) { return {{std::string(key), value}}; }

// ---- the rules value ----

TEST(PlayRules, AllOffIsTheGamesOwnNumbers) {
    // Rules made from default options must equal default rules. The literal values below are
    // checked as well, because a change that moved both defaults together would still pass the
    // comparison.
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
    // An empty store has none of the keys, and that must read the same as default options.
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
    // Both runs follow one timeline, so the expectations that don't mention `on` hold for either
    // setting.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        TempSettings settings;
        settings.write(only(game::option_key::kShortCelebration, on ? 1 : 0));
        GameHarness h(withFile(settings));
        h.startLevel(1);
        h.wait(1.0);
        placeAll(h);
        auto& s = scene(h);
        // The clock counts from the last piece placed: 4.9 s is just short of the short wait, the
        // next 0.1 reaches 5.0, and the 10 after that reach 15.0, where the ordinary wait ends
        // too.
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
        // -1 stands for no stored value: no file is written for that case, and launch must then
        // behave as it does for a stored 0.
        int stored;
        const char* call;
    } cases[] = {{-1, "effects-volume 1"}, {0, "effects-volume 1"}, {1, "effects-volume 0.3"}, {2, "effects-volume 0"}};
    for (const auto& c : cases) {
        TempSettings settings;
        if (c.stored >= 0) settings.write(only(game::option_key::kVolume, c.stored));
        GameHarness h(withFile(settings));
        const Strings audio = h.takeAudio();
        EXPECT_EQ(countOf(audio, c.call), 1) << "stored " << c.stored;
        // Counts effects-volume calls of any value. A launch that set full volume first and
        // corrected it afterwards would make two calls and fail here, though the check above would
        // still find the right one.
        EXPECT_EQ(int(std::count_if(audio.begin(), audio.end(), [](const std::string& a) { return a.starts_with("effects-volume"); })), 1);
    }
}

// ---- keep the shapes' shape ----

// The draw list's background quad, in the list's own units, and the list's area.
struct Drawn {
    // Taken from the list's designSize, which is the unit of the quad corners; dividing the
    // surface's pixels by it gives the scale on each axis.
    core::Size area;
    core::Rect background;
};
// Relies on the background being the first quad drawn, and on corners 0 and 3 being its lowest and
// highest points. The list must not be empty, since front() has nothing to return then.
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
        // The window size stays 1024 by 768 even when the surface and the draw list's area differ
        // from it, so no screen has to know about the option.
        h.wait(2);
        // Screens lay out in design units either way.
        EXPECT_EQ(h.engine().windowSize(), (core::Size{1024, 768}));
        const Drawn d = drawn(h);
        // Pixels per design unit, on each axis of the surface.
        const float perX = float(c.w) / d.area.width, perY = float(c.h) / d.area.height;
        // With the option off at 1366x768 the area is 1024 units wide, so perX is about 1.334 and
        // the board is stretched to all 1366 pixels. With it on, a board filling the 768-pixel
        // height is 1024 pixels wide, which leaves (1366 - 1024) / 2 = 171 on each side. On
        // 768x1024 the spare room lies above and below instead.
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
        // Raw touches count pixels down from the top while the draw list counts up from the
        // bottom, hence the subtraction. On a plain 1024x768 surface the button at y 195 is
        // touched at pixel 768 - 195 = 573.
        const float py = float(c.h) - (d.background.minY + 195) * perY;
        const core::TouchInput finger{0, {px, py}};
        // The touch goes straight to the engine in surface pixels rather than through the
        // harness's tap, which takes design units, so the engine's own mapping from pixels to the
        // board is what gets tested.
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
    // The background and two strips make three quads at the least; the indexing from the end below
    // needs them to be there.
    ASSERT_GE(list.quads.size(), 3u);
    // The strips have to be the last two quads. Later quads are painted over earlier ones, so a
    // piece waiting outside the board is covered only if the strips come after it.
    const core::Quad& left = list.quads[list.quads.size() - 2];
    const core::Quad& right = list.quads.back();
    EXPECT_EQ(left.texture, list.quads.front().texture);
    // The left strip begins at the area's origin and the right one ends at its full width, so no
    // gap is left at the outer edges.
    EXPECT_EQ(left.corners[0], (core::Vec2{0, 0}));
    EXPECT_EQ(right.corners[3].x, list.designSize.width);
    EXPECT_LT(left.color.r, 255) << "dimmed";
    // A touch in a strip lands outside the board.
    EXPECT_LT(h.engine().pixelToView({10, 300}).x, 0);
}

// ---- child lock ----

enum class Leave { Tap, HoldTwoSeconds, HoldThenLift, SlideOff, BackOnce, BackTwice, BackTwiceSlowly };

// One way of trying to leave. `leavesWhenLocked` is consulted only for the locked run; unlocked,
// each way tried is expected to leave.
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
            // Slightly over the two seconds, so the result doesn't hang on a single frame at the
            // boundary.
            h.wait(2.05);
            h.up(button.x, button.y);
            break;
        case Leave::HoldThenLift:
            h.down(button.x, button.y);
            h.wait(1.5);
            h.up(button.x, button.y);
            // The extra second takes the clock to 2.5 s after the press. A hold that went on
            // counting after the lift would run out here and be noticed.
            h.wait(1);
            break;
        case Leave::SlideOff:
            h.down(button.x, button.y);
            h.wait(0.5);
            // The finger stays down for 2.5 s altogether, so time alone would be enough to leave;
            // only its distance from the button prevents it.
            h.move(button.x - 200, button.y - 200);
            h.wait(2);
            h.up(button.x - 200, button.y - 200);
            break;
        case Leave::BackOnce:
            h.back();
            // The key's release isn't reported in this test, so a single press followed by a long
            // silence must not be taken for a hold.
            h.wait(2.5);
            break;
        case Leave::BackTwice:
            h.back();
            h.wait(1);
            h.back();
            break;
        case Leave::BackTwiceSlowly:
            h.back();
            // 2.2 s is past the two-second window, so the second press counts as a first one
            // again.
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
            // Separates the finger gestures from the key presses. The main screen is tried with
            // the key only, in the last block.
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
                // Goes to level select directly instead of through Play. The frame that follows
                // lets the change of scene take place before the gesture starts.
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
                // There is no screen behind the main one, so leaving it shows as the engine having
                // ended rather than as another screen name.
                EXPECT_EQ(h.engine().ended(), leaves) << "main screen";
            }
        }
}

TEST(ChildLock, WhereTheHostSeesTheKeyComeUpTheBackKeyIsHeldToo) {
    const struct {
        const char* name;
        double firstHold;  // seconds the first press is held before it is let go (or not)
        // `release` sends the key's release after the first hold, and `pressAgain` starts a second
        // hold straight after it, without waiting in between.
        bool release, pressAgain;
        bool leavesLocked;
    } cases[] = {
        {"held 2 s", 2.05, false, false, true},
        {"held 1.5 s and let go", 1.5, true, false, false},
        {"let go and pressed again at once", 0.5, true, true, false},
    };
    for (const auto& c : cases)
        for (bool locked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (locked ? ", locked" : ", unlocked"));
            TempSettings settings;
            settings.write(only(game::option_key::kChildLock, locked ? 1 : 0));
            GameHarness h(withFile(settings));
            // Tells the engine that this host reports key releases. Back is then judged by how
            // long it is held, not by a second press within two seconds.
            h.engine().setBackKeyUps(true);
            h.startLevel(4);
            h.back();
            if (!locked) {
                h.frames(1);
                EXPECT_EQ(h.screenName(), "LevelScreen") << "at once";
                // The first press has already left the level, so there is no hold to examine in
                // this run.
                continue;
            }
            // The ring is there as soon as the key goes down, before any frame has run.
            EXPECT_NE(scene(h).backRing(), nullptr);
            h.wait(c.firstHold);
            h.back();  // a key repeat while held changes nothing
            if (c.release) h.engine().backKeyReleased();
            if (c.pressAgain) {
                h.back();
                // The second press comes 0.5 s after the first and would leave under the
                // press-twice rule. Here it only begins a new hold, and 1.0 s of that is too
                // short, so the level stays.
                h.wait(1.0);  // a new hold, not yet long enough
            }
            h.frames(1);
            EXPECT_EQ(h.screenName(), c.leavesLocked ? "LevelScreen" : "Level4");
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
    // The ring must exist before its position is read; the lines below would dereference a null
    // pointer otherwise.
    ASSERT_NE(s.backRing(), nullptr);
    EXPECT_EQ(s.backRing()->position(), s.backButton->position());
    EXPECT_GT(s.backRing()->z(), s.backButton->z());
    // Kept as a copy of the name, since the ring changes its picture during the next second and
    // the two are compared afterwards.
    const std::string first = s.backRing()->imageName();
    h.wait(1);
    EXPECT_NE(s.backRing()->imageName(), first) << "it fills";
    // Lifted after one second, well short of the two needed, so the level is still running for the
    // rest of the test.
    h.up(950, 630);
    EXPECT_EQ(s.backRing(), nullptr);
    // The game goes on under the lock: a piece still snaps.
    drop(h, 1, dropZone(h, 1));
    EXPECT_EQ(s.placedCount, 1);
}

// A parent holds Back while the child plays on: only the finger on Back ends the hold.
TEST(ChildLock, OnlyTheFingerHoldingBackCancelsTheRing) {
    const struct {
        const char* name;
        std::function<void(GameHarness&)> other;  // what the second finger does, 1 s into the hold
        // Serves two checks: whether the ring is still there after the other touch, and whether
        // the level is left once the full time has passed.
        bool leaves;
    } cases[] = {
        {"another finger touches and lifts", [](GameHarness& h) { h.down(500, 300, 2); h.up(500, 300, 2); }, true},
        {"another finger drags a piece", [](GameHarness& h) {
             h.down(500, 300, 2);
             h.move(600, 400, 2);
             h.frames(1);
             h.move(700, 500, 2);
             h.up(700, 500, 2);
         }, true},
        {"another finger is cancelled", [](GameHarness& h) { h.down(500, 300, 2); h.cancel(500, 300, 2); }, true},
        {"the holding finger lifts", [](GameHarness& h) { h.up(950, 630, 1); }, false},
        {"the holding finger slides off", [](GameHarness& h) { h.move(700, 400, 1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSettings settings;
        settings.write(only(game::option_key::kChildLock, 1));
        GameHarness h(withFile(settings));
        h.startLevel(3);
        h.wait(1);
        // The holding finger has id 1 and the other finger id 2. The two cases that end the hold
        // use id 1.
        h.down(950, 630, 1);
        h.wait(1);
        c.other(h);
        EXPECT_EQ(scene(h).backRing() != nullptr, c.leaves) << "the ring after the other touch";
        // 1 s before the other touch and 1.1 s after it make 2.1 s, enough for an unbroken hold.
        // Had the other touch restarted the count, 1.1 s would be too little and the case would
        // fail.
        h.wait(1.1);
        h.frames(1);
        EXPECT_EQ(h.screenName(), c.leaves ? "LevelScreen" : "Level3");
    }
}

}  // namespace

namespace {

// ---- gentle drops ----

std::unique_ptr<GameHarness> gentleLevel(TempSettings& settings, bool on, int level) {
    // The settings object belongs to the caller and has to outlive the returned harness, which
    // works from its file.
    settings.write(only(game::option_key::kGentleDrops, on ? 1 : 0));
    auto h = std::make_unique<GameHarness>(withFile(settings));
    h->startLevel(level);
    h->wait(1.0);
    return h;
}

const core::Sprite& silhouetteOf(GameHarness& h, int rank) {
    auto& s = scene(h);
    // Ranks and shape numbers both count from 1, so each is lowered by one before indexing. Rank 6
    // reads ranks[5]; if the shape there is 3, the silhouette is targets[2]. A rank of 0 would
    // index out of bounds.
    return *s.targets[size_t(s.record().ranks[size_t(rank - 1)].shape - 1)];
}

TEST(GentleDrops, ReachOfASnap) {
    // Offsets from the silhouette's centre, worked out from its own box. Level 1's silhouettes
    // are large (the box reaches past 60); level 9's sixth is small (60 reaches past the box).
    enum Where { Twenty, TwentyFive, BoxCorner, PastBoxAndSixty, FiftyFiveRight, SixtyTwoRight, DiagonalFiftySeven, DiagonalSixtyFour };
    const struct {
        const char* name;
        int level, rank;
        Where where;
        bool snapsOff, snapsOn;
    } cases[] = {
        {"20 units off", 1, 1, Twenty, true, true},
        {"25 units off", 1, 1, TwentyFive, false, true},
        {"inside a large silhouette's corner, past 60", 1, 1, BoxCorner, false, true},
        {"past the box and past 60", 1, 1, PastBoxAndSixty, false, false},
        {"55 units off a small silhouette, past its box", 9, 6, FiftyFiveRight, false, true},
        {"62 units off a small silhouette", 9, 6, SixtyTwoRight, false, false},
        // The reach is a circle: on the diagonal 45 units each way is 64 off, outside it,
        // though inside a 60-unit square.
        {"57 units off a small silhouette, on the diagonal", 9, 6, DiagonalFiftySeven, false, true},
        {"64 units off a small silhouette, on the diagonal", 9, 6, DiagonalSixtyFour, false, false},
    };
    for (const auto& c : cases)
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (on ? ", gentle" : ", plain"));
            TempSettings settings;
            auto h = gentleLevel(settings, on, c.level);
            const core::Vec2 centre = dropZone(*h, c.rank);
            const core::Rect box = silhouetteOf(*h, c.rank).boundingBox();
            core::Vec2 at = centre;
            switch (c.where) {
                case Twenty: at.x += 20; break;
                case TwentyFive: at.x += 25; break;
                case BoxCorner: at = {box.minX + 1, box.maxY - 1}; break;
                // Takes whichever reaches further right, the box's edge or the 60-unit circle, and
                // goes two units beyond, so the point is outside both.
                case PastBoxAndSixty: at = {std::max(box.maxX, centre.x + 60) + 2, centre.y}; break;
                case FiftyFiveRight: at.x += 55; break;
                case SixtyTwoRight: at.x += 62; break;
                // 40 each way is about 56.6 units from the centre, inside the circle of 60; 45
                // each way is about 63.6, outside it.
                case DiagonalFiftySeven: at = at + core::Vec2{40, 40}; break;
                case DiagonalSixtyFour: at = at + core::Vec2{45, 45}; break;
            }
            if (c.where == BoxCorner) {
                // Guards the case itself: the corner must be more than 60 away, or the circle
                // could explain the snap and the silhouette's box would go untested.
                ASSERT_GT(std::hypot(at.x - centre.x, at.y - centre.y), 60);
            }
            if (c.where == FiftyFiveRight || c.where == DiagonalFiftySeven || c.where == DiagonalSixtyFour) {
                // The opposite guard: these points must be outside the box, so that only the
                // distance from the centre can decide.
                ASSERT_FALSE(box.contains(at));
            }
            h->takeAudio();
            drop(*h, c.rank, at);
            const bool snaps = on ? c.snapsOn : c.snapsOff;
            const Strings audio = h->takeAudio();
            EXPECT_EQ(countOf(audio, "play rightShape.mp3"), snaps ? 1 : 0);
            // With gentle drops the right sound comes at the drop but the piece counts as placed
            // only on arrival, so the glide is given time to finish before counting.
            h->wait(0.5);
            EXPECT_EQ(scene(*h).placedCount, snaps ? 1 : 0);
            EXPECT_EQ(scene(*h).isPlaced(c.rank), snaps);
            if (snaps) {
                EXPECT_EQ(piece(*h, c.rank).position(), centre) << "exactly on its silhouette";
            }
        }
}

TEST(GentleDrops, ASnapGlidesInAndAMissGlidesHomeWithASoftSound) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "gentle" : "plain");
        TempSettings settings;
        auto h = gentleLevel(settings, on, 1);
        auto& s = scene(*h);
        const core::Vec2 centre = dropZone(*h, 1);
        // 15 units off is within the reach of both settings, so the runs differ only in how the
        // piece gets there.
        drop(*h, 1, centre + core::Vec2{15, 0});
        if (on) {
            EXPECT_EQ(s.placedCount, 0) << "still on its way";
            EXPECT_TRUE(s.isGliding(1));
            // Four frames are about 0.067 s, part of the way in: the piece must be strictly
            // between the drop point and the centre. The 0.1 s below is enough for the rest.
            h->frames(4);
            EXPECT_GT(piece(*h, 1).x(), centre.x);
            EXPECT_LT(piece(*h, 1).x(), centre.x + 15);
            h->wait(0.1);
        }
        // In the plain run no frame has passed since the drop, so the snap has to be complete
        // within the touch itself.
        EXPECT_EQ(s.placedCount, 1);
        EXPECT_EQ(piece(*h, 1).position(), centre);
        EXPECT_TRUE(s.lastBurst) << "the burst comes with the arrival";

        h->takeAudio();
        drop(*h, 2, {600, 600});
        const Strings audio = h->takeAudio();
        EXPECT_EQ(countOf(audio, "play wrongShape.mp3"), on ? 0 : 1);
        EXPECT_EQ(countOf(audio, "play softReturn.mp3"), on ? 1 : 0);
        if (on) {
            EXPECT_NE(piece(*h, 2).position(), home(*h, 2)) << "gliding";
            // After 0.15 s the piece is still travelling, with an action running on it; 0.2 s
            // more, 0.35 in all, must bring it home.
            h->wait(0.15);
            EXPECT_NE(piece(*h, 2).position(), home(*h, 2));
            EXPECT_GT(piece(*h, 2).actionCount(), 0u);
            h->wait(0.2);
        }
        EXPECT_EQ(piece(*h, 2).position(), home(*h, 2));
        // The return also has to restore the size the piece has in the panel, not just its place.
        EXPECT_EQ(piece(*h, 2).scaleX(), panelScale(*h, 2));
        h->wait(0.5);
        EXPECT_NE(piece(*h, 2).rotation(), 0) << "rocking again";
    }
}

TEST(GentleDrops, AFastFingerKeepsThePiece) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "gentle" : "plain");
        TempSettings settings;
        auto h = gentleLevel(settings, on, 2);
        const core::Vec2 from = pickPoint(*h, 1);
        h->down(from.x, from.y);
        h->move(from.x + 5, from.y);   // taken up
        h->move(from.x + 400, from.y);  // far past the piece's box in one step
        // Gentle drops also float the piece above-left of the finger.
        const core::Vec2 expected = on ? core::Vec2{from.x + 400 - 40, from.y + 50} : core::Vec2{from.x + 5, from.y};
        EXPECT_EQ(piece(*h, 1).position(), expected);
        h->up(from.x + 400, from.y);
    }
}

TEST(GentleDrops, SmallPiecesAnswerNearTheirCentreAndTheNearestWins) {
    // Level 9's panel: rank 3 rests at y 380, rank 4 (about 50 units) at y 290, rank 5 at 195.
    const struct {
        core::Vec2 at;
        // The rank picked up in each setting, with 0 for a touch that picks up nothing.
        int off, on;
    } cases[] = {
        {{129, 290}, 0, 4},  // right of rank 4's box, within 50 of its centre
        {{85, 336}, 0, 3},   // between ranks 3 and 4, nearer 3
        {{85, 334}, 0, 4},   // nearer 4
        {{85, 290}, 4, 4},   // on it
    };
    for (const auto& c : cases)
        for (bool on : {false, true}) {
            SCOPED_TRACE("at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y) + (on ? ", gentle" : ", plain"));
            TempSettings settings;
            settings.write(only(game::option_key::kGentleDrops, on ? 1 : 0));
            GameHarness h(withFile(settings));
            h.startLevel(9);
            h.wait(0.9);  // home, before the wiggle turns anything
            auto& s = scene(h);
            h.takeAudio();
            h.down(c.at.x, c.at.y);
            const int want = on ? c.on : c.off;
            EXPECT_EQ(countOf(h.takeAudio(), "play pickShape.mp3"), want ? 1 : 0);
            // The selected piece is looked at only when one should have been picked; on a miss,
            // the absent sound is the whole check.
            if (want) {
                EXPECT_EQ(s.rankOf(s.selectedPiece), want);
            }
            h.up(c.at.x, c.at.y);
        }
}

// ---- hints ----

TEST(Hints, AfterTenIdleSecondsTheNextPiecesSilhouettePulsesAndThePieceHops) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "hints" : "no hints");
        TempSettings settings;
        settings.write(only(game::option_key::kHints, on ? 1 : 0));
        GameHarness h(withFile(settings));
        h.startLevel(1);
        auto& s = scene(h);
        // Just short of ten seconds, so neither run may show a hint yet; the 0.1 s below completes
        // them.
        h.wait(9.9);
        EXPECT_EQ(s.hintedRank(), 0);
        // Rank 1 placed; the idle clock starts again with that touch.
        h.wait(0.1);
        EXPECT_EQ(s.hintedRank(), on ? 1 : 0);
        // Without hints nothing is placed, so in that run both pieces stay in the panel and
        // hintedRank is 0 throughout.
        if (on) drop(h, 1, dropZone(h, 1));
        EXPECT_EQ(s.hintedRank(), 0) << "a touch ends it";
        h.wait(9.9);
        EXPECT_EQ(s.hintedRank(), 0);
        h.wait(0.2);
        EXPECT_EQ(s.hintedRank(), on ? 2 : 0) << "the lowest-ranked piece still waiting";
        // Watch a few seconds: the silhouette grows and shrinks, the piece leaves home and
        // comes back, on a piece that never wanders.
        const core::Sprite& target = silhouetteOf(h, 2);
        // The peaks are collected over all frames and judged after the loop, so the test doesn't
        // depend on the moment at which the pulse or the hop is highest.
        float biggest = 0, highest = 0;
        bool backHome = false;
        for (int f = 0; f < 60 * 4; ++f) {
            h.frames(1);
            biggest = std::max(biggest, target.scaleX());
            highest = std::max(highest, piece(h, 2).y() - home(h, 2).y);
            // Being at home counts only once the piece has risen; without that condition its rest
            // before the first hop would already satisfy the check.
            backHome |= highest > 0 && piece(h, 2).position() == home(h, 2);
            // The hop is straight up, so the piece's x must not change in any of the 240 frames.
            EXPECT_EQ(piece(h, 2).x(), home(h, 2).x);
        }
        // Compared with `on` rather than just expected to be true, so the run without hints also
        // proves that nothing pulsed.
        EXPECT_EQ(biggest > 1.05f, on);
        EXPECT_EQ(highest > 10, on);
        EXPECT_EQ(backHome, on);
        // Any touch, even on empty board, ends the hint with everything at rest.
        h.tap(600, 700);
        EXPECT_EQ(s.hintedRank(), 0);
        // Checked with no frame after the tap: the touch itself has to put the silhouette and the
        // piece back at rest, wherever in the pulse or hop they were.
        EXPECT_EQ(target.scaleX(), 1);
        EXPECT_EQ(piece(h, 2).position(), home(h, 2));
        h.wait(0.5);
        EXPECT_NE(piece(h, 2).rotation(), 0) << "rocking with the others";
    }
}

}  // namespace
