// Memory and time have a ceiling: hostile files of every kind are refused by their size or
// their header before they cost anything, a run under a memory limit ends cleanly with
// placeholders, messages name the real cause and quote no more than a short, escaped excerpt,
// and a failed save shows its sign on the level select screen.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/particle_system.h"
#include "engine/core/property_list.h"
#include "engine/core/read_file.h"
#include "engine/core/settings_store.h"
#include "engine/core/texture.h"
#include "app/screens.h"
#include "menus/level_screen.h"
#include "tests/support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Each test gets a folder of its own under the system's temporary directory. Paths built with `/`
// stay valid only while the object lives, because the destructor deletes the whole tree.
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
        // writable buffer, not a constant.
        std::string pattern = (fs::temp_directory_path() / "shape-limits-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~Scratch() {
        // The error_code form of remove_all reports trouble instead of throwing, which a
        // destructor must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
    fs::path path;
};

std::string slurp(const fs::path& f) {
    std::ifstream s(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>()};
}

// How one run of the executable ended. The code stays -1 until run() has filled it in, and no exit
// status can be mistaken for that.
struct Outcome {
    int code = -1;
    std::string out, err;
    // Splits on newlines and keeps only the lines that end in one: "a\nb" gives just "a". Tests
    // that count messages therefore count finished lines.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        size_t at = 0;
        for (size_t nl; (nl = err.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(err.substr(at, nl - at));
        return lines;
    }
};

// The real executable through the shell: `prefix` goes before it (prlimit), `input` is piped in.
Outcome run(const Scratch& dir, const std::string& args, const std::string& input = "", const std::string& prefix = "") {
    // The three streams go through files rather than pipes, so a script of several megabytes or a
    // flood of warnings cannot block on a full pipe. Each run in the same folder overwrites the
    // files of the one before.
    const fs::path in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
    std::ofstream(in, std::ios::binary) << input;
    // A prefix with a pipe in it supplies standard input itself. Adding the `<` redirect as well
    // would win over the pipe, and the program would read the file instead.
    const bool piped = prefix.find('|') != std::string::npos;
    // The paths added here are put in single quotes for the shell, but `args` goes in as it
    // stands, so callers quote the paths they pass.
    const std::string command = prefix + " '" + SHAPE_PUZZLE_EXE + "' " + args + (piped ? "" : " <'" + in.string() + "'") +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    Outcome r;
    // Death by signal becomes 128 plus the signal number, as shells report it: a segmentation
    // fault, signal 11, gives 139. A crash can then never pass for the 0 or 2 the tests expect.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// An asset folder of links to the real pack, with some files replaced.
fs::path packWith(const Scratch& dir, const std::vector<std::pair<std::string, fs::path>>& replaced) {
    // The folder name is fixed and linking onto an existing name throws, so this can be called
    // once for each Scratch.
    const fs::path pack = dir / "pack";
    fs::create_directories(pack);
    for (const auto& e : fs::directory_iterator(testing_support::assetRoot()))
        fs::create_symlink(e.path(), pack / e.path().filename());
    // The old link has to go before the new one can take its name. Removing it deletes the link
    // alone, and the real asset it points to stays untouched.
    for (const auto& [name, source] : replaced) {
        fs::remove(pack / name);
        fs::create_symlink(source, pack / name);
    }
    return pack;
}

// A file of `size` bytes that takes no room: a hole.
void sparseFile(const fs::path& path, uint64_t size, const std::string& start = "") {
    // The temporary stream closes at the end of this statement, so `start` is on disk before the
    // next line stretches the file. The added bytes read as zeros.
    std::ofstream(path, std::ios::binary) << start;
    fs::resize_file(path, size);
}

// Each script opens with a valid `dump`, which would print something if commands ran as they were
// read. An empty stdout thus proves that the whole script is checked before its first command.
TEST(ScriptLimits, TheScriptSizeAndLineLengthAreCappedBeforeAnythingRuns) {
    Scratch dir;
    std::string big;
    while (big.size() <= core::kMaxScriptFileBytes) big += "dump\n";
    std::ofstream(dir / "big.script") << big;
    const std::string longLine = "dump\nframe " + std::string(core::kMaxScriptLineBytes, '1') + "\n";
    struct Case {
        std::string name, args, input, error;
    };
    const std::vector<Case> cases = {
        {"a script file too large", "--script '" + (dir / "big.script").string() + "'", "", "too large"},
        {"standard input too large", "--script -", big, "larger than 4.0 MB"},
        {"a line too long", "--script -", longLine, "script:2: line is longer than 4096 characters"},
        {"wait beyond the limit", "--script -", "dump\nwait 1e12\n", "script:2: wait needs a number of seconds from 0 to 1666666"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(dir, c.args, c.input);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "") << "nothing runs before the whole script is read";
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
    }
}

// `yes` never stops by itself, so this ends only if the program gives up reading at the cap. The
// shell reports the status of the last command in a pipeline, which is the game's and not that of
// `yes`.
TEST(ScriptLimits, AnEndlessPipeEndsAtTheCap) {
    Scratch dir;
    const Outcome r = run(dir, "--script -", "", "yes dump |");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("larger than"), std::string::npos) << r.err;
}

TEST(Messages, AnErrorQuotesAShortEscapedExcerpt) {
    Scratch dir;
    // The word starts with real terminal sequences, one that clears the screen and one that sets
    // the window title, followed by 3000 plain letters. It tests the escaping and the cutting
    // short at once.
    const std::string word = "\x1b[2J\x1b]0;owned\x07" + std::string(3000, 'w');
    // The bad word stands once where a command belongs and once as an argument, since the two may
    // be quoted by different messages.
    for (const std::string& script : {word + "\n", "tap 1 " + word + "\n"}) {
        const Outcome r = run(dir, "--script -", script);
        EXPECT_EQ(r.code, 2);
        EXPECT_LT(r.err.size(), 200u) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "raw terminal escapes";
        EXPECT_EQ(r.err.find('\x07'), std::string::npos);
        // The escape byte must show as the four visible characters \x1b, so the reader still
        // learns what the script held.
        EXPECT_NE(r.err.find("\\x1b[2J"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("bytes)"), std::string::npos) << "says it was cut short: " << r.err;
    }
}

TEST(Messages, AMissingOrEmptyAssetFolderIsSaidOnceAndFirst) {
    Scratch dir;
    fs::create_directories(dir / "empty");
    for (const auto& [folder, what] : {std::pair{dir / "missing", "is missing"}, std::pair{dir / "empty", "is empty"}}) {
        SCOPED_TRACE(what);
        // Without any assets the run still has to finish with code 0; the folder is a matter for a
        // warning, not an error.
        const Outcome r = run(dir, "--assets '" + folder.string() + "' --script - --level 1", "wait 1\ndump\n");
        EXPECT_EQ(r.code, 0);
        const auto lines = r.errLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find(std::string("asset folder \"") + folder.string() + "\" " + what), std::string::npos)
            << lines.front();
        // Counting over all of stderr catches a repeat further down, which looking at the first
        // line alone would miss.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("asset folder") != std::string::npos; }),
                  1);
    }
}

