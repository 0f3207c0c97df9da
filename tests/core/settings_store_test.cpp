// The settings store: values survive across store instances, a damaged file is salvaged and
// moved aside with one warning, what is not a file is left alone, and a flush replaces the
// file whole.

#include "engine/core/settings_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/log.h"
#include "engine/core/read_file.h"

namespace {

using core_test::readFile;
using core_test::ScratchDir;

// Each test gets a fresh fixture and so its own scratch folder. The "nested" folder is not made
// here: the first flush has to make it, so a test that writes bytes at file() directly must call
// goodFile() or create_directories first.
class SettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "nested" / "settings"; }

    // A store with Level1 … Level3 flushed to disk; returns the file's bytes.
    std::string goodFile() {
        // The three entries are a star (1), a stored 0 and a negative number, so a round trip
        // shows that zero and the sign survive. As this is the first save at the path, it leaves
        // no backup; tests that need one flush a second change.
        core::SettingsStore store(file());
        store.setInt("Level1", 1);
        store.setInt("Level2", 0);
        store.setInt("Level17", -5);
        // EXPECT, because ASSERT needs a function that returns void and this one returns the
        // bytes.
        EXPECT_TRUE(store.flush());
        return readFile(file());
    }

    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next store opens it. The write goes in place, past the store's lock, backup and
    // checksum.
    void overwrite(const std::string& bytes) { std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes; }

    ScratchDir dir;
};

// A store built without a path is memory only: it has no file to name, and its flush succeeds
// because there is nothing to write.
TEST_F(SettingsStoreTest, MissingKeyReadsZeroAndMemoryStoreNeedsNoFile) {
    core::SettingsStore store;
    EXPECT_EQ(store.getInt("Level4"), 0);
    store.setInt("Level4", 1);
    EXPECT_EQ(store.getInt("Level4"), 1);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.file().has_value());
}

TEST_F(SettingsStoreTest, FlushedValuesReadBackInASecondStore) {
    goodFile();
    core::SettingsStore again(file());
    EXPECT_EQ(again.getInt("Level1"), 1);
    EXPECT_EQ(again.getInt("Level2"), 0);
    EXPECT_EQ(again.getInt("Level17"), -5);
    EXPECT_EQ(again.getInt("Level3"), 0);
    // Level2 is stored as 0 and Level3 is absent, yet both read 0. Only the size tells them apart:
    // a fourth entry would mean that reading a missing key had inserted it.
    EXPECT_EQ(again.values().size(), 3u);

    // A change in the second store reaches a third.
    again.setInt("Level3", 1);
    ASSERT_TRUE(again.flush());
    core::SettingsStore third(file());
    EXPECT_EQ(third.getInt("Level3"), 1);
    // Level1 was not touched by the second store, so finding it here shows that a flush writes the
    // whole map and not just the changed key.
    EXPECT_EQ(third.getInt("Level1"), 1);
}

TEST_F(SettingsStoreTest, UnflushedValuesDoNotReachTheFile) {
    goodFile();
    {
        // The inner block ends this store's life before the next one opens the file, so a
        // destructor that saved would be caught as well.
        core::SettingsStore store(file());
        store.setInt("Level9", 1);
    }
    core::SettingsStore again(file());
    EXPECT_EQ(again.getInt("Level9"), 0);
}

TEST_F(SettingsStoreTest, FirstRunWithNoFileIsQuiet) {
    // The count is not reset between tests, so it is noted just before the act and compared
    // afterwards.
    const int warnings = core::warningCount();
    core::SettingsStore store(file());
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(core::warningCount(), warnings);
}

TEST_F(SettingsStoreTest, FlushLeavesNoTemporaryFileAndKeepsThePreviousGenerationAsBackup) {
    // Kept because the second flush must turn exactly these bytes into the backup.
    const std::string first = goodFile();
    core::SettingsStore store(file());
    store.setInt("Level5", 1);
    ASSERT_TRUE(store.flush());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(file().parent_path()))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no set order.
    std::sort(names.begin(), names.end());
    // The whole list is compared, so a leftover temporary file fails the test under any name. The
    // lock file is expected to stay.
    EXPECT_EQ(names, (std::vector<std::string>{"settings", "settings.bak", "settings.lock"}));
    EXPECT_TRUE(core::parseSettings(readFile(file())).has_value());
    EXPECT_EQ(readFile(file().string() + ".bak"), first);
}

TEST_F(SettingsStoreTest, FlushReplacesTheFileByRenameNotByRewritingIt) {
    // A reader holding the old file keeps seeing the old, whole bytes: the flush made a new
    // file and renamed it over the old name, so nothing is ever half-written in place.
    const std::string before = goodFile();
    // Opened before the flush, so the stream stays tied to the old file even after another file
    // takes over its name.
    std::ifstream held(file(), std::ios::binary);
    core::SettingsStore store(file());
    // Sets seventeen stars where the good file had one, a 0 and a -5, so the new bytes must differ
    // from the old ones.
    for (int i = 1; i <= 17; ++i) store.setInt("Level" + std::to_string(i), 1);
    ASSERT_TRUE(store.flush());
    // The old file is read only now, after the flush. Had the flush rewritten it in place, this
    // would give the new bytes or a mixture of both.
    const std::string oldSeen{std::istreambuf_iterator<char>(held), std::istreambuf_iterator<char>()};
    EXPECT_EQ(oldSeen, before);
    EXPECT_NE(readFile(file()), before);
}

