// Options outlive the run that set them: two script-driver runs over one settings file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "content/gate_questions.h"
#include "tests/support/driver_run.h"

namespace {

using nlohmann::json;

// The exit code is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::vector<json> runDriver(const std::string& script, const std::filesystem::path& settings) {
    host::Options options;
    options.settings = settings;
    auto run = testing_support::runDriverScript(script, options);
    EXPECT_EQ(run.exitCode, 0);
    return std::move(run.lines);
}

// The pointer leads into the dump passed in, so the dump must outlive it. It is null when no node
// has the image.
const json* sprite(const json& dump, const std::string& image) {
    for (const auto& n : dump["nodes"])
        if (n["image"] == image) return &n;
    return nullptr;
}

// The taps that type this seed's answer on the gate's pad, read from a dump of the gate.
std::string answerTap(const json& gate) {
    // Image names count from 1 and the table from 0: gateQuestion1.png belongs to entry 0.
    for (size_t k = 0; k < content::kGateQuestions.size(); ++k)
        if (sprite(gate, "gateQuestion" + std::to_string(k + 1) + ".png")) {
            std::string taps;
            for (char d : std::to_string(content::kGateQuestions[k].answer)) {
                const json* key = sprite(gate, std::string("gateKey") + d + ".png");
                if (!key) break;
                taps += "tap " + (*key)["x"].dump() + " " + (*key)["y"].dump() + "\n";
            }
            // The closing frame lets the screen change that follows a right answer take place
            // before the next command.
            return taps + "frame\n";
        }
    ADD_FAILURE() << "no question on " << gate.dump();
    return {};
}

TEST(ParentOptions, SurviveARestartWithTheSameSettingsFile) {
    const auto file = std::filesystem::temp_directory_path() / ("shape-parents-driver-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    const std::string toGate = "wait 1\ndown 60 60\nwait 2\nup 60 60\nframe\n";

    // A script is fixed before its run starts, so a first run is spent on learning which question
    // comes up. The later runs use the same default seed and the same touches, and so meet the
    // same question.
    const auto probe = runDriver(toGate + "dump\n", file);
    ASSERT_EQ(probe.size(), 1u);
    ASSERT_EQ(probe[0]["scene"], "ParentsGate");
    const std::string enter = toGate + answerTap(probe[0]);

    // Hints, child lock, and the volume to quiet.
    const auto first = runDriver(enter + "dump\ntap 540 516\ntap 540 348\ntap 540 180\ndump\n", file);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["scene"], "ParentsScreen");
    // The whole object is compared: only the three touched options may be stored, with 1 standing
    // for the quiet volume.
    EXPECT_EQ(first[1]["settings"], (json{{"parents.child_lock", 1}, {"parents.hints", 1}, {"parents.volume", 1}}));

    // The first dump comes before any time has passed, so it shows what start-up alone made of the
    // stored options.
    const auto second = runDriver("dump\n" + enter + "dump\n", file);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["scene"], "HelloWorld");
    EXPECT_EQ(second[0]["settings"], first[1]["settings"]);
    EXPECT_EQ(second[0]["audio"], (json{"music-volume 0.2", "effects-volume 0.3"})) << "quiet from the start";
    ASSERT_EQ(second[1]["scene"], "ParentsScreen");
    // The first three images are the options set in the earlier run; the other three were never
    // touched and must still read off.
    for (const char* image : {"parentsRow_hints_on.png", "parentsRow_lock_on.png", "parentsRow_volume_quiet.png",
                              "parentsRow_gentle_off.png", "parentsRow_shape_off.png", "parentsRow_short_off.png"})
        EXPECT_TRUE(sprite(second[1], image)) << image;
    std::filesystem::remove(file);
}

}  // namespace
