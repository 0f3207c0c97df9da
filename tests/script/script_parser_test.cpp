// The script language: every good line becomes one command, the first bad line is an error
// naming its line.

#include "hosts/script/script.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using host::ScriptCommand;
using Kind = ScriptCommand::Kind;

// Script text goes through host::parseScript, which returns either the list of commands or a
// single error with its line and message. Tests of good scripts unwrap the list here: an error
// becomes a test failure and an empty list, so they assert the size before indexing. Tests of bad
// scripts call the parser directly and look at the error. The flag passed along as `render`
// decides whether screenshot lines are accepted.
std::vector<ScriptCommand> parseOk(const std::string& text, bool render = false) {
    auto result = host::parseScript(text, {render});
    if (auto* e = std::get_if<host::ScriptError>(&result)) {
        ADD_FAILURE() << "line " << e->line << ": " << e->message;
        return {};
    }
    return std::get<std::vector<ScriptCommand>>(result);
}

// Only a fragment of the message is pinned, so its wording can change as long as it still names
// the command, the bad word or the flag that is needed.
struct BadLine {
    std::string line;
    std::string mentions;  // a word the message must contain
};

TEST(ScriptParser, EveryBadLineIsReportedWithItsLineNumber) {
    // The rows mark the edges of what is accepted. Counts are whole and not negative, and
    // 100000001 frames is too many. Coordinates must be finite decimals that fit a float: 1e39 is
    // above its maximum of about 3.4e38, and 0x10 is refused although it is a number in C++.
    // Finger ids stop short of 10000, drag steps start above 0, and names are case-sensitive. A
    // third number is a finger id for down, move, up and cancel, but an error for tap.
    const std::vector<BadLine> bad = {
        {"jump", "jump"},
        {"FRAME", "FRAME"},
        {"frame -1", "frame"},
        {"frame 1.5", "frame"},
        {"frame x", "frame"},
        {"frame 1 2", "frame"},
        {"frame 100000001", "frame"},
        {"wait", "wait"},
        {"wait -1", "wait"},
        {"wait abc", "wait"},
        {"wait inf", "wait"},
        {"wait nan", "wait"},
        {"wait 1 2", "wait"},
        {"wait 1e300", "wait"},
        {"tap 1", "tap"},
        {"tap 1 2 3", "tap"},
        {"tap x 2", "x"},
        {"tap 1 y", "y"},
        {"down 1 nan", "nan"},
        {"move 1e39 0", "1e39"},
        {"up 0x10 0", "0x10"},
        {"cancel", "cancel"},
        {"down 1 2 3 4", "down"},
        {"move -1 2 3", "finger"},
        {"up 1.5 2 3", "finger"},
        {"cancel 10000 2 3", "finger"},
        {"down 1 2 nan", "nan"},
        {"drag 1 2 3", "drag"},
        {"drag 1 2 3 4 0", "drag"},
        {"drag 1 2 3 4 1.5", "drag"},
        {"drag 1 2 3 4 5 6", "drag"},
        {"drag a 2 3 4", "a"},
        {"back 1", "back"},
        {"background now", "background"},
        {"foreground 2", "foreground"},
        {"dump all", "dump"},
        {"surface 0 100", "surface"},
        {"surface 100", "surface"},
        {"surface 1.5 2", "surface"},
        {"surface 100 -5", "surface"},
        {"screenshot", "screenshot"},
        {"screenshot out.png", "--render"},
        {"key", "key"},
        {"key Left Right", "key"},
        {"key left", "unknown key"},  // SDL's names, as spelt
        {"key A", "unknown key"},
        {"button Return", "unknown button"},
        {"button", "button"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        // The bad line comes after good lines, blank lines and comments, which all count.
        const std::string text = "frame\n\n# a comment\n   \ndump # and another\n" + b.line + "\nframe 5\n";
        // Rendering is off here, which is what makes the well-formed "screenshot out.png" row an
        // error that mentions --render.
        auto result = host::parseScript(text, {false});
        ASSERT_TRUE(std::holds_alternative<host::ScriptError>(result));
        const auto& e = std::get<host::ScriptError>(result);
        // Lines count from 1: frame, an empty line, a comment, a line of spaces and dump are 1 to
        // 5, so the bad line is 6. The good line after it doesn't save the script.
        EXPECT_EQ(e.line, 6);
        EXPECT_NE(e.message.find(b.mentions), std::string::npos) << e.message;
    }
}

TEST(ScriptParser, KeysAndButtonsByTheirSharedNames) {
    const auto c = parseOk("key Left\nkey Right\nkey Up\nkey Down\nkey Return\nkey Space\nkey Escape\nkey Tab\n"
                           "button A\nbutton B\nbutton DPadLeft\nbutton Start\n");
    ASSERT_EQ(c.size(), 12u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(c[i].kind, Kind::Key);
    for (size_t i = 8; i < 12; ++i) EXPECT_EQ(c[i].kind, Kind::Button);
    // The key or button name travels in `path`, the same field that holds a screenshot's file
    // name.
    EXPECT_EQ(c[4].path, "Return");
    EXPECT_EQ(c[10].path, "DPadLeft");
}

TEST(ScriptParser, TheFirstBadLineWins) {
    auto result = host::parseScript("frame\nnope\nalso bad\n", {false});
    ASSERT_TRUE(std::holds_alternative<host::ScriptError>(result));
    EXPECT_EQ(std::get<host::ScriptError>(result).line, 2);
}

TEST(ScriptParser, GoodLinesBecomeCommands) {
    const auto c = parseOk(
        "frame\r\n"
        "frame 0\n"
        "frame 12\n"
        "\twait 0.5\n"
        "wait 0.001\n"
        "wait 2.5   # seconds\n"
        "tap 1.5 -2.25\n"
        "down 10 20\nmove 11 21\nup 12 22\ncancel 13 23\n"
        "drag 0 0 100 50\n"
        "drag 1 2 3 4 7\n"
        "back\nbackground\nforeground\n"
        "surface 800 600\n"
        "dump\n"
        "down 3 40 50\nmove 9999 41 51\nup 0 42 52\ncancel 7 -1 2\n"
        "# the end, with no newline after it");
    // The script also mixes in a CRLF ending, a leading tab, a trailing comment and a last line
    // without a newline. None of these adds or loses a command.
    ASSERT_EQ(c.size(), 22u);
    EXPECT_EQ(c[0].kind, Kind::Frame);
    // A bare "frame" means one frame, while an explicit 0 is kept as 0.
    EXPECT_EQ(c[0].frames, 1);
    EXPECT_EQ(c[1].frames, 0);
    EXPECT_EQ(c[2].frames, 12);
    EXPECT_EQ(c[3].kind, Kind::Frame);  // wait is frames: round(S × 60)
    EXPECT_EQ(c[3].frames, 30);
    // 0.001 × 60 is 0.06, which rounds to no frames, yet the command stays in the list.
    EXPECT_EQ(c[4].frames, 0);
    EXPECT_EQ(c[5].frames, 150);
    EXPECT_EQ(c[6].kind, Kind::Tap);
    // 1.5 and -2.25 are exact in binary, so comparing floats with == is sound here.
    EXPECT_EQ(c[6].x1, 1.5f);
    EXPECT_EQ(c[6].y1, -2.25f);
    EXPECT_EQ(c[7].kind, Kind::Down);
    EXPECT_EQ(c[8].kind, Kind::Move);
    EXPECT_EQ(c[9].kind, Kind::Up);
    EXPECT_EQ(c[10].kind, Kind::Cancel);
    EXPECT_EQ(c[10].x1, 13);
    EXPECT_EQ(c[10].y1, 23);
    EXPECT_EQ(c[11].kind, Kind::Drag);
    // A drag without a fifth number gets 20 steps; the next one gives its own 7.
    EXPECT_EQ(c[11].steps, 20);
    EXPECT_EQ(c[11].x2, 100);
    EXPECT_EQ(c[11].y2, 50);
    EXPECT_EQ(c[12].steps, 7);
    EXPECT_EQ(c[13].kind, Kind::Back);
    EXPECT_EQ(c[14].kind, Kind::Background);
    EXPECT_EQ(c[15].kind, Kind::Foreground);
    EXPECT_EQ(c[16].kind, Kind::Surface);
    EXPECT_EQ(c[16].width, 800);
    EXPECT_EQ(c[16].height, 600);
    EXPECT_EQ(c[17].kind, Kind::Dump);
    EXPECT_EQ(c[17].line, 18);
    // Without an id a touch is finger 0; with one, that finger.
    for (size_t i : {7u, 8u, 9u, 10u}) EXPECT_EQ(c[i].finger, 0);
    // With three numbers the finger id comes first, then x and y. 9999 passes here and 10000 is
    // refused in the table of bad lines, so that is the upper limit. These four commands are the
    // last in the list, from index 18.
    const std::vector<std::tuple<Kind, int, float, float>> fingers = {
        {Kind::Down, 3, 40, 50}, {Kind::Move, 9999, 41, 51}, {Kind::Up, 0, 42, 52}, {Kind::Cancel, 7, -1, 2}};
    for (size_t i = 0; i < fingers.size(); ++i) {
        const auto& [kind, id, x, y] = fingers[i];
        EXPECT_EQ(c[18 + i].kind, kind);
        EXPECT_EQ(c[18 + i].finger, id);
        EXPECT_EQ(c[18 + i].x1, x);
        EXPECT_EQ(c[18 + i].y1, y);
    }
}

TEST(ScriptParser, WaitRoundsToWholeFrames) {
    // The values sit around the rounding points at 60 frames a second: 0.008 gives 0.48 and so 0,
    // 0.0084 gives 0.504 and so 1, and 0.025 gives 1.5 and so 2. Cutting off the fraction would
    // fail the last two.
    const std::vector<std::pair<std::string, long>> cases = {
        {"0", 0}, {"0.008", 0}, {"0.0084", 1}, {"0.6", 36}, {"1", 60}, {"1.2", 72}, {"15", 900}, {"0.025", 2}};
    for (const auto& [seconds, frames] : cases) {
        const auto c = parseOk("wait " + seconds);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].frames, frames) << seconds;
    }
}

TEST(ScriptParser, ScreenshotNeedsRender) {
    // The same command is refused in the table of bad lines, where the flag is false.
    const auto c = parseOk("screenshot /tmp/shot.png", true);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].kind, Kind::Screenshot);
    EXPECT_EQ(c[0].path, "/tmp/shot.png");
}

TEST(ScriptParser, EmptyAndCommentOnlyScriptsAreEmpty) {
    // The empty list returned on a parse error would satisfy this check too, but the failure
    // already recorded in parseOk still fails the test.
    EXPECT_TRUE(parseOk("").empty());
    EXPECT_TRUE(parseOk("\n\n# nothing\n   # still nothing\n").empty());
}

}  // namespace
