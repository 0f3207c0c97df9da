// The settings store: values survive across store instances, a damaged file reads as no keys
// with one warning, and a flush replaces the file whole.

#include "engine/core/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/log.h"

namespace {

using core_test::readFile;
using core_test::ScratchDir;

class SettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "nested" / "settings"; }

    // A store with Level1 … Level3 flushed to disk; returns the file's bytes.
    std::string goodFile() {
        core::SettingsStore store(file());
        store.setInt("Level1", 1);
        store.setInt("Level2", 0);
        store.setInt("Level17", -5);
        EXPECT_TRUE(store.flush());
        return readFile(file());
    }

    void overwrite(const std::string& bytes) { std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes; }

    ScratchDir dir;
};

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
    EXPECT_EQ(again.values().size(), 3u);

    // A change in the second store reaches a third.
    again.setInt("Level3", 1);
    ASSERT_TRUE(again.flush());
    core::SettingsStore third(file());
    EXPECT_EQ(third.getInt("Level3"), 1);
    EXPECT_EQ(third.getInt("Level1"), 1);
}

TEST_F(SettingsStoreTest, UnflushedValuesDoNotReachTheFile) {
    goodFile();
    {
        core::SettingsStore store(file());
        store.setInt("Level9", 1);
    }
    core::SettingsStore again(file());
    EXPECT_EQ(again.getInt("Level9"), 0);
}

TEST_F(SettingsStoreTest, FirstRunWithNoFileIsQuiet) {
    const int warnings = core::warningCount();
    core::SettingsStore store(file());
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(core::warningCount(), warnings);
}

TEST_F(SettingsStoreTest, FlushLeavesNoTemporaryFileAndReplacesTheOldOne) {
    goodFile();
    core::SettingsStore store(file());
    store.setInt("Level5", 1);
    ASSERT_TRUE(store.flush());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(file().parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"settings"}));
    EXPECT_TRUE(core::parseSettings(readFile(file())).has_value());
}

TEST_F(SettingsStoreTest, FlushReplacesTheFileByRenameNotByRewritingIt) {
    // A reader holding the old file keeps seeing the old, whole bytes: the flush made a new
    // file and renamed it over the old name, so nothing is ever half-written in place.
    const std::string before = goodFile();
    std::ifstream held(file(), std::ios::binary);
    core::SettingsStore store(file());
    for (int i = 1; i <= 17; ++i) store.setInt("Level" + std::to_string(i), 1);
    ASSERT_TRUE(store.flush());
    const std::string oldSeen{std::istreambuf_iterator<char>(held), std::istreambuf_iterator<char>()};
    EXPECT_EQ(oldSeen, before);
    EXPECT_NE(readFile(file()), before);
}

TEST_F(SettingsStoreTest, AStaleTemporaryFileFromACrashIsHarmless) {
    goodFile();
    std::ofstream(file().string() + ".new", std::ios::binary) << "half a fi";
    core::SettingsStore store(file());
    EXPECT_EQ(store.getInt("Level1"), 1);
    store.setInt("Level2", 1);
    ASSERT_TRUE(store.flush());
    core::SettingsStore again(file());
    EXPECT_EQ(again.getInt("Level2"), 1);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".new"));
}

TEST_F(SettingsStoreTest, DamagedFilesReadAsNoKeysWithOneWarningAndHealOnFlush) {
    const std::string good = goodFile();
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty", ""},
        {"garbage", "\x89PNG\r\n\x1a\n not settings at all \xff\xfe"},
        {"other text", "Level1 1\nLevel2 1\n"},
        {"no checksum", good.substr(0, good.find("checksum"))},
        {"value too large", "shape-puzzle settings 1\nLevel1 99999999999\nchecksum 00000000\n"},
    };
    // Every truncation and every single-bit flip of a good file.
    for (size_t n = 0; n < good.size(); ++n) damaged.push_back({"truncated to " + std::to_string(n), good.substr(0, n)});
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            flipped[i] = char(flipped[i] ^ (1 << bit));
            damaged.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(i), flipped});
        }

    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        overwrite(bytes);
        const int warnings = core::warningCount();
        {
            core::SettingsStore store(file());
            EXPECT_EQ(core::warningCount(), warnings + 1);
            EXPECT_TRUE(store.values().empty());
            EXPECT_EQ(store.getInt("Level1"), 0);
            store.setInt("Level7", 1);
            ASSERT_TRUE(store.flush());
        }
        core::SettingsStore healed(file());
        EXPECT_EQ(core::warningCount(), warnings + 1);
        EXPECT_EQ(healed.values(), (core::SettingsMap{{"Level7", 1}}));
    }
}

TEST_F(SettingsStoreTest, SerializedTextParsesBackToTheSameValues) {
    const core::SettingsMap values = {{"Level1", 1}, {"Level10", 0}, {"a.b_c", -2147483647 - 1}, {"z", 2147483647}};
    const std::string text = core::serializeSettings(values);
    EXPECT_EQ(core::parseSettings(text), values);
    EXPECT_EQ(core::parseSettings(core::serializeSettings({})), core::SettingsMap{});
}

TEST_F(SettingsStoreTest, KeysAreShortPlainNames) {
    for (const char* good : {"Level1", "a", "music.volume", "x_1"}) EXPECT_TRUE(core::isValidSettingsKey(good)) << good;
    for (const char* bad : {"", "two words", "line\nbreak", "tab\t", "slash/", "é"}) EXPECT_FALSE(core::isValidSettingsKey(bad)) << bad;
    EXPECT_FALSE(core::isValidSettingsKey(std::string(65, 'k')));
}

TEST_F(SettingsStoreTest, FlushIntoAFolderThatCannotBeMadeFailsWithOneWarning) {
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    core::SettingsStore store(dir / "blocker" / "settings");
    store.setInt("Level1", 1);
    const int warnings = core::warningCount();
    EXPECT_FALSE(store.saveFailed());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(core::warningCount(), warnings + 1);
    EXPECT_EQ(store.getInt("Level1"), 1);  // the values stay in memory
    EXPECT_TRUE(store.saveFailed());
    EXPECT_TRUE(store.saveProblem().starts_with("Progress cannot be saved")) << store.saveProblem();

    // Once the way is clear the next save works and the sign goes.
    std::filesystem::remove(dir / "blocker");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saveFailed());
    EXPECT_TRUE(store.saveProblem().empty());
}

TEST_F(SettingsStoreTest, AFolderWhereTheFileShouldBeReadsAsNoKeysWithOneWarning) {
    std::filesystem::create_directories(file());
    const int warnings = core::warningCount();
    core::SettingsStore store(file());
    EXPECT_EQ(core::warningCount(), warnings + 1);
    EXPECT_TRUE(store.values().empty());
    store.setInt("Level1", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(core::warningCount(), warnings + 2);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(SettingsStoreTest, DefaultPathFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(core::SettingsStore::defaultPath(), std::filesystem::path("/tmp/xdg-test/shape-puzzle/settings"));
    ::setenv("XDG_DATA_HOME", "", 1);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(core::SettingsStore::defaultPath(), std::filesystem::path(home) / ".local/share/shape-puzzle/settings");
    }
    if (oldXdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
