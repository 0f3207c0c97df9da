// Two copies of the game share one settings file: each save writes only what that copy changed,
// merged into what is on disk under a lock, so no order of saving and quitting loses a level.
// And the durable steps of a save, seen through the store's system-call seam, come in the one
// order that survives a power cut: write, fsync the file, rename, fsync the folder.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/settings_store.h"

namespace {

using core_test::readFile;
using core_test::ScratchDir;

// A copy of the game in a child process, holding a real store, told what to do one line at a
// time: "set KEY VALUE", "afresh" (Start afresh), "restore" (bring the stars back), "save", "quit" (the clean end: a last flush, then exit). Each command
// is answered with "ok" or "failed" once done.
class Copy {
public:
    explicit Copy(const std::filesystem::path& file) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(file, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = fromChild[0];
        out_ = toChild[1];
        expectReply("ok");  // the store is open: the file is read
    }
    ~Copy() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(in_);
        ::close(out_);
    }

    void command(const std::string& line, const std::string& reply = "ok") {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(out_, text.data(), text.size()), ssize_t(text.size()));
        expectReply(reply);
        if (line == "quit") wait();
    }

private:
    [[noreturn]] static void serve(const std::filesystem::path& file, int in, int out) {
        core::SettingsStore store(file);
        auto reply = [&](bool ok) {
            const char* text = ok ? "ok\n" : "failed\n";
            if (::write(out, text, std::strlen(text)) < 0) ::_exit(3);
        };
        reply(true);
        std::string line;
        char c;
        while (::read(in, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.starts_with("set ")) {
                const size_t space = line.rfind(' ');
                store.setInt(line.substr(4, space - 4), std::stoi(line.substr(space + 1)));
                reply(true);
            } else if (line == "afresh") {
                store.clearCompletions();
                reply(true);
            } else if (line == "restore") {
                reply(store.restoreKept());
            } else if (line == "save") {
                reply(store.flush());
            } else if (line == "quit") {
                const bool ok = store.flush();
                reply(ok);
                ::_exit(ok ? 0 : 1);
            } else if (line == "hammer") {
                // A hundred saves of keys of its own, as fast as it can.
                const std::string prefix = "k" + std::to_string(::getpid()) + "_";
                bool ok = true;
                for (int i = 0; i < 100; ++i) {
                    store.setInt(prefix + std::to_string(i), i);
                    ok = store.flush() && ok;
                }
                reply(ok);
            }
            line.clear();
        }
        ::_exit(2);
    }

    void expectReply(const std::string& expected) {
        std::string got;
        char c;
        while (::read(in_, &c, 1) == 1 && c != '\n') got += c;
        EXPECT_EQ(got, expected);
    }
    void wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
};

class SettingsSharingTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "settings"; }
    void startWith(const core::SettingsMap& values) {
        core::SettingsStore store(file());
        for (const auto& [k, v] : values) store.setInt(k, v);
        ASSERT_TRUE(store.flush());
    }
    core::SettingsMap onDisk() const {
        const auto parsed = core::parseSettings(readFile(file()));
        EXPECT_TRUE(parsed.has_value());
        return parsed.value_or(core::SettingsMap{});
    }
    ScratchDir dir;
};

// Both copies open the file; A finishes Level1, B finishes Level2 (or, idle, finishes nothing);
// then their saves and quits come in every order there is.
TEST_F(SettingsSharingTest, NoOrderOfSavingAndQuittingLosesALevel) {
    struct Step {
        char copy;
        const char* what;
    };
    using Order = std::vector<Step>;
    const std::vector<std::pair<std::string, Order>> orders = {
        {"A saves, A quits, B saves, B quits", {{'A', "save"}, {'A', "quit"}, {'B', "save"}, {'B', "quit"}}},
        {"A saves, B saves, A quits, B quits", {{'A', "save"}, {'B', "save"}, {'A', "quit"}, {'B', "quit"}}},
        {"A saves, B saves, B quits, A quits", {{'A', "save"}, {'B', "save"}, {'B', "quit"}, {'A', "quit"}}},
        {"B saves, A saves, A quits, B quits", {{'B', "save"}, {'A', "save"}, {'A', "quit"}, {'B', "quit"}}},
        {"B saves, A saves, B quits, A quits", {{'B', "save"}, {'A', "save"}, {'B', "quit"}, {'A', "quit"}}},
        {"B saves, B quits, A saves, A quits", {{'B', "save"}, {'B', "quit"}, {'A', "save"}, {'A', "quit"}}},
        {"A quits without saving first", {{'B', "save"}, {'A', "quit"}, {'B', "quit"}}},
    };
    for (bool bIdle : {false, true}) {
        for (const auto& [name, order] : orders) {
            SCOPED_TRACE(name + (bIdle ? ", B idle" : ""));
            std::filesystem::remove_all(dir.path());
            std::filesystem::create_directories(dir.path());
            startWith({{"Level5", 1}, {"Level6", 1}});
            Copy a(file()), b(file());
            a.command("set Level1 1");
            if (!bIdle) b.command("set Level2 1");
            a.command("set Level6 1");  // set again to what it was: harmless
            for (const auto& step : order) (step.copy == 'A' ? a : b).command(step.what);
            core::SettingsMap expected = {{"Level1", 1}, {"Level5", 1}, {"Level6", 1}};
            if (!bIdle) expected["Level2"] = 1;
            EXPECT_EQ(onDisk(), expected);
        }
    }
}

