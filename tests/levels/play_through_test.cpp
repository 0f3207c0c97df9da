// Level 1 solved through the script driver, the way a player's fingers would: a drag from each
// home position onto its silhouette, then the celebration and the Next button into level 2.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/level_table.h"
#include "engine/core/settings_store.h"
#include "levels/celebration.h"
#include "tests/support/driver_run.h"

namespace {

using nlohmann::json;

// Plays levels from text scripts run by the driver and checks the JSON it prints, one entry for
// each dump command. A test builds a script from the level table's positions, runs it here, then
// reads scene, nodes, settings and audio from the dumps in order. A dump's audio holds only the
// calls since the dump before it, so where the dumps stand in a script decides what each assertion
// sees. Each test uses its own settings file, and two runs given the same file share the stored
// progress.
std::vector<json> runLevelScript(const std::string& script, int level, const std::filesystem::path& settings) {
    host::Options options;
    options.level = level;
    options.settings = settings;
    auto run = testing_support::runDriverScript(script, options);
    EXPECT_EQ(run.exitCode, 0);
    return std::move(run.lines);
}

// Returns copies of the matching nodes in the order the dump lists them. The burst checks depend
// on that order when they take the last match as the newest.
std::vector<json> nodesWhere(const json& dump, const std::function<bool(const json&)>& keep) {
    std::vector<json> out;
    for (const auto& n : dump["nodes"])
        if (keep(n)) out.push_back(n);
    return out;
}

// Particle entries carry no tag.
bool isBalloon(const json& n) { return n.value("tag", json()).is_number() && n["tag"].get<long>() > game::kBalloonTagBase; }

TEST(PlayThrough, LevelOneByDragsToTheNextButton) {
    // The process id keeps test runs side by side from sharing a file. An old file is removed
    // first, because a Level1 key left in it would break the check that only the third piece
    // stores it.
    const auto settings = std::filesystem::temp_directory_path() / ("shape-play-through-" + std::to_string(::getpid()));
    std::filesystem::remove(settings);

    const content::LevelRecord& row = content::level(1);
    std::ostringstream script;
    script << "wait 1.5\n";
    for (int rank = 1; rank <= row.pieceCount; ++rank) {
        const content::Point from = content::homePosition(row.pieceCount, rank);
        const content::Point to = row.targetOfRank(rank);
        // Rank 1 of level 1 rests at (85, 595) and holds shape 2, so its line is "drag 85 595 755
        // 223 60". The dump after each drag lets every snap be checked alone.
        script << "drag " << from.x << ' ' << from.y << ' ' << to.x << ' ' << to.y << " 60\ndump\n";
    }
    // The waits add up from the last snap: 1.2, then 1.7, then 15 s. With the three drags this
    // makes seven dumps, and the last is taken one frame after the tap on Next.
    script << "wait 1.2\ndump\n"     // 1.2 s after the last snap
           << "wait 0.5\ndump\n"     // the first balloon
           << "wait 13.3\ndump\n"    // 15 s after the last snap
           << "tap 950 65\nframe\ndump\n";
    // The counter is global and goes on counting across tests in one process, so the checks below
    // use its change and not its value.
    const int counterBefore = game::balloonCounter;
    const auto d = runLevelScript(script.str(), 1, settings);
    // Stops here on a wrong count, since the checks below index the dumps by position.
    ASSERT_EQ(d.size(), 7u);

    // Each drag snaps and bursts at z 3; the last one stores the level.
    for (int rank = 1; rank <= 3; ++rank) {
        const json& dump = d[size_t(rank - 1)];
        EXPECT_EQ(dump["scene"], "Level1");
        // The first dump also carries the launch's calls before the drag.
        const auto& audio = dump["audio"];
        // Guards the subtractions below: size is unsigned, so a list with fewer than two calls
        // would wrap round to a huge index.
        ASSERT_GE(audio.size(), 2u);
        EXPECT_EQ(audio[audio.size() - 2], "play pickShape.mp3");
        EXPECT_EQ(audio[audio.size() - 1], "play rightShape.mp3");
        if (rank > 1) {
            EXPECT_EQ(audio.size(), 2u);
        }
        const auto bursts = nodesWhere(dump, [](const json& n) { return n["kind"] == "particles"; });
        // Earlier bursts are still among the nodes, so the count grows with each rank.
        ASSERT_EQ(bursts.size(), size_t(rank));
        const content::Point at = row.targetOfRank(rank);
        EXPECT_EQ(bursts.back()["x"], at.x);
        EXPECT_EQ(bursts.back()["y"], at.y);
        EXPECT_EQ(bursts.back()["z"], 3);
        EXPECT_EQ(dump["settings"].contains("Level1"), rank == 3);
    }
    EXPECT_EQ(d[2]["settings"]["Level1"], 1);

    // This is everything heard since the third drag: the other sounds are stopped first, then the
    // completion sound starts.
    EXPECT_EQ(d[3]["audio"], json({"stop-all", "play level_comp.mp3"}));
    EXPECT_TRUE(nodesWhere(d[3], isBalloon).empty());

    const auto first = nodesWhere(d[4], isBalloon);
    ASSERT_EQ(first.size(), 1u);
    // The first balloon raises the counter by one and takes its tag from the new value.
    EXPECT_EQ(first[0]["tag"], game::kBalloonTagBase + counterBefore + 1);
    EXPECT_EQ(first[0]["z"], 5);
    // Only the first seven letters are compared, so the test accepts whichever balloon image was
    // used.
    EXPECT_EQ(first[0]["image"].get<std::string>().substr(0, 7), "balloon");

    // Nodes without a tag yield a null value here, which never equals 900, so they drop out
    // without an error.
    const auto next = nodesWhere(d[5], [](const json& n) { return n.value("tag", json()) == 900; });
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["opacity"], 255);
    // Counts all balloons made during the run, including those that are no longer on screen.
    EXPECT_EQ(game::balloonCounter, counterBefore + 27);