TEST_F(SettingsStoreTest, AStaleTemporaryFileFromACrashIsHarmlessAndCleared) {
    goodFile();
    // A leftover with its own suffix, as an interrupted save would leave it. Opening must read the
    // real file and take nothing from this one, and the next save must remove it.
    const std::string stale = file().string() + ".new-Ab12Cd";
    std::ofstream(stale, std::ios::binary) << "half a fi";
    core::SettingsStore store(file());
    EXPECT_EQ(store.getInt("Level1"), 1);
    // A real change from 0 to 1: without one the flush would write nothing, and this test could
    // not tell that saving works beside the leftover.
    store.setInt("Level2", 1);
    ASSERT_TRUE(store.flush());
    core::SettingsStore again(file());
    EXPECT_EQ(again.getInt("Level2"), 1);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(SettingsStoreTest, HarmlessVariantsReadWholeWithoutAWordAndAreLeftAsTheyAre) {
    const std::string good = goodFile();
    // The strict parser gives the values that each variant has to match. Dereferencing the result
    // relies on goodFile() having produced a valid file.
    const core::SettingsMap values = *core::parseSettings(good);
    auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
        // The position moves past the inserted text. Without that step, turning "\n" into "\r\n"
        // would find the same newline again and never end.
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
        return s;
    };
    const std::string crlf = replaceAll(good, "\n", "\r\n");
    // These differ from the good file only in line ends, blank lines or a leading byte-order mark,
    // none of which may upset the checksum. Dropping the last line end takes one byte from the
    // plain text but two from the CRLF text.
    const std::vector<std::pair<std::string, std::string>> variants = {
        {"CRLF", crlf},
        {"byte-order mark", "\xEF\xBB\xBF" + good},
        {"byte-order mark and CRLF", "\xEF\xBB\xBF" + crlf},
        {"trailing blank lines", good + "\n\n"},
        {"blank lines inside", replaceAll(good, "\n", "\n\n \t\n")},
        {"no final newline", good.substr(0, good.size() - 1)},
        {"CRLF, no final newline", crlf.substr(0, crlf.size() - 2)},
    };
    for (const auto& [name, bytes] : variants) {
        SCOPED_TRACE(name);
        overwrite(bytes);
        const int warnings = core::warningCount();
        {
            core::SettingsStore store(file());
            EXPECT_EQ(store.values(), values);
            EXPECT_FALSE(store.saveFailed());
            EXPECT_TRUE(store.flush());  // nothing changed: nothing written
        }
        EXPECT_EQ(core::warningCount(), warnings);
        // The bytes are compared, not the values: a harmless variant must not be tidied up into
        // the store's own layout.
        EXPECT_EQ(readFile(file()), bytes);
        EXPECT_FALSE(std::filesystem::exists(file().string() + ".damaged"));
    }
}

// Every damaged variant: its well-formed entries are kept (the backup fills in the rest), it is
// moved aside byte for byte under a new name that the warning gives, and the mended file reads
// back whole. The backup is the previous good generation, and stays.
TEST_F(SettingsStoreTest, DamagedFilesAreSalvagedMovedAsideAndFallBackOnTheBackup) {
    const std::string good = goodFile();  // Level1 1, Level17 -5, Level2 0
    // Chosen to differ from the good file: Level9 is only here, so seeing it in a result proves
    // that the backup was merged in, while Level2 is missing here and can only come from the
    // damaged file.
    const core::SettingsMap backup = {{"Level1", 1}, {"Level9", 1}, {"Level17", -5}};
    const std::string backupBytes = core::serializeSettings(backup);
    std::string handEdited = good;
    // Both strings are eight characters, so just the digit changes. The line is still well formed,
    // but the checksum at the end no longer fits the text.
    handEdited.replace(handEdited.find("Level2 0"), 8, "Level2 1");

    struct Case {
        std::string name, bytes;
        std::optional<core::SettingsMap> expected;  // none: work it out from the salvage
    };
    // In "other text" the file says Level1 0, but the backup has the star, so Level1 stays 1;
    // Level4 comes from the file, Level9 and Level17 from the backup. In "value too large"
    // 99999999999 does not fit an int, so that line is dropped and the backup's Level1 stands. In
    // "typed by hand" a lone CR ends a line and +1 is read, but 1.0 is not a whole number and
    // Level5 is lost.
    std::vector<Case> cases = {
        {"empty", "", backup},
        {"garbage", "\x89PNG\r\n\x1a\n not settings at all \xff\xfe", backup},
        {"other text", "Level1 0\nLevel4 1\n", core::SettingsMap{{"Level1", 1}, {"Level4", 1}, {"Level9", 1}, {"Level17", -5}}},
        {"a star taken away by hand", "shape-puzzle settings 1\nLevel1 0\nLevel2 1\nchecksum 00000000\n",
         core::SettingsMap{{"Level1", 1}, {"Level2", 1}, {"Level9", 1}, {"Level17", -5}}},
        {"typed by hand", "shape-puzzle settings 1\nLevel1 1 \n  Level3\t+1\r\nLevel4  1\rLevel5 1.0\n",
         core::SettingsMap{{"Level1", 1}, {"Level3", 1}, {"Level4", 1}, {"Level9", 1}, {"Level17", -5}}},
        {"no checksum", good.substr(0, good.find("checksum")), core::SettingsMap{{"Level1", 1}, {"Level2", 0}, {"Level9", 1}, {"Level17", -5}}},
        {"one hand edit", handEdited, core::SettingsMap{{"Level1", 1}, {"Level2", 1}, {"Level9", 1}, {"Level17", -5}}},
        {"value too large", "shape-puzzle settings 1\nLevel1 99999999999\nLevel3 1\nchecksum 00000000\n",
         core::SettingsMap{{"Level1", 1}, {"Level3", 1}, {"Level9", 1}, {"Level17", -5}}},
        {"terminal escapes", "shape-puzzle settings 1\n\x1b[2J\x1b]0;owned\x07\nLevel5 1\n", std::nullopt},
    };
    // Every truncation that loses more than the final newline, and every single-bit flip.
    for (size_t n = 0; n + 1 < good.size(); ++n) cases.push_back({"truncated to " + std::to_string(n), good.substr(0, n), {}});
    // Eight cases for each byte. The truncations above stop one short of dropping only the final
    // newline, since that variant counts as harmless. Both groups leave the expected map unset, so
    // it is worked out from what the salvage finds.
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            // Flipping bit 0 of a '1' gives '0', so "Level1 1" becomes "Level1 0": a perfectly
            // readable line that only the checksum can expose. The shift promotes to int, hence
            // the cast back to char.
            flipped[i] = char(flipped[i] ^ (1 << bit));
            cases.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(i), flipped, {}});
        }

    // Every case expects this same name, which holds only because the last case's copy is removed
    // first; otherwise the store would move on to a numbered name.
    const auto aside = file().string() + ".damaged";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No truncation and no single flipped bit leaves a file whose checksum still holds: every
        // case must be found damaged, whatever the reading code thinks of it.
        std::filesystem::remove(aside);
        overwrite(c.bytes);
        std::ofstream(file().string() + ".bak", std::ios::binary | std::ios::trunc) << backupBytes;
        // Starts from the backup and lays the salvaged entries over it. A salvaged Level1 0 stays
        // 1, as the backup has 1 there; a salvaged Level17 3 replaces -5, since the backup's value
        // is not a star.
        core::SettingsMap expected = backup;
        if (c.expected) {
            expected = *c.expected;
        } else {
            // What the damaged file still holds wins, but a star the backup has stays.
            for (const auto& [k, v] : core::salvageSettings(c.bytes).values)
                expected[k] = k.starts_with("Level") && backup.count(k) && backup.at(k) == 1 ? 1 : v;
        }
        // Taken after the files are planted and before the store opens, because the whole repair,
        // warning included, happens in the constructor. No flush is called in this loop.
        const int warnings = core::warningCount();
        ::testing::internal::CaptureStderr();
        {
            core::SettingsStore store(file());
            EXPECT_EQ(store.values(), expected);
            EXPECT_FALSE(store.saveFailed());
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(core::warningCount(), warnings + 1);
        EXPECT_NE(said.find("\"" + aside + "\""), std::string::npos) << said;
        // The case with terminal escapes puts real ESC bytes in the file, so a warning that quoted
        // a line unfiltered would fail here.
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << "raw escape codes reach the terminal";
        EXPECT_EQ(readFile(aside), c.bytes) << "the damaged file is kept as it was";
        EXPECT_EQ(readFile(file().string() + ".bak"), backupBytes);
        // The strict parser returns no value when the checksum is wrong, so this also shows that
        // the mended file was written with a matching one.
        EXPECT_EQ(core::parseSettings(readFile(file())), expected);
        // The second opening must find nothing to repair: no further warning, and the same values
        // from the file alone.
        core::SettingsStore again(file());
        EXPECT_EQ(core::warningCount(), warnings + 1);
        EXPECT_EQ(again.values(), expected);
    }
}