TEST_F(SettingsSharingTest, ACopyThatChangedNothingNeverWritesEvenAfterAnotherSaved) {
    startWith({{"Level1", 1}});
    Copy idle(file()), player(file());
    player.command("set Level2 1");
    player.command("save");
    const std::string afterPlayer = readFile(file());
    idle.command("save");
    idle.command("quit");
    EXPECT_EQ(readFile(file()), afterPlayer);
    player.command("quit");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Level1", 1}, {"Level2", 1}}));
}

TEST_F(SettingsSharingTest, TheLastSetOfOneKeyWinsAndOtherKeysStay) {
    startWith({{"parents.volume", 1}});
    Copy a(file()), b(file());
    a.command("set parents.volume 2");
    b.command("set Level4 1");
    a.command("save");
    b.command("save");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Level4", 1}, {"parents.volume", 2}}));
    b.command("set parents.volume 0");
    b.command("quit");
    a.command("quit");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Level4", 1}, {"parents.volume", 0}}));
}

// A star goes only on purpose: a copy that writes 0 over a finished level changes nothing, and
// Start afresh in one copy clears the stars the other finished before it, keeps them for
// "bring the stars back", and leaves the ones finished after it.
TEST_F(SettingsSharingTest, StarsGoOnlyByStartAfreshAndComeBackWhole) {
    startWith({{"Level3", 1}});
    Copy a(file()), b(file());
    b.command("set Level5 1");
    b.command("save");  // before the Start afresh
    a.command("set Level3 0");
    a.command("save");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Level3", 1}, {"Level5", 1}}));
    a.command("afresh");
    a.command("save");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Afresh", 1}, {"kept.Level3", 1}, {"kept.Level5", 1}}));
    b.command("set Level4 1");  // after it, from a view that still has Level3 and Level5
    b.command("quit");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Afresh", 1}, {"Level4", 1}, {"kept.Level3", 1}, {"kept.Level5", 1}}));
    a.command("restore");
    a.command("quit");
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Afresh", 1}, {"Level3", 1}, {"Level4", 1}, {"Level5", 1}}));
}

// One file under two names: copies that open it through a link and copies that open the real
// path lock, write and clean beside the same file, so none loses another's keys or files.
TEST_F(SettingsSharingTest, CopiesThroughALinkAndTheRealPathShareOneLock) {
    startWith({{"Level1", 1}});
    const auto link = dir / "link";
    std::filesystem::create_symlink(file(), link);
    std::vector<std::unique_ptr<Copy>> copies;
    for (int i = 0; i < 8; ++i) copies.push_back(std::make_unique<Copy>(i % 2 ? link : file()));
    ASSERT_NO_FATAL_FAILURE({
        std::vector<std::thread> threads;
        for (auto& copy : copies) threads.emplace_back([&copy] { copy->command("hammer"); });
        for (auto& t : threads) t.join();
    });
    EXPECT_EQ(onDisk().size(), 801u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

// Two copies saving at the same moment, a hundred times each: the lock serialises read, merge
// and rename, and the unique temporary files keep one save from tearing the other's.
TEST_F(SettingsSharingTest, SavesAtTheSameMomentLoseNothing) {
    startWith({{"Level1", 1}});
    Copy a(file()), b(file());
    // Both start before either answers.
    ASSERT_NO_FATAL_FAILURE({
        std::thread ta([&] { a.command("hammer"); });
        b.command("hammer");
        ta.join();
    });
    const core::SettingsMap disk = onDisk();
    EXPECT_EQ(disk.size(), 201u);
    EXPECT_EQ(disk.at("Level1"), 1);
    std::vector<std::string> temps;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".new-") != std::string::npos) temps.push_back(e.path().string());
    EXPECT_TRUE(temps.empty());
}