    EXPECT_EQ(d[6]["scene"], "Level2");
    // Opens the file afresh after the run, so the value can only come from what was written out.
    EXPECT_EQ(core::SettingsStore(settings).getInt("Level1"), 1) << "on disk, not only in memory";
    std::filesystem::remove(settings);
}


// ---- a small child's first minute, as scripts ----

std::filesystem::path scratchSettings(const std::string& name) {
    // Deletes any old file of that name, so the test starts with no progress and no options
    // stored.
    const auto path = std::filesystem::temp_directory_path() / ("shape-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    return path;
}

// The level's pieces in a dump, by rank: the piece image of the shape each rank holds.
std::vector<json> piecesOf(const json& dump, const content::LevelRecord& row) {
    std::vector<json> out;
    for (int rank = 1; rank <= row.pieceCount; ++rank) {
        // In level 2 rank 1 holds shape 2, so the image looked for is sh2_2.png.
        const std::string image = row.pieceImage(row.ranks[size_t(rank - 1)].shape);
        const auto found = nodesWhere(dump, [&](const json& n) { return n.value("image", json()) == image; });
        // A piece that is missing or listed twice is left out, which makes the list too short and
        // fails the size check below. Callers may index by rank - 1 only when the list is
        // complete.
        if (found.size() == 1) out.push_back(found[0]);
    }
    EXPECT_EQ(out.size(), size_t(row.pieceCount));
    return out;
}

// Home means the exact resting position and z 2, the layer of a waiting piece. A held piece is at
// z 3, so one that was let go but not lowered fails here too.
void expectAllHome(const json& dump, const content::LevelRecord& row) {
    const auto pieces = piecesOf(dump, row);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const content::Point home = content::homePosition(row.pieceCount, int(i) + 1);
        EXPECT_EQ(pieces[i]["x"], home.x) << "rank " << i + 1;
        EXPECT_EQ(pieces[i]["y"], home.y) << "rank " << i + 1;
        EXPECT_EQ(pieces[i]["z"], 2) << "rank " << i + 1;
    }
}

size_t countIn(const json& audio, const std::string& call) {
    return size_t(std::count(audio.begin(), audio.end(), json(call)));
}

// After 20 frames, a third of a second, rank 1 is still falling towards y 595, so a tap at y 700
// catches it in the air. The pick sound proves the touch landed, and the missing wrong sound that
// letting go did not count as a bad drop.
TEST(FirstMinute, ATapDuringTheEntryFallLeavesEveryPieceHomeWithinOneSecond) {
    const auto settings = scratchSettings("fall");
    const auto d = runLevelScript("frame 20\ntap 85 700\ndump\nwait 0.85\ndump\n", 1, settings);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(countIn(d[0]["audio"], "play pickShape.mp3"), 1u);
    EXPECT_EQ(countIn(d[0]["audio"], "play wrongShape.mp3"), 0u);
    expectAllHome(d[1], content::level(1));
}