TEST_F(SettingsStoreTest, EachDamagedFileGetsANewNameNeverOverAnEarlierOne) {
    goodFile();
    std::vector<std::string> expectedNames;
    // The names run ".damaged", ".damaged-2", ".damaged-3". The first has no number, so counting
    // starts at 2.
    for (int round = 1; round <= 3; ++round) {
        const std::string bytes = "damage number " + std::to_string(round) + "\n";
        // Each round damages the file that the previous round's store mended, so a new copy has to
        // be moved aside each time.
        overwrite(bytes);
        core::SettingsStore store(file());
        const std::string name = file().string() + (round == 1 ? ".damaged" : ".damaged-" + std::to_string(round));
        EXPECT_EQ(readFile(name), bytes);
    }
    // Checked again after the last round, since a later move could have replaced the first copy
    // after its own round had passed.
    EXPECT_EQ(readFile(file().string() + ".damaged"), "damage number 1\n");
}

// A file padded past the cap keeps the entries of its first MiB, and the backup's for the rest;
// a backup past the cap is not read at all.
TEST_F(SettingsStoreTest, AFilePaddedPastTheCapKeepsItsFirstPartsEntries) {
    goodFile();
    core::SettingsStore second(file());
    second.setInt("Level4", 1);
    ASSERT_TRUE(second.flush());  // the first generation is now the backup
    // The first generation holds Level1, Level2 and Level17 but no Level4, so Level4 in the result
    // can only come from the padded file.
    const core::SettingsMap backup = *core::parseSettings(readFile(file().string() + ".bak"));
    {
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        // The newlines alone fill the cap. Level4 and Level6 stand before them and are within the
        // part that is read; Level7 and the checksum land beyond it, so Level7 must be missing
        // from the result.
        out << "shape-puzzle settings 1\nLevel4 1\nLevel6 1\n" << std::string(core::kMaxSettingsFileBytes, '\n')
            << "Level7 1\nchecksum 00000000\n";
    }
    // Noted before the store opens, because after that the padded file has its new name.
    const auto size = std::filesystem::file_size(file());
    ::testing::internal::CaptureStderr();
    {
        core::SettingsStore store(file());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("too large"), std::string::npos) << said;
        core::SettingsMap expected = backup;
        expected["Level4"] = expected["Level6"] = 1;
        EXPECT_EQ(store.values(), expected);
        // The copy must have the full length, including the tail past the cap that was never read
        // as settings.
        EXPECT_EQ(std::filesystem::file_size(file().string() + ".damaged"), size);
    }

    // The backup alone holds Level9, but past the cap: the damaged file's entries are all there is.
    {
        std::ofstream out(file().string() + ".bak", std::ios::binary | std::ios::trunc);
        // Level9 is at the very start, well within the cap, and still must not show up: an
        // oversized backup is refused as a whole, unlike the settings file, whose first part is
        // used.
        std::string body = "shape-puzzle settings 1\nLevel9 1\n" + std::string(core::kMaxSettingsFileBytes, '\n');
        out << body;
    }
    // A single entry without header or checksum counts as damaged, which makes the store turn to
    // the backup.
    overwrite("Level2 1\n");
    core::SettingsStore store(file());
    EXPECT_EQ(store.values(), (core::SettingsMap{{"Level2", 1}}));
}

