// The way into the parents' corner and the screen behind it: the gate's question, its right
// and wrong answers, and each row storing its option at once.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "app/entry_points.h"
#include "app/save_problem_picture.h"
#include "app/screens.h"
#include "content/parents_words.h"
#include "content/voice_lines.h"
#include "engine/core/log.h"
#include "menus/hello_world.h"
#include "parents_support.h"

namespace {

using namespace parents_support;
using Strings = std::vector<std::string>;

TEST(ParentsGate, TheMainScreenButtonIsSmallAndClearOfEverythingElse) {
    GameHarness h;
    h.wait(3);
    // The cast is to a reference, so if another screen were showing it would throw and fail the
    // test rather than yield a null pointer.
    auto& main = dynamic_cast<game::HelloWorld&>(h.screen());
    const core::Rect box = main.parentsButton->boundingBox();
    EXPECT_GE(box.width(), 70);
    EXPECT_GE(box.height(), 70);
    EXPECT_LT(box.maxX, 200);
    EXPECT_LT(box.maxY, 200);
    // Even at the press animation's largest, Play stays clear of it.
    const core::Rect play = main.playButton->boundingBox();
    // Taking half its width off the left edge gives the button at twice its size about the centre.
    // A button 200 wide, for instance, would reach 100 further to the left.
    EXPECT_GT(play.minX - (play.width() / 2), box.maxX);
}

// Throws std::bad_cast when another screen is showing. The reference is good only while that
// screen lives, so the tests below fetch it again after each change of screen.
game::HelloWorld& mainScreen(GameHarness& h) { return dynamic_cast<game::HelloWorld&>(h.screen()); }

TEST(ParentsGate, ThePadlockOpensTheGateOnlyWhenHeldTwoSeconds) {
    const float x = kParentsButton.x, y = kParentsButton.y;
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> act;
        bool opens;
    };
    // Each case that must not open keeps the clock running well past the two seconds, so a hold
    // that wrongly survived the lift, slide or cancel would have time to open the gate.
    const Case cases[] = {
        {"a tap", [&](GameHarness& h) { h.tap(x, y); h.wait(3); }, false},
        {"lifted just short of 2 s", [&](GameHarness& h) { h.down(x, y); h.wait(game::kTuning.padlockHold - 0.1); h.up(x, y); h.wait(3); }, false},
        {"slid off the padlock", [&](GameHarness& h) { h.down(x, y); h.wait(1); h.move(x + 200, y + 200); h.wait(2); h.up(x + 200, y + 200); }, false},
        {"cancelled by the host", [&](GameHarness& h) { h.down(x, y); h.wait(1); h.cancel(x, y); h.wait(2); }, false},
        {"held 2 s", [&](GameHarness& h) { h.down(x, y); h.wait(game::kTuning.padlockHold); h.frames(1); }, true},
        {"held 2 s, moving a little on it", [&](GameHarness& h) { h.down(x, y); h.wait(1); h.move(x + 20, y - 20); h.wait(1); h.frames(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        h.wait(1);
        c.act(h);
        EXPECT_EQ(h.screenName(), c.opens ? "ParentsGate" : "HelloWorld");
        // The ring is looked up only where the main screen is still showing; on the gate the cast
        // in mainScreen would throw.
        if (!c.opens) {
            EXPECT_EQ(mainScreen(h).holdRing(), nullptr) << "no ring left behind";
        }
    }
    // While held, a ring fills around the padlock.
    GameHarness h;
    h.wait(1);
    h.down(x, y);
    h.wait(1);
    const core::Sprite* ring = mainScreen(h).holdRing();
    // Needed before the ring is used below, since holdRing() gives null when nothing is being
    // held.
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->position(), mainScreen(h).parentsButton->position());
    EXPECT_EQ(ring->imageName(), "holdRing7.png") << "half full after half the time";
}

TEST(ParentsGate, TheQuestionVariesAndItsPictureAsksForTheAnswerChecked) {
    std::set<int> answers;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        HarnessOptions o;
        // The seed fixes which question comes up, so a failure repeats on every run.
        o.seed = seed;
        GameHarness h(o);
        openGate(h);
        game::ParentsGate& g = gate(h);
        answers.insert(g.answer);
        // Stays false when the picture matches none of the questions, so an unknown picture fails
        // just as a wrong answer does. Pictures count from 1 and the table from 0, which explains
        // the k + 1.
        bool asked = false;
        for (size_t k = 0; k < content::kGateQuestions.size(); ++k)
            if (g.question->imageName() == "gateQuestion" + std::to_string(k + 1) + ".png")
                asked = content::kGateQuestions[k].answer == g.answer;
        EXPECT_TRUE(asked) << g.question->imageName() << " with answer " << g.answer;
        for (int d = 0; d < 10; ++d) EXPECT_EQ(g.keys[size_t(d)]->imageName(), "gateKey" + std::to_string(d) + ".png");
    }
    // Twelve seeds must give four different answers at least; a gate that ignored its seed would
    // give one.
    EXPECT_GE(answers.size(), 4u);
}

// With a language chosen, the gate asks in it: the same sum, its picture drawn in that language.
TEST(ParentsGate, AsksInTheChosenLanguage) {
    for (int language : {1, 7}) {  // German, Polish
        TempSettings settings;
        // The stored number is one more than the index in the language table, because 0 means the
        // device's own language. German, index 1, is stored as 2, and Polish, index 7, as 8.
        settings.write({{std::string(game::option_key::kLanguage), language + 1}});
        GameHarness h(withFile(settings));
        openGate(h);
        game::ParentsGate& g = gate(h);
        // Found by picture as in the test above, but against each question's picture name in the
        // chosen language, so an English picture would match nothing.
        bool asked = false;
        for (size_t k = 0; k < content::kGateQuestions.size(); ++k)
            if (g.question->imageName() == content::localizedPicture("gateQuestion" + std::to_string(k + 1) + ".png", language))
                asked = content::kGateQuestions[k].answer == g.answer;
        EXPECT_TRUE(asked) << g.question->imageName();
        // A matching name alone doesn't show that the picture was ever drawn, so the file is
        // looked for as well.
        EXPECT_TRUE(std::filesystem::exists(testing_support::assetRoot() / g.question->imageName()));
    }
}

TEST(ParentsGate, EachQuestionsAnswerIsItsSumWithTwoDigits) {
    const std::map<std::string, int> numbers{{"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"five", 5},
                                             {"six", 6}, {"seven", 7}, {"eight", 8}, {"nine", 9}, {"ten", 10}};
    std::set<int> answers;
    for (const auto& q : content::kGateQuestions) {
        // Splits the words at the spaces and expects three of them. A question such as "three plus
        // nine" gives 3 and 9 and must have the answer 12.
        std::istringstream words(q.words);
        std::string a, plus, b;
        ASSERT_TRUE(words >> a >> plus >> b) << q.words;
        EXPECT_EQ(plus, "plus");
        // Both words must be in the map first, as at() below would throw on an unknown one.
        ASSERT_TRUE(numbers.count(a) && numbers.count(b)) << q.words;
        EXPECT_EQ(numbers.at(a) + numbers.at(b), q.answer) << q.words;
        // The gate has two slots, so each answer needs exactly two digits; with the upper bound of
        // 19, every one begins with 1.
        EXPECT_GE(q.answer, 10) << q.words;
        EXPECT_LE(q.answer, 19) << q.words;
        answers.insert(q.answer);
    }
    EXPECT_EQ(answers.size(), content::kGateQuestions.size()) << "no two questions share an answer";
}

TEST(ParentsGate, TheRightAnswerOpensTheParentsScreen) {
    // Several seeds are used so that the way in doesn't depend on the question a single one
    // happens to give.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        HarnessOptions o;
        o.seed = seed;
        GameHarness h(o);
        openParents(h);
    }
}

TEST(ParentsGate, AWrongFirstDigitCanBeTakenBack) {
    GameHarness h;
    openGate(h);
    game::ParentsGate& g = gate(h);
    tapNode(h, *g.takeBack);  // nothing to take back: nothing happens
    EXPECT_EQ(g.typed, "");
    // No answer begins with 7, since they run from 10 to 19, so this digit is wrong whatever the
    // question.
    tapNode(h, *g.keys[7]);
    EXPECT_EQ(g.typed, "7");
    EXPECT_EQ(g.slots[0]->imageName(), "gateSlot7.png");
    EXPECT_EQ(g.slots[1]->imageName(), "gateSlot.png");
    tapNode(h, *g.takeBack);
    EXPECT_EQ(g.typed, "");
    EXPECT_EQ(g.slots[0]->imageName(), "gateSlot.png");
    h.frames(1);
    ASSERT_EQ(h.screenName(), "ParentsGate") << "a taken-back digit counts for nothing";
    // The whole answer is typed from the start. Had the 7 still counted, the answer's first digit
    // would have filled the second slot with 71 and closed the gate as wrong.
    typeOnGate(h, g.answer);
    h.frames(1);
    EXPECT_EQ(h.screenName(), "ParentsScreen");
}

TEST(ParentsGate, AWrongAnswerRestsThePadlockThirtySecondsAndTwoInARowTwoMinutes) {
    GameHarness h;
    const float x = kParentsButton.x, y = kParentsButton.y;
    auto wrongAnswer = [&] {
        openGate(h);
        // 11 is typed only when 10 is the right answer, so the number is wrong for every question
        // and still two digits long.
        typeOnGate(h, gate(h).answer == 10 ? 11 : 10);
        h.frames(1);
        // An ASSERT inside a lambda returns from the lambda only, so the test carries on after a
        // failure here.
        ASSERT_EQ(h.screenName(), "HelloWorld") << "a wrong answer closes the gate";
    };
    // The rest is read from the padlock's picture, which is also what tells a parent that it won't
    // open yet.
    auto resting = [&] { return mainScreen(h).parentsButton->imageName() == "btnParents_resting.png"; };
    // Holding through `seconds` of the rest opens nothing; true when the padlock still rests.
    auto holdDuringRest = [&](double seconds) {
        // The finger is down for the whole stretch, far beyond the usual two seconds in each use
        // below, and is lifted before the rest is over. The time held is also what moves the clock
        // on.
        h.down(x, y);
        h.wait(seconds);
        h.up(x, y);
        h.frames(1);
        EXPECT_EQ(h.screenName(), "HelloWorld");
        return resting();
    };

    wrongAnswer();
    EXPECT_TRUE(resting());
    ASSERT_NE(mainScreen(h).restRing, nullptr);
    EXPECT_EQ(mainScreen(h).restRing->imageName(), "restRing12.png") << "full at the start";
    EXPECT_TRUE(holdDuringRest(15));
    // Twelve steps over 30 s are 2.5 s each, so 15 s take away six and leave picture 6.
    EXPECT_EQ(mainScreen(h).restRing->imageName(), "restRing6.png") << "half empty after half";
    // This hold lasts 30 - 15 - 0.2 = 14.8 s and ends at 29.8 s, with the padlock still resting.
    // The 0.2 s after it bring the rest to its end.
    EXPECT_TRUE(holdDuringRest(game::kTuning.gateRest - 15 - 0.2));
    h.wait(0.2);
    EXPECT_FALSE(resting()) << "30 s after the wrong answer";
    EXPECT_EQ(mainScreen(h).restRing, nullptr);

    wrongAnswer();  // the second in a row
    // Holds until three seconds before the long rest is over. A rest of the short length would
    // have ended long before and shown here.
    EXPECT_TRUE(holdDuringRest(game::kTuning.gateLongRest - 3));
    h.wait(3);
    EXPECT_FALSE(resting());

    // A right answer ends the run of wrong ones; the next rest is short again.
    openParents(h);
    h.back();
    h.frames(1);
    wrongAnswer();
    // If the right answer hadn't reset the count, this would be a long rest, and the padlock would
    // still be resting after the last second below.
    EXPECT_TRUE(holdDuringRest(game::kTuning.gateRest - 1));
    h.wait(1);
    EXPECT_FALSE(resting());

    // The rest outlives the screens: a trip to the levels and back finds it still running.
    wrongAnswer();
    // Play still works while the padlock rests; the tap is at the button's place on the main
    // screen.
    h.tap(730, 195);
    h.wait(1);
    ASSERT_EQ(h.screenName(), "LevelScreen");
    h.back();
    h.frames(1);
    ASSERT_EQ(h.screenName(), "HelloWorld");
    // The main screen was built anew on the way back, so the rest can't be kept in the screen
    // object. Little more than a second has passed, far less than either length of rest.
    EXPECT_TRUE(resting());
}

TEST(ParentsGate, TheBackKeyAndTheBackButtonGoBackToTheMainScreen) {
    {
        // Each way back gets a game of its own, so none of them starts from what another left
        // behind.
        GameHarness h;
        openGate(h);
        h.back();
        h.frames(1);
        EXPECT_EQ(h.screenName(), "HelloWorld");
    }
    {
        GameHarness h;
        openGate(h);
        tapNode(h, *gate(h).backButton);
        h.frames(1);
        EXPECT_EQ(h.screenName(), "HelloWorld");
    }
    {
        // A touch on nothing in particular stays.
        GameHarness h;
        openGate(h);
        // Two places near the right edge, one low and one high, away from the gate's controls.
        h.tap(960, 40);
        h.tap(960, 700);
        h.frames(1);
        EXPECT_EQ(h.screenName(), "ParentsGate");
    }
}

TEST(ParentsScreen, KeysAreTheirOwnAndValid) {
    for (std::string_view key : game::option_key::kAll) {
        EXPECT_TRUE(core::isValidSettingsKey(key)) << key;
        // Progress is stored under keys such as Level1, so an option whose key began that way
        // could be mistaken for a star.
        EXPECT_FALSE(key.starts_with("Level")) << key;
        EXPECT_FALSE(key.starts_with("level")) << key;
    }
}

struct ToggleCase {
    // Also forms part of the picture's file name: "hints" gives parentsRow_hints_off.png and
    // parentsRow_hints_on.png.
    const char* row;
    std::string_view key;
};

TEST(ParentsScreen, EachToggleRowFlipsItsOptionAndFlushesAtOnce) {
    const ToggleCase cases[] = {
        {"gentle", game::option_key::kGentleDrops}, {"hints", game::option_key::kHints},
        {"shape", game::option_key::kKeepShape},    {"lock", game::option_key::kChildLock},
        {"short", game::option_key::kShortCelebration},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        TempSettings settings;
        GameHarness h(withFile(settings));
        openParents(h);
        auto& p = parentsScreen(h);
        const std::string off = std::string("parentsRow_") + c.row + "_off.png";
        const std::string on = std::string("parentsRow_") + c.row + "_on.png";
        // The settings file doesn't hold the option yet, and a missing key has to show as off.
        EXPECT_EQ(p.row(c.row)->imageName(), off);
        tapNode(h, *p.row(c.row));
        EXPECT_EQ(p.row(c.row)->imageName(), on);
        // Read from the file and not from the running game, so an option changed only in memory
        // would fail. at() throws when the key was never written.
        EXPECT_EQ(settings.onDisk().at(std::string(c.key)), 1) << "flushed with the touch, no frame later";
        // Only this option changed.
        for (std::string_view other : game::option_key::kAll)
            if (other != c.key) {
                // The other keys must be absent, not merely 0: a touch writes its own option and
                // doesn't fill in defaults for the rest.
                EXPECT_EQ(settings.onDisk().count(std::string(other)), 0u) << other;
            }
        tapNode(h, *p.row(c.row));
        EXPECT_EQ(p.row(c.row)->imageName(), off);
        // Turning the option off stores an explicit 0; the key is not removed.
        EXPECT_EQ(settings.onDisk().at(std::string(c.key)), 0);
    }
}

TEST(ParentsScreen, TheVolumeRowGoesFullQuietOffAndBack) {
    TempSettings settings;
    GameHarness h(withFile(settings));
    openParents(h);
    auto& p = parentsScreen(h);
    // Throws away the sounds made on the way in, so the first entry after each tap belongs to that
    // tap.
    h.takeAudio();
    const struct {
        const char* picture;
        int stored;
        const char* call;
    } steps[] = {{"quiet", 1, "effects-volume 0.3"}, {"off", 2, "effects-volume 0"}, {"full", 0, "effects-volume 1"}};
    for (const auto& step : steps) {
        tapNode(h, *p.row("volume"));
        EXPECT_EQ(p.row("volume")->imageName(), std::string("parentsRow_volume_") + step.picture + ".png");
        EXPECT_EQ(settings.onDisk().at(std::string(game::option_key::kVolume)), step.stored);
        const Strings audio = h.takeAudio();
        ASSERT_FALSE(audio.empty());
        // The new volume must be the first call after the tap, so any sound the tap makes is
        // already heard at the new level.
        EXPECT_EQ(audio.front(), step.call);
    }
}

TEST(ParentsScreen, TheLanguageRowCyclesTheDeviceAndEachLanguageAndTheGameSpeaksIt) {
    TempSettings settings;
    // The voice is switched on beforehand, because the greeting at the end of the test is spoken
    // only with it.
    settings.write({{std::string(game::option_key::kVoice), 1}});
    GameHarness h(withFile(settings));
    openParents(h);
    auto& p = parentsScreen(h);
    // Dividing the row's index by the rows per page gives its page, counted from 0: with seven to
    // a page, index 8 would be on page 1.
    p.showPage(game::parentsRowIndex("language") / game::kRowsPerPage);
    ASSERT_TRUE(p.row("language"));
    EXPECT_EQ(p.row("language")->imageName(), "parentsRow_language_device.png");
    // Goes one tap beyond the last language to see the wrap. The remainder leaves each number as
    // it is until the final tap, where kLanguageCount + 1 becomes 0, the device again.
    for (int stored = 1; stored <= content::kLanguageCount + 1; ++stored) {
        tapNode(h, *p.row("language"));
        const int expected = stored % (content::kLanguageCount + 1);
        EXPECT_EQ(settings.onDisk().at(std::string(game::option_key::kLanguage)), expected);
        const std::string word = expected ? std::string(content::kLanguages[size_t(expected - 1)].code) : "device";
        // The screen's own words follow at once: this row, and the others on its page.
        const int shown = expected ? expected - 1 : 0;
        EXPECT_EQ(p.row("language")->imageName(), content::localizedPicture("parentsRow_language_" + word + ".png", shown));
        EXPECT_EQ(p.row("voice")->imageName(), content::localizedPicture("parentsRow_voice_on.png", shown));
        EXPECT_TRUE(std::filesystem::exists(testing_support::assetRoot() / p.row("language")->imageName()));
    }
    // Italian, then back to the main screen: it greets in Italian.
    for (int i = 0; i < 5; ++i) tapNode(h, *p.row("language"));
    h.back();
    h.frames(1);
    h.takeAudio();
    h.wait(1.2);
    // Compares the whole list, so the greeting must be the only sound, heard once and in the new
    // language.
    EXPECT_EQ(h.takeAudio(), (Strings{"play voice/it/lets_play.mp3"}));
}

// The pack as the browser has it before a language's package is in: every file but the
// parents' pictures in languages other than English (links into the real pack).
class PackWithoutWords {
public:
    // The name and the process id keep the folders of different tests, and of test programs
    // running side by side, apart. Any leftover folder of the same name is removed first, since
    // making a link that already exists would throw.
    explicit PackWithoutWords(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("shape-words-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        link(0);
    }
    // Removes the links and the folder; remove_all doesn't follow symbolic links, so the real pack
    // is untouched.
    ~PackWithoutWords() { std::filesystem::remove_all(dir_); }
    HarnessOptions options(const TempSettings& settings) const {
        HarnessOptions o = withFile(settings);
        o.assets = dir_;
        return o;
    }
    // What the language's package brings.
    void addWords(int language) const { link(language); }
    // The language (index in kLanguages) whose words a picture holds; 0 for the others. Not
    // every NAME_CODE.png: the English Language row showing Deutsch is parentsRow_language_de.png.
    static int languageOf(const std::string& file) {
        for (int l = 1; l < content::kLanguageCount; ++l) {
            const std::string suffix = "_" + std::string(content::kLanguages[size_t(l)].code) + ".png";
            // The ending alone isn't enough; the name without it must be a picture too.
            // parentsTitle_de.png counts as German because parentsTitle.png exists, while
            // parentsRow_language_de.png does not, as there is no parentsRow_language.png.
            if (file.ends_with(suffix) && std::filesystem::exists(testing_support::assetRoot() / (file.substr(0, file.size() - suffix.size()) + ".png")))
                return l;
        }
        return 0;
    }

private:
    void link(int language) const {
        // Only the top level of the pack is walked. A subfolder has no language ending, so it is
        // linked as a whole along with the files for language 0.
        for (const auto& entry : std::filesystem::directory_iterator(testing_support::assetRoot()))
            if (languageOf(entry.path().filename().string()) == language)
                std::filesystem::create_symlink(entry.path(), dir_ / entry.path().filename());
    }
    std::filesystem::path dir_;
};

// The languages of the words the screen shows (0 also for pictures without words), and that
// every picture is a real one, none the missing file's stand-in.
std::set<int> shownLanguages(const core::Node& screen) {
    std::set<int> found;
    // Looks at the screen's direct children only, and skips those that aren't sprites.
    for (const auto& child : screen.children())
        if (const auto* sprite = dynamic_cast<const core::Sprite*>(child.get())) {
            found.insert(PackWithoutWords::languageOf(sprite->imageName()));
            EXPECT_TRUE(sprite->texture() && !sprite->texture()->placeholder()) << sprite->imageName();
        }
    return found;
}

TEST(ParentsScreen, APackWithoutTheLanguagesWordsShowsEnglishUntilTheHostWritesThemIn) {
    constexpr int kGerman = 1, kPolish = 7;
    // The indices are written out in this test, so the table's order is confirmed before anything
    // rests on it.
    ASSERT_EQ(content::kLanguages[kGerman].code, "de");
    ASSERT_EQ(content::kLanguages[kPolish].code, "pl");
    TempSettings settings;
    settings.write({{std::string(game::option_key::kLanguage), kGerman + 1}});
    // Taken before the first game starts and compared at the very end: falling back to English is
    // ordinary behaviour and must not log a warning at any step.
    const int warnings = core::warningCount();
    {
        SCOPED_TRACE("the gate");
        // Declared before the harness, so it is destroyed after it and the folder exists for as
        // long as the game may read from it.
        const PackWithoutWords pack("gate");
        GameHarness h(pack.options(settings));
        openGate(h);
        // Copied before the words arrive, since the sprite's picture changes. The check after the
        // frame then shows that the same question is still asked, now in German.
        const std::string asks = gate(h).question->imageName();
        EXPECT_EQ(shownLanguages(h.screen()), std::set<int>{0});
        pack.addWords(kGerman);
        // The links alone change nothing on the screen; this call announces the new files, and the
        // frame after it lets the gate take them up.
        game::onAssetsAdded();
        h.frames(1);
        EXPECT_EQ(gate(h).question->imageName(), content::localizedPicture(asks, kGerman));
        EXPECT_EQ(shownLanguages(h.screen()), (std::set<int>{0, kGerman}));
    }
    const PackWithoutWords pack("screen");
    GameHarness h(pack.options(settings));
    openParents(h);
    auto& p = parentsScreen(h);
    for (size_t page = 0; page < game::kParentsPages; ++page) {
        SCOPED_TRACE("English, page " + std::to_string(page + 1));
        p.showPage(page);
        EXPECT_EQ(shownLanguages(p), std::set<int>{0});
    }
    // The host writes the German words in: the screen shows them at once, on every page.
    pack.addWords(kGerman);
    game::onAssetsAdded();
    h.frames(1);
    for (size_t page = 0; page < game::kParentsPages; ++page) {
        SCOPED_TRACE("German, page " + std::to_string(page + 1));
        p.showPage(page);
        EXPECT_EQ(shownLanguages(p), (std::set<int>{0, kGerman}));  // the buttons have no words
        EXPECT_EQ(p.title->imageName(), "parentsTitle_de.png");
        for (const core::Sprite* row : p.rows)
            if (row) {
                EXPECT_EQ(PackWithoutWords::languageOf(row->imageName()), kGerman) << row->imageName();
            }
    }
    // Polish on the Language row, its words not in: English again, never a stand-in.
    p.showPage(game::parentsRowIndex("language") / game::kRowsPerPage);
    while (game::chosenLanguage(game::currentParentOptions()) != kPolish) tapNode(h, *p.row("language"));
    // This is the English row naming Polish as the choice; its ending is part of the row's own
    // name and not a mark of translation.
    EXPECT_EQ(p.row("language")->imageName(), "parentsRow_language_pl.png");
    // The German pictures are still in the pack, so this also shows that the fallback is English
    // and not the language shown before.
    EXPECT_EQ(shownLanguages(p), std::set<int>{0});
    EXPECT_EQ(core::warningCount(), warnings);
}

// The stars as the store has them: each completion key that is 1.
std::set<std::string> starsOf(const core::SettingsMap& values) {
    std::set<std::string> stars;
    for (const auto& [key, value] : values)
        if (core::isCompletionKey(key) && value == 1) stars.insert(key);
    return stars;
}

// Holds the Start afresh row for `seconds`, then lifts.
void holdAfreshRow(GameHarness& h, double seconds) {
    // The finger goes down and comes up at the row's own position, so only the length of the hold
    // can decide the outcome.
    const core::Sprite& row = *parentsScreen(h).row("afresh");
    h.down(row.x(), row.y());
    h.wait(seconds);
    h.up(row.x(), row.y());
    // One more frame lets anything that fell due at the very end of the hold take effect before
    // the caller looks.
    h.frames(1);
}

TEST(ParentsScreen, StartAfreshClearsEveryStarOnlyAfterAHoldOfThreeSeconds) {
    TempSettings settings;
    // An option is stored beside the stars, to show later that clearing takes the stars alone.
    settings.write({{"Level1", 1}, {"Level9", 1}, {"Level17", 1}, {std::string(game::option_key::kHints), 1}});
    const std::set<std::string> before{"Level1", "Level9", "Level17"};
    GameHarness h(withFile(settings));
    openParents(h);
    auto& p = parentsScreen(h);
    const core::Sprite& row = *p.row("afresh");
    EXPECT_EQ(row.imageName(), "parentsRow_afresh.png");

    tapNode(h, row);
    // Longer than the hold of three seconds, so a tap that had left a hold running would have
    // cleared the stars by now.
    h.wait(4);
    EXPECT_EQ(starsOf(settings.onDisk()), before) << "a tap clears nothing";
    holdAfreshRow(h, game::kTuning.afreshHold - 0.1);
    EXPECT_EQ(starsOf(settings.onDisk()), before) << "lifting early clears nothing";
    EXPECT_EQ(p.holdRing(), nullptr);
    // Another finger lifting elsewhere does not end the hold.
    h.down(row.x(), row.y());
    h.wait(1);
    ASSERT_NE(p.holdRing(), nullptr);
    // Row positions are centres, so a third of the width to the right is well towards the end: for
    // a row 600 wide, more than 200 from its middle.
    EXPECT_GT(p.holdRing()->x(), row.x() + row.boundingBox().width() / 3) << "the ring fills at the row's end";
    EXPECT_LE(p.holdRing()->boundingBox().height(), row.boundingBox().height()) << "and fits the row";
    // A different finger id, with its touch outside the row. The first finger is still down
    // throughout.
    h.down(500, 30, 3);
    h.up(500, 30, 3);
    // One second has already been held, so this completes the three. If the other finger had
    // restarted the hold, the stars would still be there below.
    h.wait(game::kTuning.afreshHold - 1);
    h.frames(1);
    EXPECT_EQ(starsOf(settings.onDisk()), std::set<std::string>{}) << "held 3 s: every star cleared, on disk";
    h.up(row.x(), row.y());
    // The row now offers the stars back, and a tap on it would restore them. Lifting the finger
    // that did the clearing must not count as that tap.
    EXPECT_EQ(row.imageName(), "parentsRow_afresh_back.png");
    EXPECT_EQ(settings.onDisk().at(std::string(game::option_key::kHints)), 1) << "the options stay";

    // Level select shows every star dark again.
    h.back();
    h.frames(1);
    h.wait(1);
    h.tap(730, 195);
    h.wait(0.7);
    ASSERT_EQ(h.screenName(), "LevelScreen");
    for (const auto& c : h.screen().children())
        if (auto* s = dynamic_cast<core::Sprite*>(c.get()); s && s->imageName().starts_with("star_")) {
            EXPECT_EQ(s->imageName(), "star_dark.png");
        }
}

TEST(ParentsScreen, BringTheStarsBackRestoresThemAfterARestartUntilANewStarIsEarned) {
    TempSettings settings;
    settings.write({{"Level1", 1}, {"Level9", 1}, {"Level17", 1}});
    const std::set<std::string> before{"Level1", "Level9", "Level17"};
    {
        GameHarness h(withFile(settings));
        openParents(h);
        holdAfreshRow(h, game::kTuning.afreshHold);
        // Leaving this block destroys the game, so the next one can learn of the clear only from
        // the settings file.
        ASSERT_EQ(starsOf(settings.onDisk()), std::set<std::string>{});
    }
    {
        // The window closed and opened again: the offer and the copy are still there.
        GameHarness h(withFile(settings));
        openParents(h);
        auto& p = parentsScreen(h);
        ASSERT_EQ(p.row("afresh")->imageName(), "parentsRow_afresh_back.png");
        tapNode(h, *p.row("afresh"));
        EXPECT_EQ(starsOf(settings.onDisk()), before) << "every star as it was";
        EXPECT_EQ(p.row("afresh")->imageName(), "parentsRow_afresh.png");
        // The copy is used up by restoring, so the offer can't be taken a second time.
        EXPECT_FALSE(h.engine().settings().hasKept());
    }
    {
        // Cleared again, then a level finished: the offer goes, and the next clear's copy
        // replaces the old one instead of joining it.
        GameHarness h(withFile(settings));
        openParents(h);
        holdAfreshRow(h, game::kTuning.afreshHold);
        h.back();
        h.frames(1);
        h.startLevel(2);
        // Finishing level 2 earns a star while a copy of the three old ones is still kept, and
        // that must end the offer.
        level_play::placeAll(h);
        h.frames(1);
        ASSERT_EQ(starsOf(settings.onDisk()), std::set<std::string>{"Level2"});
    }
    {
        GameHarness h(withFile(settings));
        openParents(h);
        auto& p = parentsScreen(h);
        EXPECT_EQ(p.row("afresh")->imageName(), "parentsRow_afresh.png") << "a new star ends the offer";
        // Without an offer the row is back to needing a hold, so a tap has no effect.
        tapNode(h, *p.row("afresh"));
        EXPECT_EQ(starsOf(settings.onDisk()), std::set<std::string>{"Level2"}) << "a touch does not bring old ones back";
        // This clear keeps a copy of Level2 alone. Had the earlier copy been added to instead of
        // replaced, the tap below would bring Level1, Level9 and Level17 back too.
        holdAfreshRow(h, game::kTuning.afreshHold);
        tapNode(h, *p.row("afresh"));
        EXPECT_EQ(starsOf(settings.onDisk()), std::set<std::string>{"Level2"}) << "the copy of the last clear, only";
    }
}

TEST(ParentsScreen, SaysInASentenceWhyProgressCannotBeSaved) {
    TempSettings settings;
    // A file where the settings' folder should be: no save can succeed.
    settings.write({});
    HarnessOptions o;
    o.settingsFile = settings.file() / "settings";
    GameHarness h(o);
    openParents(h);
    auto& p = parentsScreen(h);
    EXPECT_EQ(p.saveProblem, nullptr) << "nothing failed yet";
    // Flipping an option saves at once, which makes this the first save to fail; until then no
    // sentence is shown.
    tapNode(h, *p.row("hints"));
    ASSERT_TRUE(h.engine().settings().saveFailed());
    ASSERT_NE(p.saveProblem, nullptr);
    EXPECT_EQ(p.saveProblem->imageName(), game::saveProblemPicture(h.engine().settings().saveProblem()));
    EXPECT_TRUE(std::filesystem::exists(testing_support::assetRoot() / p.saveProblem->imageName()));
    // The smaller of the row count and the rows per page, less one, is the index of the last row
    // on the first page: with seven to a page and more rows than that, index 6. The sentence must
    // not cover that row.
    EXPECT_FALSE(p.saveProblem->boundingBox().contains(p.rows[std::min(p.rows.size(), game::kRowsPerPage) - 1]->position()));
    EXPECT_GE(p.saveProblem->boundingBox().minY, 0);
}

TEST(ParentsScreen, TheBackKeyAndTheBackButtonReturnToTheMainScreen) {
    for (bool key : {true, false}) {
        GameHarness h;
        openParents(h);
        if (key)
            h.back();
        else
            tapNode(h, *parentsScreen(h).backButton);
        h.frames(1);
        EXPECT_EQ(h.screenName(), "HelloWorld") << (key ? "Back key" : "back button");
    }
}

TEST(ParentsScreen, EveryRowShowsOnceOnItsPageLargeAndClearAtAnySurface) {
    for (auto [w, hgt] : {std::pair{1024, 768}, std::pair{1366, 768}, std::pair{1280, 800}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        HarnessOptions o;
        o.width = w;
        o.height = hgt;
        GameHarness h(o);
        openParents(h);
        auto& p = parentsScreen(h);
        EXPECT_EQ(p.pageButton != nullptr, game::kParentsRows.size() > game::kRowsPerPage) << "an arrow only when needed";
        // Starts at zero for each row and is raised whenever the row is seen, so a row that is
        // missing and one that appears twice both show up at the end.
        std::vector<int> shown(game::kParentsRows.size());
        for (size_t page = 0; page < game::kParentsPages; ++page) {
            // The loop doesn't set the page; the arrow tapped at the end of each round does, so
            // this also checks that it moves one page at a time.
            ASSERT_EQ(p.page, page);
            const core::Sprite* above = nullptr;
            size_t onPage = 0;
            for (size_t i = 0; i < p.rows.size(); ++i) {
                // A row on another page has no sprite here, and its index is simply skipped.
                if (!p.rows[i]) continue;
                ++shown[i];
                ++onPage;
                const core::Rect a = p.rows[i]->boundingBox();
                // 70 by 600 design units, scaled to the surface: at 1280x800 the least height is
                // about 72.9 and the least width 750.
                EXPECT_GE(a.height(), 70 * float(hgt) / 768) << i;
                EXPECT_GE(a.width(), 600 * float(w) / 1024) << i;
                EXPECT_LE(a.maxY, float(hgt));
                EXPECT_GE(a.minY, 0);
                EXPECT_FALSE(a.overlaps(p.backButton->boundingBox())) << i;
                if (p.pageButton) {
                    EXPECT_FALSE(a.overlaps(p.pageButton->boundingBox())) << i;
                }
                if (above) {
                    // y grows upwards, so the top of each row has to be below the bottom of the
                    // one before it. `above` starts empty on each page, as the first row has
                    // nothing over it.
                    EXPECT_LT(a.maxY, above->boundingBox().minY) << i;
                }
                above = p.rows[i];
            }
            EXPECT_LE(onPage, game::kRowsPerPage);
            if (p.pageButton) tapNode(h, *p.pageButton);
        }
        // One tap was made for each page, the last included, so the arrow must have come round
        // again.
        EXPECT_EQ(p.page, 0u) << "the arrow on the last page leads back to the first";
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], 1) << game::kParentsRows[i].name;
    }
}

TEST(ParentsScreen, EveryRowHasAPictureForEachOfItsStates) {
    std::set<std::string> pictures;
    for (const game::ParentsRowDef& r : game::kParentsRows) {
        // Looks the row up by name and compares the result with its place in the table. Were two
        // rows to share a name, the lookup could match only one of them.
        EXPECT_EQ(game::parentsRowIndex(r.name), size_t(&r - game::kParentsRows.data())) << "names are unique";
        // A toggle has two pictures, a choice has one for each of its values, and the Start afresh
        // row counts none here because it stores no option.
        const int states = r.kind == game::RowKind::Toggle ? 2 : r.kind == game::RowKind::Choice ? int(r.choiceCount()) : 0;
        if (r.kind == game::RowKind::Choice) {
            // A choice with fewer than two values could never change when tapped.
            EXPECT_GE(states, 2) << r.name;
        }
        if (r.kind != game::RowKind::Afresh) {
            EXPECT_TRUE(core::isValidSettingsKey(r.key)) << r.name;
        }
        for (int v = 0; v < states; ++v) pictures.insert(game::parentsRowPicture(r, v));
    }
    for (size_t p = 0; p < game::kParentsPages; ++p) pictures.insert(game::parentsPagePicture(p));
    for (const std::string& file : pictures)
        EXPECT_TRUE(std::filesystem::exists(testing_support::assetRoot() / file)) << file;
}

TEST(ParentsScreen, RowsFillPagesOfSevenFromTheTop) {
    // The layout the screen gives any row index, so a longer table lands where these say.
    for (size_t i = 0; i < 21; ++i) {
        const core::Vec2 at = game::ParentsScreen::rowPlace(i);
        // Only the place within the page matters: row 9 sits at the height of row 2, since 9 % 7 =
        // 2.
        EXPECT_EQ(at.y, game::ParentsScreen::rowPlace(i % game::kRowsPerPage).y) << i;
        // The first row of a page is left out, because the row before it is at the bottom of the
        // previous page and therefore lower.
        if (i % game::kRowsPerPage) {
            EXPECT_LT(at.y, game::ParentsScreen::rowPlace(i - 1).y) << i;
        }
    }
    EXPECT_GE(game::kRowsPerPage * 2, 14u);
}

}  // namespace