// A PNG header asking for `width` x `height`, and a scrap of data: what a hostile 1 KB file
// claiming gigabytes looks like.
std::string pngHeaderOnly(uint32_t width, uint32_t height) {
    // PNG stores its integers with the highest byte first: 4096 is 0x00001000 and becomes the
    // bytes 00 00 10 00.
    auto be = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // A chunk is the data's length, a four-letter type, the data and a CRC-32. The checksum covers
    // the type and the data but not the length, and must be right, or a decoder could refuse the
    // file for that instead of for its size.
    auto chunk = [&](const std::string& type, const std::string& data) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char ch : type + data) {
            c ^= ch;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return be(uint32_t(data.size())) + type + data + be(c ^ 0xFFFFFFFFu);
    };
    // After the two dimensions come 8 bits a channel, colour type 6 for RGBA, and zeros for the
    // standard compression, the standard filter and no interlacing.
    const std::string ihdr = be(width) + be(height) + std::string{8, 6, 0, 0, 0};
    // A thousand zero bytes are no valid zlib stream, so an image whose header is accepted still
    // fails later, when its pixels are unpacked.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", std::string(1000, '\0')) +
           chunk("IEND", "");
}

TEST(ImageLimits, DimensionsAreCheckedFromTheHeaderBeforeDecoding) {
    struct Case {
        uint32_t w, h;
        bool accepted;  // by the header check: the scrap of data then fails to decode
    };
    // The cases sit on both sides of two bounds. 4097x16 is few pixels but one too wide; 4096x1025
    // is one row more than the accepted 4096x1024. At 65535x65535 the pixel count still fits 32
    // bits but four bytes for each pixel do not, so the sizes must be worked out in a wider type.
    for (const Case& c : {Case{8192, 8192, false}, Case{4097, 16, false}, Case{4096, 1025, false},
                          Case{65535, 65535, false}, Case{4096, 1024, true}, Case{1024, 768, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string bytes = pngHeaderOnly(c.w, c.h);
        std::string why;
        // Decoding fails for every case, accepted or not, so the reason in `why` is what tells a
        // refusal by the header from a failure in the data.
        EXPECT_FALSE(core::decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &why));
        EXPECT_EQ(why.starts_with("image too large"), !c.accepted) << why;
    }
    // Within the per-image limit, but past what the budget has left.
    core::Image small{64, 64, std::vector<uint8_t>(64 * 64 * 4, 200)};
    Scratch dir;
    ASSERT_TRUE(core::writePng(dir / "small.png", small));
    const std::string bytes = slurp(dir / "small.png");
    std::string why;
    const std::span<const uint8_t> span{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    // The picture needs 64 * 64 * 4 = 16384 bytes. A budget of 16383 refuses it and the 16384
    // below lets it through, so the budget may be used up to its last byte.
    EXPECT_FALSE(core::decodePng(span, &why, 64 * 64 * 4 - 1));
    EXPECT_NE(why.find("budget"), std::string::npos) << why;
    EXPECT_TRUE(core::decodePng(span, &why, 64 * 64 * 4));
}

// Under a memory ceiling a pack of images that are each legal but together too large ends in
// placeholders and warnings, never an abort; so do files of gigabytes posing as settings and
// images (holes: they take no disk).
TEST(MemoryLimits, RunsUnderPrlimitEndCleanlyWithPlaceholders) {
    Scratch dir;
    // 4096x1024 is the largest size the header check accepts, at 16,777,216 bytes of pixels. Six
    // of these already come to 100,663,296 bytes, more than the limit the run is given.
    core::Image wide{4096, 1024, std::vector<uint8_t>(size_t(4096) * 1024 * 4, 0)};
    // The red value changes every 4096 bytes, which is every 1024 pixels, and wraps at 256. Alpha
    // is set to 255 so the image is opaque.
    for (size_t i = 0; i < wide.rgba.size(); i += 4) wide.rgba[i] = uint8_t(i >> 12), wide.rgba[i + 3] = 255;
    ASSERT_TRUE(core::writePng(dir / "wide.png", wide));
    wide = {};
    // With a proper PNG signature at its start, the file cannot be turned away as the wrong type
    // before its size comes up.
    sparseFile(dir / "huge.png", uint64_t(3) << 30, "\x89PNG\r\n\x1a\n");
    std::vector<std::pair<std::string, fs::path>> replaced = {{"bg_mainscreen.png", dir / "huge.png"}};
    for (const auto& e : fs::directory_iterator(testing_support::assetRoot())) {
        const std::string name = e.path().filename().string();
        const bool levelOnePiece = name.starts_with("sh") && (name.ends_with("_1.png") || name.ends_with("_1_shadow.png"));
        if (levelOnePiece || name == "bg1.png" || name == "sidepanel.png")
            replaced.emplace_back(name, dir / "wide.png");
    }
    // One entry is the huge background, so eight or more means at least seven wide images, about
    // 117 MB together. With fewer, the run might fit under the limit and test nothing.
    ASSERT_GE(replaced.size(), 8u);
    const fs::path pack = packWith(dir, replaced);
    sparseFile(dir / "settings", uint64_t(3) << 30, "shape-puzzle settings 1\n");

    // About 100 MB of address space: the bare driver needs a fifth of it, each wide image 16 MB.
    const Outcome r = run(dir, "--assets '" + pack.string() + "' --settings '" + (dir / "settings").string() + "' --script -",
                      "wait 1\ntap 730 195\nwait 1\ntap 200 565\nwait 2\ndump\n", "prlimit --as=100000000");
    EXPECT_EQ(r.code, 0) << r.err.substr(0, 2000);
    // Reaching Level1 shows that both taps landed: the first on Play, the second on a level
    // button, despite the missing pictures.
    EXPECT_NE(r.out.find("\"scene\":\"Level1\""), std::string::npos);
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("image \"bg_mainscreen.png\": too large (3.0 GB"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("settings file \"" + (dir / "settings").string() + "\" is too large (only its first 1.0 MB was read)"), std::string::npos)
        << r.err.substr(0, 2000);
    // Either ending will do: an allocation that failed and was caught, or an image refused because
    // the budget was spent.
    const bool ranOut = r.err.find("out of memory") != std::string::npos || r.err.find("budget") != std::string::npos;
    EXPECT_TRUE(ranOut) << "no image hit the ceiling: " << r.err.substr(0, 2000);
    // One warning per file, however often the game asks for it.
    for (const auto& [name, source] : replaced) {
        // The closing quote is part of the search, so a name matches only as a whole. None at all
        // is fine too, as the run need not ask for every replaced image.
        size_t count = 0;
        for (size_t at = 0; (at = r.err.find("image \"" + name + "\"", at)) != std::string::npos; ++at) ++count;
        EXPECT_LE(count, 1u) << name;
    }
    EXPECT_EQ(fs::file_size(dir / "settings.damaged"), uint64_t(3) << 30) << "moved aside, not thrown away";
}

// Drawn in software, under an address-space limit: the GL driver's threads once reserved
// 2.5 GB between them and it crashed inside its own code below about 3 GB.
TEST(MemoryLimits, DrawnRunsFitTheAddressSpaceTheyAreGiven) {
    Scratch dir;
    for (const char* limit : {"400000000", "1000000000", "2000000000"}) {
        SCOPED_TRACE(std::string("prlimit --as=") + limit);
        const fs::path shot = dir / "shot.png";
        // The same path serves all three limits, so a picture left from the round before would
        // hide a failed screenshot.
        fs::remove(shot);
        const Outcome r = run(dir, "--render --script -", "wait 1\ntap 730 195\nwait 1\nscreenshot " + shot.string() + "\n",
                              std::string("prlimit --as=") + limit);
        EXPECT_EQ(r.code, 0) << r.err.substr(0, 2000);
        EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 1000) << "the screenshot is written";
    }
}

TEST(MemoryLimits, ADrawnSurfaceLargerThanItsCeilingIsRefusedInOneLine) {
    Scratch dir;
    struct Case {
        const char* name;
        std::string args, input, error;
        int code;
    };
    // 8192x4096 is exactly 33,554,432 pixels and passes, either way round. 8193x4096 is 4096
    // pixels more and is refused. The last case shows that the bound belongs to drawing: the same
    // huge size is accepted without --render.
    const Case cases[] = {
        {"--size with --render", "--render --size 16384x16384 --script -", "dump\n",
         "shape-puzzle: --size 16384x16384 is more than the 33554432 pixels a drawn surface may have (8192x4096)\n", 2},
        {"a surface command with --render", "--render --script -", "frame\nsurface 8193 4096\n",
         "script:2: surface 8193 4096 is more than the 33554432 pixels a drawn surface may have\n", 2},
        {"the largest drawn surface", "--render --size 8192x4096 --script -", "surface 4096 8192\nframe\n", "", 0},
        {"headless, the size only maps touches", "--size 16384x16384 --script -", "surface 16384 16384\nframe\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(dir, c.args, c.input);
        EXPECT_EQ(r.code, c.code);
        // All of stderr is compared, so a second line or a stray warning fails the case as surely
        // as wrong wording.
        EXPECT_EQ(r.err, c.error);
    }
}

// Touches that arrive while the game is in the background do nothing: here a tap on Play.
TEST(Background, TouchesThereDoNothing) {
    Scratch dir;
    // The foreground round is the control: it proves that the tap does hit Play, so the unchanged
    // screen in the other round is due to the background.
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "in the foreground");
        const std::string script = std::string("wait 1\n") + (background ? "background\n" : "") + "tap 730 195\n" +
                                   (background ? "foreground\n" : "") + "wait 1\nframe\ndump\n";
        const Outcome r = run(dir, "--script -", script);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(background ? "\"scene\":\"HelloWorld\"" : "\"scene\":\"LevelScreen\""), std::string::npos)
            << r.out.substr(0, 200);
    }
}