// What a person plausibly types is read; each line that is not is counted in the one warning.
TEST_F(SettingsStoreTest, HandEditsAreReadAndTheLinesThatAreNotAreCounted) {
    // Widens each byte to two by adding a zero byte, in front for big end first and behind for the
    // other order, after the matching byte-order mark. This is right for ASCII; the two UTF-8
    // bytes of an accented letter become two separate characters, which a key may not hold either.
    auto utf16 = [](std::string_view text, bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : text) out += big ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        core::SettingsMap expected;
        const char* said;  // the end of the warning
    };
    // The texts also pin the wording for one and for several: "1 value" against "2 values", "1
    // line" against "2 lines". A single plus sign is read but "+-1" is not, and "Level 3 1" fails
    // because a blank ends the key.
    const std::vector<Case> cases = {
        {"blanks and tabs", "Level1 1 \nLevel2  1\nLevel3\t1\n\tLevel4 1\n", {{"Level1", 1}, {"Level2", 1}, {"Level3", 1}, {"Level4", 1}}, "kept 4 values from it;"},
        {"CR line ends", "Level1 1\rLevel2 1\r", {{"Level1", 1}, {"Level2", 1}}, "kept 2 values from it;"},
        {"a plus sign", "Level1 +1\nLevel2 +-1\n", {{"Level1", 1}}, "kept 1 value from it (1 line could not be read);"},
        {"UTF-16", utf16("Level1 1\r\nLevel2 1\r\n", false), {{"Level1", 1}, {"Level2", 1}}, "kept 2 values from it;"},
        {"UTF-16, big end first", utf16("Level1 1\nLevel\u00e92 1\n", true), {{"Level1", 1}}, "(1 line could not be read);"},
        {"two lines lost", "Level1 one\nLevel2 1\nLevel 3 1\n", {{"Level2", 1}}, "(2 lines could not be read);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the backup and the moved copies too. A backup left from the case before would add
        // its entries to the values and break the exact comparison.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(file().parent_path());
        overwrite(c.bytes);
        ::testing::internal::CaptureStderr();
        core::SettingsStore store(file());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.values(), c.expected);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsNeverOverwritten) {
    // Mode 000 stops only a process without the right to override it; as root the child that
    // opens the store gives that right up first.
    goodFile();
    core::SettingsStore second(file());
    second.setInt("Level4", 1);
    // The second flush turns the first generation into the backup, so Level4 exists only in the
    // file that is about to be locked.
    ASSERT_TRUE(second.flush());
    const std::string locked = readFile(file());
    // The child may run under another user id, and that user must be able to enter the folders,
    // rename within them and open the backup and the lock. Only the settings file itself stays
    // closed to it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(file().parent_path(), std::filesystem::perms::all);
    std::filesystem::permissions(file().string() + ".bak", std::filesystem::perms::all);
    std::filesystem::permissions(file().string() + ".lock", std::filesystem::perms::all);
    ::chmod(file().c_str(), 0);
    // A failed expectation in the child would not reach this test run, so its findings come back
    // through the pipe and its exit code.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    // The child leaves by _exit on every path. A normal return would run the rest of the test and
    // the fixture's clean-up, deleting the scratch folder under the parent.
    if (pid == 0) {
        ::close(fds[0]);
        // The group goes first: once the user id is given up, the process has no right left to
        // change its group. Exit code 3 means this step failed, 4 that the pipe could not be
        // written.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        core::SettingsStore store(file());
        // Level1, Level4 and the number of values, so "1 0 3" reads as the backup's three entries
        // with no Level4.
        const std::string got = std::to_string(store.getInt("Level1")) + " " + std::to_string(store.getInt("Level4")) +
                                " " + std::to_string(store.values().size());
        if (::write(fds[1], got.data(), got.size()) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(fds[1]);
    char buf[64] = {};
    // One read is enough for the few bytes sent in one write. The parent has closed its own write
    // end, so a child that dies early gives end of file here and not an endless wait.
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The backup (Level1 1, Level2 0, Level17 -5) stands in; Level4 was only in the unreadable file.
    EXPECT_EQ(std::string(buf, size_t(std::max<ssize_t>(n, 0))), "1 0 3");
    ::chmod((file().string() + ".damaged").c_str(), 0600);
    // The mode had to be opened first, as the moved file may still be at 000. Equal bytes show
    // that the file was renamed whole, though the child could not read it.
    EXPECT_EQ(readFile(file().string() + ".damaged"), locked);
}

TEST_F(SettingsStoreTest, SerializedTextParsesBackToTheSameValues) {
    // Covers both ends of the int range. The smallest is written as a subtraction because
    // 2147483648 on its own does not fit an int.
    const core::SettingsMap values = {{"Level1", 1}, {"Level10", 0}, {"a.b_c", -2147483647 - 1}, {"z", 2147483647}};
    const std::string text = core::serializeSettings(values);
    EXPECT_EQ(core::parseSettings(text), values);
    // An empty map must parse to an empty map, which is not the same as the missing value that
    // stands for a damaged text.
    EXPECT_EQ(core::parseSettings(core::serializeSettings({})), core::SettingsMap{});
}

TEST_F(SettingsStoreTest, KeysAreShortPlainNames) {
    for (const char* good : {"Level1", "a", "music.volume", "x_1"}) EXPECT_TRUE(core::isValidSettingsKey(good)) << good;
    // A blank, tab or newline inside a key would break the one-entry-per-line text, where a blank
    // parts the key from its value.
    for (const char* bad : {"", "two words", "line\nbreak", "tab\t", "slash/", "é"}) EXPECT_FALSE(core::isValidSettingsKey(bad)) << bad;
    EXPECT_FALSE(core::isValidSettingsKey(std::string(65, 'k')));
}

TEST_F(SettingsStoreTest, FlushIntoAFolderThatCannotBeMadeFailsWithOneWarning) {
    // A regular file stands where the parent folder should be, so making that folder fails even
    // for root, unlike a test built on permissions.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    core::SettingsStore store(dir / "blocker" / "settings");
    store.setInt("Level1", 1);
    const int warnings = core::warningCount();
    // Opening has not failed yet: a missing file is a normal first run, and the trouble only shows
    // when a flush has to make the folder.
    EXPECT_FALSE(store.saveFailed());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(core::warningCount(), warnings + 1);
    EXPECT_EQ(store.getInt("Level1"), 1);  // the values stay in memory
    EXPECT_TRUE(store.saveFailed());
    EXPECT_TRUE(store.saveProblem().starts_with("Progress cannot be saved")) << store.saveProblem();

    // Once the way is clear the next save works and the sign goes.
    std::filesystem::remove(dir / "blocker");
    // The failure is not remembered as final: the same store tries again, makes the folder and
    // clears both the flag and its text.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saveFailed());
    EXPECT_TRUE(store.saveProblem().empty());
}

// Anything at the settings path that is not a regular file, or a link to one, is left alone with
// one clear message, and progress is kept in memory for the session.
TEST_F(SettingsStoreTest, WhatIsNotARegularFileIsLeftUntouchedWithOneMessage) {
    std::filesystem::create_directories(file().parent_path());
    const auto other = dir / "elsewhere";
    // The first string of each pair is also looked for in the warning, so it must match the
    // store's own words.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a folder", [&] { std::filesystem::create_directories(file()); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }},
        {"a link to nothing", [&] { std::filesystem::create_symlink(other, file()); }},
        {"a link to a folder", [&] {
             std::filesystem::create_directories(other);
             std::filesystem::create_symlink(other, file());
         }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // On a link this removes the link and not its target, so the target is cleared separately.
        std::filesystem::remove_all(file());
        std::filesystem::remove_all(other);
        make();
        // symlink_status does not follow links, so a link replaced by a file or folder would show
        // up in the comparison at the end.
        const auto before = std::filesystem::symlink_status(file()).type();
        const int warnings = core::warningCount();
        ::testing::internal::CaptureStderr();
        {
            // With the pipe planted, a plain blocking open for reading would hang here until a
            // writer came, so the store has to look at the kind of entry first.
            core::SettingsStore store(file());
            EXPECT_TRUE(store.values().empty());
            // Set straight after opening, before any flush, because nothing saved in this session
            // can reach the path.
            EXPECT_TRUE(store.saveFailed());
            store.setInt("Level1", 1);
            EXPECT_FALSE(store.flush());
            // The second failure must be silent: the count below allows one warning for the
            // opening and both flushes together.
            EXPECT_FALSE(store.flush());
            EXPECT_EQ(store.getInt("Level1"), 1);  // kept for the session
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(core::warningCount(), warnings + 1) << said;
        EXPECT_NE(said.find(what), std::string::npos) << said;
        EXPECT_EQ(std::filesystem::symlink_status(file()).type(), before);
        // For the link to nothing, a save that wrote through the link would have created a regular
        // file at its target.
        EXPECT_FALSE(std::filesystem::exists(other) && std::filesystem::is_regular_file(other));
    }
}

TEST_F(SettingsStoreTest, ALinkToARegularFileIsFollowedAndStays) {
    const auto real = dir / "real" / "progress";
    std::filesystem::create_directories(real.parent_path());
    std::filesystem::create_directories(file().parent_path());
    {
        // Writes the target under its own name first, so the link points at a genuine settings
        // file.
        core::SettingsStore store(real);
        store.setInt("Level3", 1);
        ASSERT_TRUE(store.flush());
    }
    std::filesystem::create_symlink(real, file());
    core::SettingsStore store(file());
    EXPECT_EQ(store.getInt("Level3"), 1);
    store.setInt("Level4", 1);
    ASSERT_TRUE(store.flush());
    // Renaming a new file over the link's own name would have replaced the link, so the rename has
    // to happen at the target.
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(core::parseSettings(readFile(real)), (core::SettingsMap{{"Level3", 1}, {"Level4", 1}}));
}

// The temporary file is never a fixed name that someone could plant a link at: every name a
// save could use, and the old fixed one, hold links to a victim file that stays as it was.
TEST_F(SettingsStoreTest, PlantedLinksBesideTheFileAreNeverWrittenThrough) {
    goodFile();
    const auto victim = dir / "victim";
    std::ofstream(victim) << "precious";
    std::filesystem::create_symlink(victim, file().string() + ".new");
    std::filesystem::create_symlink(victim, file().string() + ".tmp");
    // A new store each time, so fifty separate openings and saves run beside the planted links.
    // The values keep changing as well: Level1 is given 0, then 17, then 34.
    for (int i = 0; i < 50; ++i) {
        core::SettingsStore store(file());
        store.setInt("Level" + std::to_string(1 + i % 17), i);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(file().string() + ".new"));
}

// A name as long as the folder allows still saves: the temporary, backup and lock names are
// shortened to fit, never longer than what the settings name itself may be.
TEST_F(SettingsStoreTest, ALongestLegalNameSaves) {
    // pathconf gives -1 when it fails or there is no fixed limit; 255 is used then.
    const long max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    // The name already has the greatest length, so simply adding ".bak" or ".lock" would be
    // refused by the system.
    const auto longName = dir / std::string(size_t(max > 0 ? max : 255), 's');
    {
        core::SettingsStore store(longName);
        store.setInt("Level1", 1);
        ASSERT_TRUE(store.flush());
        // The first save has no older generation to keep. Only this second one has to make a
        // backup, and so needs the shortened backup name.
        store.setInt("Level2", 1);
        ASSERT_TRUE(store.flush());
    }
    core::SettingsStore again(longName);
    EXPECT_EQ(again.values(), (core::SettingsMap{{"Level1", 1}, {"Level2", 1}}));
}

TEST_F(SettingsStoreTest, ACopyThatChangedNothingWritesNothing) {
    goodFile();
    const auto before = std::filesystem::last_write_time(file());
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The inode is compared as well as the time: a replacement by rename brings a new inode even
    // when the clock is too coarse to show a difference.
    const ino_t inode = st.st_ino;
    {
        core::SettingsStore store(file());
        EXPECT_TRUE(store.flush());
        EXPECT_TRUE(store.flush());
    }
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(std::filesystem::last_write_time(file()), before);
    // goodFile() saved once and left no backup, so one found here could only come from the two
    // flushes above.
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".bak"));
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeIsReportedWithItsRealCause) {
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    // Two missing levels below the blocker, so a folder two steps down is wanted while the real
    // obstacle is higher up.
    core::SettingsStore store(dir / "blocker" / "deeper" / "settings");
    store.setInt("Level1", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not make the folder"), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(ENOTDIR)), std::string::npos) << said;
    // "No such file" is what one would get by looking only at the missing folder; the message has
    // to name the cause, which is that a parent is not a folder. The texts come from strerror
    // because they depend on the C library.
    EXPECT_EQ(said.find(std::strerror(ENOENT)), std::string::npos) << said;
}

TEST_F(SettingsStoreTest, AnUnwritableHomeIsReportedAsAPermissionProblem) {
    // As root nothing is unwritable: the child gives that right up first.
    const auto home = dir / "home";
    std::filesystem::create_directories(home);
    // Lets the child pass through the scratch folder under its other user id. The home folder
    // itself can be read and entered but not written.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    ::chmod(home.c_str(), 0555);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDERR_FILENO);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        // The environment was changed in the child only, so the parent's HOME stays as it was.
        // With XDG_DATA_HOME unset the path lies under home's ".local".
        core::SettingsStore store(core::SettingsStore::defaultPath());
        store.setInt("Level1", 1);
        bool saved = store.flush();
        store.setInt("Level2", 1);
        // The flush stands on the left of the "or" so that it runs whatever the first one
        // returned. Exit code 4 means a save went through, 5 that the problem text lacks "may not
        // write".
        saved = store.flush() || saved;  // a second try says nothing new
        ::_exit(saved ? 4 : store.saveProblem().find("may not write") != std::string::npos ? 0 : 5);
    }
    ::close(fds[1]);
    std::string said;
    char buf[512];
    // Reads until end of file, which comes once the child is gone, since the parent has closed its
    // own write end. It is done before waitpid, so a child with much to say cannot block on a full
    // pipe while the parent waits for it.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(home.c_str(), 0755);
    // Checked only after the mode is put back, so the scratch folder can be removed whatever the
    // result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << said;
    // The opening quote has no partner here, so the text matches whether the message stops at
    // ".local" or names a folder below it.
    const std::string sentence = "could not make the folder \"" + (home / ".local").string();
    EXPECT_NE(said.find(sentence), std::string::npos) << said;
    // Searching on from one past the first hit finds only a second one, so the repeated flush must
    // not have said it again.
    EXPECT_EQ(said.find(sentence, said.find(sentence) + 1), std::string::npos) << "said twice: " << said;
    EXPECT_NE(said.find(std::strerror(EACCES)), std::string::npos) << said;
}

// Whatever stands at the lock file's name that no copy could lock (a folder, a link even to
// nothing, a pipe) is moved aside once, and saving goes on; a link's target is never touched.
TEST_F(SettingsStoreTest, AnOddEntryAtTheLockIsMovedAsideAndSavingGoesOn) {
    const auto lock = file().string() + ".lock", victim = (dir / "victim").string();
    // The folder has another folder inside, so it cannot just be deleted as an empty one. The two
    // links cover a target that is missing and one that holds data.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a folder", [&] { std::filesystem::create_directories(lock + "/inside"); }},
        {"a link", [&] { std::filesystem::create_symlink(dir / "nothing", lock); }},
        {"a link", [&] { std::filesystem::create_symlink(victim, lock); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
    };
    for (const auto& [what, plant] : cases) {
        SCOPED_TRACE(what);
        // Starts each case without the ".moved" entry of the one before, as the expected message
        // names exactly that path.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(victim) << "precious";
        goodFile();
        // The save in goodFile() made a proper lock file, which has to go before the odd entry can
        // take its name.
        std::filesystem::remove(lock);
        plant();
        ::testing::internal::CaptureStderr();
        {
            core::SettingsStore store(file());
            store.setInt("Level5", 1);
            EXPECT_TRUE(store.flush()) << store.saveProblem();
            // By now a proper lock stands in place, so this save must work without a word; the
            // newline count below allows one message for both.
            store.setInt("Level6", 1);
            EXPECT_TRUE(store.flush()) << store.saveProblem();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the lock file " + lock + " was " + what + "; it is now " + lock + ".moved"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(readFile(victim), "precious");
        // The status is taken without following links, so a link to a regular file would not pass
        // as the new lock.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(lock)));
        EXPECT_EQ(core::SettingsStore(file()).getInt("Level6"), 1);
    }
}

// A linked file that is not a settings file is never renamed or replaced: one message, and the
// values live for the session. One that is (or holds nothing) is the settings file.
TEST_F(SettingsStoreTest, ALinkedFileThatIsNotASettingsFileIsLeftAlone) {
    std::filesystem::create_directories(file().parent_path());
    const auto victim = dir / "victim";
    // The first text holds a line that reads as an entry, which is not enough behind a link. The
    // same kind of text at the plain path is salvaged and moved aside; here it may belong to
    // something else, so it is not touched.
    for (const std::string& text : std::vector<std::string>{"my notes\nLevel1 1\n", "#!/bin/sh\n", "\x89PNG\r\n"}) {
        // Removes the link from the last round and not the file behind it. create_symlink fails
        // when the name is taken.
        std::filesystem::remove(file());
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::create_symlink(victim, file());
        ::testing::internal::CaptureStderr();
        {
            core::SettingsStore store(file());
            store.setInt("Level1", 1);
            EXPECT_FALSE(store.flush());
            EXPECT_EQ(store.getInt("Level1"), 1);
            EXPECT_NE(store.saveProblem().find("another program's file"), std::string::npos);
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("which is not a settings file"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(readFile(victim), text);
        // Looked for beside the target, because a save through a link works at the target's place.
        for (const char* beside : {".bak", ".damaged", ".lock"}) EXPECT_FALSE(std::filesystem::exists(victim.string() + beside)) << beside;
    }
    // The link from the last round is still there, so emptying its target turns the settings path
    // into a link to an empty file.
    std::ofstream(victim, std::ios::trunc).flush();  // an empty file may become the settings
    core::SettingsStore store(file());
    store.setInt("Level2", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(core::parseSettings(readFile(victim)), (core::SettingsMap{{"Level2", 1}}));
}

// Leftovers and messages: each case ends with one true sentence, said once.
TEST_F(SettingsStoreTest, LeftoversAreClearedAndOddPathsGetOneTrueSentence) {
    {  // a copy killed while it wrote the backup
        goodFile();
        // A temporary file of the backup, not of the settings file: the clean-up must cover both
        // names.
        const auto stale = file().string() + ".bak.new-AbC123";
        std::ofstream(stale) << "half a backup";
        core::SettingsStore store(file());
        store.setInt("Level3", 1);
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(std::filesystem::exists(stale));
    }
    {  // a name whose lock name, shortened to fit, would be the name itself
        const long max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
        // With a limit of 255 this is 250 letters and ".lock". Cutting the name to 250 and adding
        // ".lock" gives the same name again, so the lock would be the settings file itself; the
        // store has to choose another.
        const auto name = dir / (std::string(size_t(max > 0 ? max : 255) - 5, 'n') + ".lock");
        core::SettingsStore store(name);
        store.setInt("Level1", 1);
        ASSERT_TRUE(store.flush());
        store.setInt("Level2", 1);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(core::SettingsStore(name).values(), (core::SettingsMap{{"Level1", 1}, {"Level2", 1}}));
    }
    struct Case {
        std::string path, said, problem;
    };
    // Each part has 200 letters, within the limit for one name, so it is the length of the whole
    // path, past Linux's 4096 bytes, that is refused.
    std::string deep = dir.path().string();
    while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
    // The second path looks like a regular file by its mode, but on Linux reading it from the
    // start fails, as nothing is mapped at address 0. That is a file that cannot be read, not a
    // damaged one, and must not be called damaged.
    const std::vector<Case> cases = {
        {deep + "/settings", "cannot be used (" + std::string(std::strerror(ENAMETOOLONG)) + ")", "too long"},
        {"/proc/self/mem", "cannot be read", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 60));
        ::testing::internal::CaptureStderr();
        {
            core::SettingsStore store(c.path);
            store.setInt("Level1", 1);
            EXPECT_FALSE(store.flush());
            EXPECT_FALSE(store.flush());
            EXPECT_NE(store.saveProblem().find(c.problem), std::string::npos) << store.saveProblem();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST_F(SettingsStoreTest, NoPlaceForProgressIsSaidOnceAndKeptInMemory) {
    const int warnings = core::warningCount();
    // An empty path is not the same as no path: the default store is quiet and its flush succeeds,
    // while this one warns and reports failure. The braces matter too, since with round brackets
    // the line would declare a function.
    core::SettingsStore store{std::filesystem::path()};
    EXPECT_EQ(core::warningCount(), warnings + 1);
    EXPECT_TRUE(store.saveFailed());
    store.setInt("Level1", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.getInt("Level1"), 1);
    EXPECT_EQ(core::warningCount(), warnings + 1);
}

// Environment variables set for one test and put back after it.
class SavedEnv {
public:
    explicit SavedEnv(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            // The value is copied, because the pointer from getenv may no longer hold after
            // setenv. An unset variable is kept as no value, apart from one that is set but empty.
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs even when an ASSERT leaves the test early, so later tests find the environment as it
    // was.
    ~SavedEnv() {
        for (const auto& [n, v] : saved_) v ? ::setenv(n.c_str(), v->c_str(), 1) : ::unsetenv(n.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SettingsStoreTest, DefaultPathFollowsTheXdgRulesAndThePasswordDatabase) {
    SavedEnv env{"XDG_DATA_HOME", "HOME"};
    passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    // Copied into a path at once, as getpwuid returns storage that a later call may reuse.
    const std::filesystem::path fromDatabase = std::filesystem::path(pw->pw_dir) / ".local/share/shape-puzzle/settings";
    struct Case {
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    };
    // A null pointer means unset. An empty or relative XDG_DATA_HOME is passed over in favour of
    // HOME; an unset, empty or relative HOME is passed over in turn, and the home folder from the
    // password database is used.
    const std::vector<Case> cases = {
        {"/tmp/xdg-test", "/home/someone", "/tmp/xdg-test/shape-puzzle/settings"},
        {"", "/home/someone", "/home/someone/.local/share/shape-puzzle/settings"},
        {"relative/data", "/home/someone", "/home/someone/.local/share/shape-puzzle/settings"},
        {nullptr, nullptr, fromDatabase},
        {nullptr, "", fromDatabase},
        {nullptr, "not/absolute", fromDatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(core::SettingsStore::defaultPath(), c.expected);
    }
}

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, which may make the old pointer useless. After that oldXdg
    // only serves to tell whether the variable was set at all.
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(core::SettingsStore::defaultPath(), std::filesystem::path("/tmp/xdg-test/shape-puzzle/settings"));
    ::setenv("XDG_DATA_HOME", "", 1);
    const char* home = std::getenv("HOME");
    // The fallback is checked only when HOME has something in it, since the expected path is built
    // from it.
    if (home && *home) {
        EXPECT_EQ(core::SettingsStore::defaultPath(), std::filesystem::path(home) / ".local/share/shape-puzzle/settings");
    }
    if (oldXdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace

// Stars only go up, in every merge of two generations: the file with another copy's save, a
// damaged file with its backup, the browser's two stores. Only a later Start afresh takes them.
TEST(SettingsGenerations, AStarInAnyGenerationStaysUnlessStartAfreshCameLater) {
    using M = core::SettingsMap;
    struct Row {
        const char* name;
        M newer, older;
        // False when the newer generation is damaged and its Afresh line may have been lost. A
        // missing Afresh then cannot be taken as none, so the older one's is adopted and the stars
        // of both are kept.
        bool newerAfreshKnown;
        M expected;
    };
    // With equal Afresh values the maps are joined: a star beats a 0 from either side, and for
    // other keys the newer wins, so volume 2 stands over 1 while x comes from the older. With
    // different ones the higher leads and its map is taken whole: Afresh 2 in the older drops the
    // newer's Level2 and its volume 2.
    const std::vector<Row> rows = {
        {"the older has a star the newer lacks", {{"Level2", 1}}, {{"Level1", 1}}, true, {{"Level1", 1}, {"Level2", 1}}},
        {"a 0 over a star", {{"Level1", 0}}, {{"Level1", 1}}, true, {{"Level1", 1}}},
        {"a star over a 0", {{"Level1", 1}}, {{"Level1", 0}}, true, {{"Level1", 1}}},
        {"other keys: the newer wins", {{"parents.volume", 2}}, {{"parents.volume", 1}, {"x", 3}}, true,
         {{"parents.volume", 2}, {"x", 3}}},
        {"Start afresh in the newer", {{"Afresh", 1}, {"kept.Level1", 1}}, {{"Level1", 1}, {"Level2", 1}}, true,
         {{"Afresh", 1}, {"kept.Level1", 1}}},
        {"Start afresh in the older: it leads", {{"Level2", 1}, {"parents.volume", 2}}, {{"Afresh", 2}, {"Level5", 1}, {"parents.volume", 1}},
         true, {{"Afresh", 2}, {"Level5", 1}, {"parents.volume", 1}}},
        {"a damaged newer that lost its Afresh line", {{"Level4", 1}}, {{"Afresh", 1}, {"Level3", 1}}, false,
         {{"Afresh", 1}, {"Level3", 1}, {"Level4", 1}}},
        {"a damaged newer that kept it", {{"Afresh", 2}, {"Level4", 1}}, {{"Afresh", 1}, {"Level3", 1}}, false,
         {{"Afresh", 2}, {"Level4", 1}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(core::mergeGenerations(r.newer, r.older, r.newerAfreshKnown), r.expected);
    }
}

// Another copy's whole file, taken in: merged by the rule into the file and the view, with this
// copy's unsaved change on top; a damaged one changes nothing.
TEST(SettingsGenerations, TakeInMergesWholeFilesAndRefusesDamagedOnes) {
    core_test::ScratchDir dir;
    const auto file = dir / "settings";
    core::SettingsStore store(file);
    store.setInt("Level1", 1);
    ASSERT_TRUE(store.flush());
    // Left unsaved on purpose, so that this store's view and its file differ when the other copy's
    // text arrives.
    store.setInt("parents.volume", 2);  // not saved yet
    // Each entry tests one rule: Level1 0 must not take away the star, Level3 is new, and the
    // volume clashes with the unsaved 2.
    std::string theirs = core::serializeSettings({{"Level1", 0}, {"Level3", 1}, {"parents.volume", 1}});
    EXPECT_TRUE(store.takeIn(theirs));
    EXPECT_EQ(store.values(), (core::SettingsMap{{"Level1", 1}, {"Level3", 1}, {"parents.volume", 2}}));
    // The merge reaches the file without a flush, but the unsaved change does not go with it: the
    // file gets their volume 1 while the view keeps 2.
    EXPECT_EQ(core::parseSettings(readFile(file)), (core::SettingsMap{{"Level1", 1}, {"Level3", 1}, {"parents.volume", 1}}));
    // False means that nothing changed as well as that a text was refused; here Level1 is still a
    // star and Level3 is already in.
    EXPECT_FALSE(store.takeIn(theirs));  // nothing new the second time
    std::string damaged = core::serializeSettings({{"Level1", 0}, {"Level3", 0}, {"Level4", 1}});
    // In "Level4 1" the digit is at offset 7. The line stays readable, so the mismatch with the
    // checksum is the only sign of damage.
    damaged[damaged.find("Level4 1") + 7] = '0';
    EXPECT_FALSE(store.takeIn(damaged));
    // Readable but without header and checksum. Opening a file would salvage this entry; taking in
    // another copy's text does not.
    EXPECT_FALSE(store.takeIn("Level5 1\n"));
    EXPECT_EQ(store.values(), (core::SettingsMap{{"Level1", 1}, {"Level3", 1}, {"parents.volume", 2}}));
    // The unsaved volume is still pending after the merge and the two refusals, and only this
    // flush brings the file level with the view.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(core::parseSettings(readFile(file)), (core::SettingsMap{{"Level1", 1}, {"Level3", 1}, {"parents.volume", 2}}));
}
