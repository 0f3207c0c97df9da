// The reward for each placement and the timeline after the last one: the stored key, the
// level-complete sound, the balloon stream and the Next button that leads on.

#include <unistd.h>

#include <filesystem>

#include "app/screens.h"
#include "engine/core/settings_store.h"
#include "menus/level_screen.h"
#include "level_play.h"

namespace {

using namespace level_play;

// Plays levels to the last snap and checks what follows on a clock of 60 frames a second: the
// stored key at once, the celebration at 1.2 s, balloons from 1.7 s and the Next button at 15 s.
// Parameterised tests repeat the way onward for every level and leave the scene at several moments
// of the celebration. Tests that look at the stored file work in a directory of their own, removed
// at the end; declare it before the harness, so that it is destroyed after it.
class TempSettings {
public:
    TempSettings() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("shape-levels-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~TempSettings() { std::filesystem::remove_all(dir_); }
    std::filesystem::path file() const { return dir_ / "settings"; }

private:
    std::filesystem::path dir_;
};

// The pointers are borrowed from the current screen and hold only until that scene goes. They come
// in child order, where the newest burst is last.
std::vector<core::ParticleSystem*> bursts(GameHarness& h) {
    std::vector<core::ParticleSystem*> out;
    for (const auto& c : h.screen().children())
        if (auto* p = dynamic_cast<core::ParticleSystem*>(c.get())) out.push_back(p);
    return out;
}

TEST(Completion, EachPlacementBurstsAndTheLastStoresTheLevelAtOnce) {
    TempSettings temp;
    GameHarness h(withSettings(temp.file()));
    h.startLevel(2);
    h.wait(1);
    const int n = scene(h).pieceCount;
    // Pieces go down one by one, so after each drop the number of bursts, the placed count and the
    // rank must agree, and the key must stay 0 until rank n.
    for (int rank = 1; rank <= n; ++rank) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        drop(h, rank, dropZone(h, rank));
        const auto all = bursts(h);
        ASSERT_EQ(all.size(), size_t(rank));
        core::ParticleSystem* burst = all.back();
        EXPECT_EQ(scene(h).lastBurst, burst);
        EXPECT_EQ(burst->fileName(), "fruit.plist");
        EXPECT_EQ(burst->position(), dropZone(h, rank));
        EXPECT_EQ(burst->z(), 3);
        EXPECT_EQ(scene(h).placedCount, rank);
        const bool last = rank == n;
        EXPECT_EQ(h.engine().settings().getInt("Level2"), last ? 1 : 0);
        // Flushed with the last snap: another store reading the file sees it.
        EXPECT_EQ(core::SettingsStore(temp.file()).getInt("Level2"), last ? 1 : 0);
    }
    EXPECT_EQ(h.engine().settings().getInt("Level1"), 0) << "only the level's own key";

