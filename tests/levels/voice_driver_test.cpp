// The voice through the script driver's recorded sound calls: what is said when, in which
// language, and that with Voice off nothing is.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/play_rules.h"
#include "content/level_table.h"
#include "content/voice_lines.h"
#include "engine/core/settings_store.h"
#include "tests/support/driver_run.h"

namespace {

using nlohmann::json;

// Sets the locale variables for one run and puts the old ones back after.
class Locale {
public:
    // Variables missing from values are unset, not left as they were, so the machine's own
    // language can't leak into a run; an empty map clears all four.
    explicit Locale(std::map<std::string, std::string> values) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // The old value is copied into a string before setenv or unsetenv can invalidate
            // getenv's pointer. An empty optional marks a variable that was not set at all, as
            // distinct from one set to an empty text.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (values.contains(name)) ::setenv(name, values[name].c_str(), 1);
            else ::unsetenv(name);
        }
    }
    ~Locale() {
        for (const auto& [name, value] : saved_)
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Each test stores its options in a settings file, then plays a script against that file and
// checks the JSON object each dump command prints. The file is removed before and after, so a test
// starts with no stored options.
class VoiceDriver : public ::testing::Test {
protected:
    VoiceDriver() { std::filesystem::remove(settings); }
    ~VoiceDriver() override { std::filesystem::remove(settings); }

    // Flushing puts the keys on disk, where the game started by run() reads them, so this has to
    // come first. A failed flush ends only this helper, not the calling test.
    void store(std::map<std::string_view, int> keys) {
        core::SettingsStore s(settings);
        for (const auto& [key, value] : keys) s.setInt(key, value);
        ASSERT_TRUE(s.flush());
    }
    // Returns one JSON object per dump in the script, in order; its audio holds the sound calls
    // since the dump before. With level 0 the run starts on the main screen, otherwise in that
    // level.
    std::vector<json> run(const std::string& script, int level = 0) {
        host::Options options;
        options.settings = settings;
        options.level = level;
        auto r = testing_support::runDriverScript(script, options);
        EXPECT_EQ(r.exitCode, 0);
        return std::move(r.lines);
    }

    // The process id keeps test processes running at the same time off each other's file. As a
    // member it is initialised before the constructor's body uses it.
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("shape-voice-driver-" + std::to_string(::getpid()));
};

std::string line(const char* language, std::string_view key) {
    return "play voice/" + std::string(language) + "/" + std::string(key) + ".mp3";
}

// Keeps the voice calls in the order they were made and drops effects, music and volume calls.
std::vector<std::string> spoken(const json& dump) {
    std::vector<std::string> out;
    for (const auto& call : dump["audio"])
        if (call.get<std::string>().starts_with("play voice/")) out.push_back(call);
    return out;
}

// Valid for level 1 only, and the drag starts at the piece's home, so the piece must be lying
// there when the command runs. The closing newline lets commands be joined directly.
std::string dragOf(int rank, content::Point to) {
    const content::LevelRecord& row = content::level(1);
    const content::Point from = content::homePosition(row.pieceCount, rank);
    std::ostringstream s;
    s << "drag " << from.x << ' ' << from.y << ' ' << to.x << ' ' << to.y << " 60\n";
    return s.str();
}

TEST_F(VoiceDriver, ALevelSaysTheWayToPlayEachNamePraiseAndTheFinishedLineAndNothingOnAMiss) {
    store({{game::option_key::kVoice, 1}});
    Locale german(std::map<std::string, std::string>{{"LANG", "de_DE.UTF-8"}});
    const content::LevelRecord& row = content::level(1);
    // Ranks count from 1 and the array from 0: rank 3 reads ranks[2].
    auto name = [&](int rank) { return line("de", content::pieceVoiceKey(1, row.ranks[size_t(rank - 1)].shape)); };
    // The first drag ends away from the target. The second wait gives the piece time to get home,
    // since the next drag picks it up there again.
    const std::string script = "wait 1.5\ndump\n" + dragOf(1, {520, 600}) + "wait 1\ndump\n" +
                               dragOf(1, row.targetOfRank(1)) + "dump\nwait 0.7\ndump\n" +
                               // The third piece is picked the instant the second snaps: its
                               // name overtakes the praise that was waiting.
                               dragOf(2, row.targetOfRank(2)) + dragOf(3, row.targetOfRank(3)) + "wait 0.7\ndump\n" +
                               "wait 0.5\ndump\nwait 2.7\ndump\n";
    const auto d = run(script, 1);
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(spoken(d[0]), (std::vector{line("de", content::kHowToPlayLine)}));
    // From here whole audio lists are compared, not just the voice, so the order of effects and
    // speech counts and an extra sound fails the test.
    EXPECT_EQ(d[1]["audio"], (json{"play pickShape.mp3", name(1), "play wrongShape.mp3"})) << "a miss says nothing";
    EXPECT_EQ(d[2]["audio"], (json{"play pickShape.mp3", name(1), "play rightShape.mp3"}));
    EXPECT_EQ(d[3]["audio"], (json{line("de", "praise1")})) << "praise after the chime";
    EXPECT_EQ(d[4]["audio"], (json{"play pickShape.mp3", name(2), "play rightShape.mp3", "play pickShape.mp3", name(3),
                                   "play rightShape.mp3"}))
        << "no praise for the second: the third's name came first; none for the last: the fanfare is its praise";
    // The dump before this one ended 0.7 s after the last piece without the fanfare, so it starts
    // within the following 0.5 s.
    EXPECT_EQ(d[5]["audio"], (json{"stop-all", "play level_comp.mp3"}));
    EXPECT_EQ(d[6]["audio"], (json{line("de", content::kFinishedLine)})) << "after the fanfare";
}

TEST_F(VoiceDriver, PraiseTakesTurnsAndTheWayToPlayIsSaidOncePerStart) {
    store({{game::option_key::kVoice, 1}});
    Locale english(std::map<std::string, std::string>{});
    const content::LevelRecord& row = content::level(1);
    // Only two pieces are placed, so the level isn't finished and no fanfare takes the place of
    // the second praise.
    const std::string script = "wait 1.5\n" + dragOf(1, row.targetOfRank(1)) + "wait 0.7\n" +
                               dragOf(2, row.targetOfRank(2)) + "wait 0.7\ndump\n" +
                               "back\nframe\ntap 150 520\nframe\nwait 1.5\ndump\n";  // level select, level 1 again
    const auto d = run(script, 1);
    ASSERT_EQ(d.size(), 2u);
    const std::vector<std::string> first = spoken(d[0]);
    // The five are the way to play, name, praise, name, praise, which puts the praises at indexes
    // 2 and 4.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[2], line("en", "praise1"));
    EXPECT_EQ(first[4], line("en", "praise2"));
    for (const std::string& call : spoken(d[1])) EXPECT_NE(call, line("en", content::kHowToPlayLine));
}

TEST_F(VoiceDriver, TheHintAsksWhereTheShapeGoes) {
    store({{game::option_key::kVoice, 1}, {game::option_key::kHints, 1}});
    Locale french(std::map<std::string, std::string>{{"LANG", "fr_FR.UTF-8"}});
    // The first dump takes the way to play out of the record, so the second holds just what is
    // said during ten seconds without a touch.
    const auto d = run("wait 1.5\ndump\nwait 10\ndump\n", 1);
    ASSERT_EQ(d.size(), 2u);
    const int shape = content::level(1).ranks[0].shape;
    EXPECT_EQ(spoken(d[1]), (std::vector{line("fr", content::hintVoiceKey(1, shape))}));
}

TEST_F(VoiceDriver, TheLanguageFollowsTheEnvironmentUnlessTheParentsChoseOne) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        int storedLanguage;  // 0: none stored
        const char* spoken;
    };
    // In the second row xx is skipped and pl taken before de, and LANG's en is not reached. In the
    // C locale row LANGUAGE's fr is passed over and English spoken.
    const Case cases[] = {
        {"LANG", {{"LANG", "de_DE.UTF-8"}}, 0, "de"},
        {"LANGUAGE's first that we speak", {{"LANGUAGE", "xx:pl:de"}, {"LANG", "en_US.UTF-8"}}, 0, "pl"},
        {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, 0, "es"},
        {"LC_ALL over both", {{"LC_ALL", "it_IT"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, 0, "it"},
        {"the C locale ignores LANGUAGE", {{"LANGUAGE", "fr"}, {"LC_ALL", "C"}}, 0, "en"},
        {"a language we do not speak", {{"LANG", "ja_JP.UTF-8"}}, 0, "en"},
        {"nothing set", {}, 0, "en"},
        {"a dash and capitals", {{"LANG", "NL-be"}}, 0, "nl"},
        {"the parents' row wins", {{"LANG", "de_DE.UTF-8"}}, 6, "pt"},
        {"a stored value out of range is the device's", {{"LANG", "de_DE.UTF-8"}}, 9, "de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise a language stored for one case would still be in the file for the next.
        std::filesystem::remove(settings);
        std::map<std::string_view, int> keys{{game::option_key::kVoice, 1}};
        // For 0 the key is left out altogether, so the case tests a missing choice and not a
        // stored zero.
        if (c.storedLanguage) keys[game::option_key::kLanguage] = c.storedLanguage;
        store(keys);
        // Declared inside the loop, so each case's variables are put back before the next case
        // sets its own.
        Locale locale(c.env);
        // The tap hits Play, so one run checks the language on two screens.
        const auto d = run("wait 1.2\ndump\ntap 730 195\nwait 1.2\ndump\n");
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(spoken(d[0]), (std::vector{line(c.spoken, content::kLetsPlayLine)}));
        EXPECT_EQ(d[1]["scene"], "LevelScreen");
        EXPECT_EQ(spoken(d[1]), (std::vector{line(c.spoken, content::kPickPictureLine)}));
    }
}

TEST_F(VoiceDriver, WithVoiceOffNothingIsSaidAnywhere) {
    // The voice key is not stored, so this also checks that the voice is off by default. Hints are
    // on, to give the game one more reason to speak.
    store({{game::option_key::kHints, 1}});
    Locale german(std::map<std::string, std::string>{{"LANG", "de_DE.UTF-8"}});
    const content::LevelRecord& row = content::level(1);
    std::string script = "wait 1.5\n";
    for (int rank = 1; rank <= row.pieceCount; ++rank) script += dragOf(rank, row.targetOfRank(rank));
    script += "wait 5\nback\nframe\nwait 1\nback\nframe\nwait 1.5\ndump\n";
    // The single dump at the end covers every sound since the start: the whole level, its
    // celebration and both steps back.
    const auto d = run(script, 1);
    ASSERT_EQ(d.size(), 1u);
    // Ending on the main screen shows that both Back presses worked and the script really went
    // through the screens in between.
    EXPECT_EQ(d[0]["scene"], "HelloWorld");
    for (const auto& call : d[0]["audio"]) EXPECT_FALSE(call.get<std::string>().starts_with("play voice/")) << call;
}

}  // namespace