TEST(ParticleLimits, TheGamesOwnFilesAreFarInsideTheBounds) {
    for (const char* file : {"fruit.plist", "fallingConfeti.plist"}) {
        SCOPED_TRACE(file);
        std::string why;
        const auto text = core::readWholeFile(testing_support::assetRoot() / file, &why, core::kMaxPropertyListBytes);
        ASSERT_TRUE(text) << why;
        const auto list = core::PropertyList::parse(*text);
        ASSERT_TRUE(list);
        const core::ParticleDef d = core::ParticleDef::from(*list);
        // Nothing was clamped: the sizes are what the file says.
        EXPECT_EQ(d.startSize, float(list->number("startParticleSize", -1)));
        EXPECT_EQ(d.finishSize, float(list->number("finishParticleSize", -1)));
        // The largest side a particle can start or end with, taking the full variance upwards. The
        // bounds below use this worst case and ask for a margin of four times.
        const double largest = std::max(d.startSize + d.startSizeVariance, d.finishSize + d.finishSizeVariance);
        EXPECT_LT(largest, core::kMaxParticleSize / 4);
        EXPECT_LT(d.maxParticles, core::kMaxParticlesPerSystem / 4);
        // The area covered if every particle were alive at once at its largest size: the count
        // times the side squared.
        EXPECT_LT(d.maxParticles * largest * largest, core::kMaxParticleFill / 4);
        // A full system replaces all its particles once in a lifespan, so the count divided by the
        // lifespan is the number emitted each second.
        EXPECT_LT(d.maxParticles / d.lifespan, core::kMaxParticleEmissionPerSecond / 4);
    }
}

