// A child process flushes the settings store in a tight loop and the test SIGKILLs it at
// random instants. After every kill the file must read back cleanly and hold at least
// everything the child had reported as flushed: a whole state, never a mix, never older.
//
// SHAPE_KILLS (default 100) sets the number of kills and SHAPE_SEED (default 1) the kill
// instants; ./soak runs 1,000.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "flusher_state.h"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Reads the child's "N\n" reports; remembers the last whole one.
class Reports {
public:
    explicit Reports(int fd) : fd_(fd) {}
    // False at end of file.
    bool readSome() {
        char buf[4096];
        ssize_t n;
        do n = ::read(fd_, buf, sizeof buf);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                partial_ += buf[i];
                continue;
            }
            last_ = std::stoi(partial_);
            partial_.clear();
            ++count_;
        }
        return true;
    }
    int last() const { return last_; }
    int count() const { return count_; }

private:
    int fd_;
    std::string partial_;
    int last_ = 0, count_ = 0;
};

struct KillOutcome {
    int lastReported = 0;  // 0: the child reported nothing
    bool killed = false;
    int exitStatus = 0;
};

KillOutcome runAndKill(const std::filesystem::path& file, std::mt19937_64& rng) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(SHAPE_SETTINGS_FLUSHER, SHAPE_SETTINGS_FLUSHER, file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    Reports reports(fds[0]);

    // The kill instant: after a random number of reported flushes, then a random pause of a
    // few microseconds, so the signal lands anywhere inside a flush.
    const int waitFor = int(rng() % 12);
    while (reports.count() < waitFor && reports.readSome()) {
    }
    if (rng() % 4 != 0) {
        const timespec pause{0, long(rng() % 400'000)};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (reports.readSome()) {
    }
    ::close(fds[0]);
    return {reports.last(), WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SettingsKill, EveryReturnedFlushSurvivesSigkill) {
    const int kills = envInt("SHAPE_KILLS", 100);
    std::mt19937_64 rng(uint64_t(envInt("SHAPE_SEED", 1)));
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("shape-kill-" + std::to_string(::getpid()));
        Folder() {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    const auto file = folder.path / "settings";

    int onDisk = 0;  // the count the file held after the previous kill
    int totalFlushes = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1));
        const KillOutcome outcome = runAndKill(file, rng);
        ASSERT_TRUE(outcome.killed) << "the flusher exited by itself with status " << outcome.exitStatus;
        // What had returned: the last report of this run, else whatever was on disk before.
        const int returned = std::max(onDisk, outcome.lastReported);

        if (!std::filesystem::exists(file)) {
            ASSERT_EQ(returned, 0) << "the settings file vanished";
            continue;
        }
        const auto parsed = core::parseSettings(readFile(file));
        ASSERT_TRUE(parsed) << "the file left behind does not read back";
        const int n = parsed->count("count") ? parsed->at("count") : 0;
        // Flush n+1 may have finished just before the kill, unreported.
        ASSERT_GE(n, returned) << "a flush that had returned was lost";
        ASSERT_LE(n, returned + 1);
        ASSERT_EQ(*parsed, reliability::flusherState(n)) << "the file holds a mix of two flushes";

        const int warningsBefore = core::warningCount();
        core::SettingsStore reread(file);
        ASSERT_EQ(core::warningCount(), warningsBefore);
        ASSERT_EQ(reread.values(), *parsed);
        totalFlushes += n - onDisk;
        onDisk = n;
    }
    std::printf("%d kills survived, %d flushes kept, none lost\n", kills, totalFlushes);
}

}  // namespace