    // Each burst emits for 0.3 s and then stays, spent, until the scene goes.
    h.wait(0.5);
    for (auto* b : bursts(h)) EXPECT_FALSE(b->active());
    EXPECT_EQ(bursts(h).size(), size_t(n));
}

TEST(Completion, TimelineFromTheLastSnap) {
    GameHarness h;
    h.startLevel(1);
    h.wait(1);
    drop(h, 1, dropZone(h, 1));
    drop(h, 2, dropZone(h, 2));
    // The counter is global and runs on from earlier tests, so later checks are relative to this
    // value.
    const int counterBefore = game::balloonCounter;
    drop(h, 3, dropZone(h, 3));
    h.takeAudio();
    auto& s = scene(h);

    // One frame short of 1.2 s, which is 72 frames; the next frame must start the celebration,
    // neither earlier nor later.
    h.frames(71);
    EXPECT_TRUE(h.takeAudio().empty());
    EXPECT_FALSE(s.timers().pending("setupSchedule"));
    h.frames(1);  // 1.2 s
    EXPECT_EQ(h.takeAudio(), (std::vector<std::string>{"stop-all", "play level_comp.mp3"}));
    EXPECT_EQ(game::selectedBalloon, 0);
    EXPECT_EQ(s.timers().size(), 1u);

    // A balloon every 0.5 s from 1.7 s.
    h.frames(29);
    // Frame 101 after the snap is still empty; frame 102, at 1.7 s, brings the first balloon.
    EXPECT_TRUE(balloons(h).empty());
    h.frames(1);
    ASSERT_EQ(balloons(h).size(), 1u);
    EXPECT_EQ(*balloons(h)[0]->tag(), game::kBalloonTagBase + counterBefore + 1);
    for (int k = 2; k <= 5; ++k) {
        // Each pass checks both sides of the half second: nothing new after 29 frames, one more on
        // the thirtieth.
        h.frames(29);
        EXPECT_EQ(game::balloonCounter, counterBefore + k - 1);
        h.frames(1);
        EXPECT_EQ(game::balloonCounter, counterBefore + k);
    }

    // 15 s after the snap: the stream ends and the Next button comes to life.
    h.frames(900 - 72 - 30 - 4 * 30 - 1);
    EXPECT_EQ(s.nextButton->opacity(), 0);
    EXPECT_EQ(s.timers().size(), 1u);
    h.frames(1);
    EXPECT_EQ(s.nextButton->opacity(), 255);
    EXPECT_EQ(s.timers().size(), 0u);
    // Balloons come at 1.7 s and every 0.5 s after it; the 27th is at 1.7 + 26 × 0.5 = 14.7 s, and
    // the next would fall at 15.2 s, past the end.
    EXPECT_EQ(game::balloonCounter, counterBefore + 27);
    EXPECT_EQ(s.nextButton->actionCount(), 1u);
    // One swing every 2 s: to 15° at 0.5 s, to -15° at 1.5 s.
    float high = 0, low = 0;
    // One full swing is 120 frames, so both extremes are met, at frames 30 and 90.
    for (int f = 0; f < 120; ++f) {
        h.frames(1);
        high = std::max(high, s.nextButton->rotation());
        low = std::min(low, s.nextButton->rotation());
    }
    EXPECT_EQ(high, 15.0f);
    EXPECT_EQ(low, -15.0f);
    h.wait(5);
    EXPECT_EQ(game::balloonCounter, counterBefore + 27) << "no balloon after the stream stopped";
}

TEST(Completion, RepeatingALevelStoresAndCelebratesAgain) {
    TempSettings temp;
    {
        // Written and flushed in a scope of its own, so the value is in the file before the
        // harness opens it.
        core::SettingsStore seed(temp.file());
        seed.setInt("Level3", 1);
        ASSERT_TRUE(seed.flush());
    }
    GameHarness h(withSettings(temp.file()));
    h.startLevel(3);
    h.wait(1);
    placeAll(h);
    EXPECT_EQ(core::SettingsStore(temp.file()).getInt("Level3"), 1);
    h.takeAudio();
    h.wait(game::kTuning.celebrationStart);
    // A level already stored as done still gets its celebration, once.
    EXPECT_EQ(countOf(h.takeAudio(), "play level_comp.mp3"), 1);
}

TEST(Completion, ATapOnTheNextButtonBeforeFifteenSecondsIsNotANextTap) {
    GameHarness h;
    h.startLevel(1);
    h.wait(1);
    placeAll(h);
    // At 14.9 s the button is still hidden, so a tap at its place must leave the level where it
    // is.
    h.wait(game::kTuning.celebrationEnd - 0.1);
    h.tap(950, 65);
    h.frames(1);
    EXPECT_EQ(h.screenName(), "Level1");
}

// ---- Next from every level ----

class NextButton : public ::testing::TestWithParam<int> {};

TEST_P(NextButton, OpensTheFollowingLevelOrLevelSelectAfterTheLast) {
    const int n = GetParam();
    GameHarness h;
    h.startLevel(n);
    h.wait(1);
    placeAll(h);
    ASSERT_EQ(scene(h).placedCount, scene(h).pieceCount);
    h.wait(game::kTuning.celebrationEnd);
    ASSERT_EQ(scene(h).nextButton->opacity(), 255);
    // Empties the record, so what is read after the tap belongs to the tap alone.
    h.takeAudio();
    h.tap(950, 65);
    // No click: the sounds stop, then the next level's own start sound.
    const auto audio = h.takeAudio();
    // The tap only asks for the change of scene; the new screen is there from the next frame.
    h.frames(1);
    if (n == content::kLevelCount) {
        // No dead end after the last level: the level select, with this level's star lit.
        ASSERT_EQ(h.screenName(), "LevelScreen");
        auto& select = dynamic_cast<game::LevelScreen&>(h.screen());
        EXPECT_EQ(select.completionStars[size_t(n - 1)]->imageName(), "star_light.png");
        // This harness finished only the last level, so the first star must stay dark.
        EXPECT_EQ(select.completionStars[0]->imageName(), "star_dark.png");
        EXPECT_EQ(audio, std::vector<std::string>{"stop-all"});
    } else {
        EXPECT_EQ(h.screenName(), "Level" + std::to_string(n + 1));
        EXPECT_EQ(scene(h).placedCount, 0);
        EXPECT_EQ(audio, (std::vector<std::string>{"stop-all", "play levelButtonClick.wav"}));
    }
}

// The end of the range is excluded, hence the + 1 to take in the last level.
INSTANTIATE_TEST_SUITE_P(Levels, NextButton, ::testing::Range(1, content::kLevelCount + 1));

// ---- leaving in the middle ----

class LeaveMidCelebration : public ::testing::TestWithParam<double> {};

TEST_P(LeaveMidCelebration, TakesEverythingOfTheSceneWithIt) {
    const double after = GetParam();
    GameHarness h;
    h.engine().replaceScene(game::levelSelectScene());
    h.frames(1);
    // The level select alone sets the baseline; coming back to it must give the same count.
    const size_t selectNodes = core::liveNodeCount();

    h.startLevel(5);
    h.wait(1);
    placeAll(h);
    h.wait(after);
    const int counter = game::balloonCounter;
    // Clears what the level has played so far, so the check for the completion sound below covers
    // only the time after leaving.
    h.takeAudio();
    h.back();
    h.frames(1);
    EXPECT_EQ(h.screenName(), "LevelScreen");
    EXPECT_EQ(core::liveNodeCount(), selectNodes) << "the level's sprites, bursts and balloons are gone";
    // Longer than the whole 15 s timeline, so any timer still alive would have fired by now.
    h.wait(16);
    EXPECT_EQ(game::balloonCounter, counter) << "no balloon timer outlives the scene";
    const auto audio = h.takeAudio();
    EXPECT_EQ(countOf(audio, "play level_comp.mp3"), 0);
    EXPECT_EQ(h.engine().settings().getInt("Level5"), 1) << "stored at the last snap, kept";

    // Coming back starts afresh, Next hidden.
    h.startLevel(5);
    EXPECT_EQ(scene(h).nextButton->opacity(), 0);
    EXPECT_EQ(scene(h).placedCount, 0);
}

// Before the celebration, at its start, amid the stream, as it ends, and 5 s later, when late
// balloons may still be rising: one made at 14.7 s can last until 26.7 s.
INSTANTIATE_TEST_SUITE_P(Moments, LeaveMidCelebration, ::testing::Values(0.5, 1.2, 5.0, 15.0, 20.0));

}  // namespace