TEST(FirstMinute, TwoFingersNeverLeaveAPieceLyingOnTheBoard) {
    const auto settings = scratchSettings("fingers");
    const content::LevelRecord& row = content::level(2);
    // Finger 1 carries rank 1 onto the board; finger 2 tries to take rank 2 meanwhile; then
    // finger 1 lets go off the silhouette and finger 2 lifts.
    const std::string script =
        "wait 1.5\n"
        "down 1 85 595\nmove 1 90 590\nmove 1 100 580\nmove 1 110 570\n"
        "down 2 85 425\nmove 2 90 420\nmove 2 100 410\n"
        "dump\n"
        "up 1 110 570\nup 2 100 410\n"
        "dump\n";
    const auto d = runLevelScript(script, 2, settings);
    // The first dump shows both fingers down, the second the board right after both lifted, with
    // no wait between.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(countIn(d[0]["audio"], "play pickShape.mp3"), 1u) << "the second finger picked nothing";
    const auto held = piecesOf(d[0], row);
    ASSERT_EQ(held.size(), 4u);
    // The piece is exactly under finger 1 because gentle drops are not stored in this fresh file,
    // so the drag has no offset.
    EXPECT_EQ(held[0]["x"], 110);
    EXPECT_EQ(held[0]["z"], 3);
    EXPECT_EQ(held[1]["x"], 85) << "rank 2 stays in the panel";
    // One wrong sound, for finger 1's drop off the silhouette. Finger 2 held nothing, so its lift
    // adds none.
    EXPECT_EQ(d[1]["audio"], json({"play wrongShape.mp3"}));
    expectAllHome(d[1], row);
}

TEST(FirstMinute, ATapOnAWaitingPieceIsNoWrongDrop) {
    const auto settings = scratchSettings("tap");
    // The tap lands on rank 2's home in a level of three pieces. The dump before it takes away the
    // launch's sounds, so the next one holds the tap's alone.
    const auto d = runLevelScript("wait 1.5\ndump\ntap 85 425\nwait 0.5\ndump\n", 1, settings);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1]["audio"], json({"play pickShape.mp3"}));
    expectAllHome(d[1], content::level(1));
}

// After the last level, Next leads to the level select with its star lit; leaving by the back
// button stops the other sounds first, so its click is heard.
TEST(FirstMinute, NextAfterTheLastLevelShowsLevelSelectAndTheBackClickComesAfterStopAll) {
    const auto settings = scratchSettings("last");
    const content::LevelRecord& row = content::level(17);
    std::ostringstream script;
    script << "wait 1.5\n";
    for (int rank = 1; rank <= row.pieceCount; ++rank) {
        const content::Point from = content::homePosition(row.pieceCount, rank);
        const content::Point to = row.targetOfRank(rank);
        script << "drag " << from.x << ' ' << from.y << ' ' << to.x << ' ' << to.y << " 80\n";
    }
    // Next is tapped 15.1 s after the last drag, when the celebration has brought it up. The dump
    // just before the tap leaves only the sounds of leaving for the last one.
    script << "wait 15.1\ndump\ntap 950 65\nframe\ndump\n";
    const auto d = runLevelScript(script.str(), 17, settings);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["settings"]["Level17"], 1);
    EXPECT_EQ(d[1]["scene"], "LevelScreen");
    EXPECT_EQ(d[1]["audio"], json({"stop-all"}));
    const auto lit = nodesWhere(d[1], [](const json& n) { return n.value("image", json()) == "star_light.png"; });
    // One star, because level 17 is the only level completed in this file.
    EXPECT_EQ(lit.size(), 1u);

    // Starts level 3 on the same settings file. The first dump clears the launch's sounds, the
    // second catches the tap's, and the third comes a frame later, when the screen has changed.
    const auto back = runLevelScript("wait 0.5\ndump\ntap 950 630\ndump\nframe\ndump\n", 3, settings);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1]["audio"], json({"stop-all", "play nextPreviousBtnClick.mp3"}));
    EXPECT_EQ(back[2]["scene"], "LevelScreen");
    std::filesystem::remove(settings);
}

}  // namespace