// The seam: forwards every call to the system and writes down what was done to which file.
class RecordingCalls : public core::SettingsFileCalls {
public:
    int open(const char* path, int flags, mode_t mode) override {
        const int fd = SettingsFileCalls::open(path, flags, mode);
        const std::string name = (flags & O_DIRECTORY) ? "folder" : std::filesystem::path(path).filename().string();
        if (fd >= 0) names_[fd] = name;
        if (!(flags & O_DIRECTORY)) flags_[name] = flags;
        log.push_back("open " + name);
        return fd;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        const std::string entry = "write " + names_[fd];
        if (log.empty() || log.back() != entry) log.push_back(entry);
        return SettingsFileCalls::write(fd, data, size);
    }
    int fsync(int fd) override {
        log.push_back("fsync " + names_[fd]);
        return SettingsFileCalls::fsync(fd);
    }
    int close(int fd) override {
        log.push_back("close " + names_[fd]);
        names_.erase(fd);
        return SettingsFileCalls::close(fd);
    }
    int rename(const char* from, const char* to) override {
        log.push_back("rename " + std::filesystem::path(from).filename().string() + " " +
                      std::filesystem::path(to).filename().string());
        return SettingsFileCalls::rename(from, to);
    }
    int unlink(const char* path) override {
        log.push_back("unlink " + std::filesystem::path(path).filename().string());
        return SettingsFileCalls::unlink(path);
    }

    // The temporary file renamed onto `target`, and the steps on it, on the target and on the
    // folder, in order, with the temporary name written as "TEMP".
    std::vector<std::string> stepsFor(const std::string& target, std::string* temp) const {
        for (const auto& e : log)
            if (e.starts_with("rename ") && e.ends_with(" " + target)) *temp = e.substr(7, e.size() - 8 - target.size());
        std::vector<std::string> steps;
        bool renamed = false;
        for (const auto& e : log) {
            const std::string subject = e.substr(e.find(' ') + 1);
            if (subject == *temp || subject == *temp + " " + target) {
                std::string s = e;
                s.replace(s.find(*temp), temp->size(), "TEMP");
                steps.push_back(s);
                renamed = renamed || e.starts_with("rename");
            } else if (renamed && subject == "folder") {
                steps.push_back(e);
                if (e.starts_with("close")) renamed = false;
            }
        }
        return steps;
    }
    int flagsOf(const std::string& name) const { return flags_.at(name); }

    std::vector<std::string> log;

private:
    std::map<int, std::string> names_;
    std::map<std::string, int> flags_;
};

class DurableStepsTest : public SettingsSharingTest {
protected:
    DurableStepsTest() { core::useSettingsFileCalls(&calls); }
    ~DurableStepsTest() override { core::useSettingsFileCalls(nullptr); }
    RecordingCalls calls;
};

TEST_F(DurableStepsTest, ASaveWritesSyncsRenamesAndSyncsTheFolderInThatOrder) {
    startWith({{"Level1", 1}});
    core::SettingsStore store(file());
    store.setInt("Level2", 1);
    calls.log.clear();
    ASSERT_TRUE(store.flush());

    const std::vector<std::string> durable = {"open TEMP", "write TEMP", "fsync TEMP", "close TEMP",
                                              "rename TEMP settings", "open folder", "fsync folder", "close folder"};
    std::string temp, backupTemp;
    EXPECT_EQ(calls.stepsFor("settings", &temp), durable);
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(temp.starts_with("settings.new-")) << temp;
    const int flags = calls.flagsOf(temp);
    EXPECT_EQ(flags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW) << "made fresh, never through a link";

    // The previous generation became the backup the same way, and before the live file moved.
    std::vector<std::string> backupDurable = durable;
    backupDurable[4] = "rename TEMP settings.bak";
    EXPECT_EQ(calls.stepsFor("settings.bak", &backupTemp), backupDurable);
    const auto at = [&](const std::string& e) { return std::find(calls.log.begin(), calls.log.end(), e) - calls.log.begin(); };
    EXPECT_LT(at("rename " + backupTemp + " settings.bak"), at("rename " + temp + " settings"));
    EXPECT_NE(temp, backupTemp);
    EXPECT_EQ(onDisk(), (core::SettingsMap{{"Level1", 1}, {"Level2", 1}}));
}

TEST_F(DurableStepsTest, AFailedStepLeavesTheOldFileAndNoTemporary) {
    // Each step of the write failing in turn: the old file stays whole and the temporary goes.
    class Failing : public RecordingCalls {
    public:
        std::string failOn;
        int fsync(int fd) override { return failOn == "fsync" ? (errno = EIO, -1) : RecordingCalls::fsync(fd); }
        ssize_t write(int fd, const void* d, size_t n) override {
            return failOn == "write" ? (errno = ENOSPC, -1) : RecordingCalls::write(fd, d, n);
        }
        int rename(const char* a, const char* b) override {
            return failOn == "rename" ? (errno = EACCES, -1) : RecordingCalls::rename(a, b);
        }
    } failing;
    startWith({{"Level1", 1}});
    const std::string before = readFile(file());
    core::useSettingsFileCalls(&failing);
    for (const char* step : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(step);
        failing.failOn = step;
        core::SettingsStore store(file());
        store.setInt("Level2", 1);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(store.flush());
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store.saveFailed());
        EXPECT_EQ(readFile(file()), before);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
    }
    core::useSettingsFileCalls(&calls);
}

}  // namespace