// A save that cannot happen shows a small wordless sign on the level select screen; the child
// sees nothing else change.
TEST(SaveSign, ShowsOnTheLevelSelectScreenOnlyWhileProgressCannotBeSaved) {
    Scratch dir;
    // A plain open for reading waits until someone opens the pipe for writing, which nobody does
    // here. The settings code has to notice what the path is, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // No folder can be made beneath a plain file, whatever rights the test runs with, so this path
    // fails even for root.
    std::ofstream(dir / "blocker") << "a file where the folder should be";
    struct Case {
        const char* name;
        fs::path settings;
        bool finishFirst;  // the sign comes once a save has failed
        bool sign;
    };
    // The second and third cases use the same unusable path. It shows no sign until a save has
    // been tried, while the pipe shows one straight away.
    for (const Case& c : {Case{"a pipe at the settings path", dir / "fifo", false, true},
                          Case{"a folder that cannot be made, before any save", dir / "blocker" / "settings", false, false},
                          Case{"a folder that cannot be made, after a save", dir / "blocker" / "settings", true, true},
                          Case{"a good file", dir / "good" / "settings", true, false}}) {
        SCOPED_TRACE(c.name);
        testing_support::HarnessOptions o;
        o.settingsFile = c.settings;
        ::testing::internal::CaptureStderr();
        testing_support::GameHarness h(o);
        if (c.finishFirst) {
            h.engine().settings().setInt("Level1", 1);
            h.engine().settings().flush();  // as a finished level does
        }
        // The replacement takes effect with the next frame, so the screen is looked at only after
        // one has run.
        h.engine().replaceScene(game::levelSelectScene());
        h.frames(1);
        ::testing::internal::GetCapturedStderr();
        // A cast to a reference throws when another screen is running, so a failed scene change
        // cannot slip through as a null pointer.
        auto& screen = dynamic_cast<game::LevelScreen&>(h.screen());
        EXPECT_EQ(screen.saveSign != nullptr, c.sign);
        EXPECT_EQ(h.engine().settings().saveFailed(), c.sign);
        if (!screen.saveSign) continue;
        EXPECT_EQ(screen.saveSign->imageName(), "saveSign.png");
        EXPECT_TRUE(fs::exists(testing_support::assetRoot() / "saveSign.png"));
        // Small, in the corner, over no button.
        const core::Rect sign = screen.saveSign->boundingBox();
        EXPECT_LE(sign.maxX - sign.minX, 80);
        EXPECT_GE(sign.minY, 650);
        for (const core::Sprite* b : screen.levelButtons) {
            const core::Rect r = b->boundingBox();
            // Two boxes are apart when one ends before the other begins on at least one axis. The
            // comparisons are strict, so boxes that merely touch count as overlapping.
            EXPECT_TRUE(r.maxX < sign.minX || r.minX > sign.maxX || r.maxY < sign.minY || r.minY > sign.maxY);
        }
    }
}

}  // namespace
