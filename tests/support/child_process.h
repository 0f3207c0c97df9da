#pragma once
// Child programs for the tests and benchmarks that drive real ones: the game's window, a
// virtual X server, xdotool. Header only, so a benchmark can use it without the test libraries.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Starts args[0] (looked up on PATH) with `env`'s NAME=VALUE pairs added to its environment;
// standard input and error go to /dev/null, standard output to `outFd` or /dev/null. Other
// open descriptors are inherited. Returns the child's pid, or -1 if it could not fork.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, int outFd = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0), ::dup2(outFd >= 0 ? outFd : null, 1), ::dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Asks a child to end, and kills it if it has not within two seconds. Nothing for pid <= 0.
inline void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Runs a program to its end: its exit status, or -1 if it did not exit by itself.
inline int runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    const pid_t pid = spawn(args, env);
    if (pid < 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end and returns its standard output ("" if it could not start).
inline std::string capture(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    int fds[2];
    // Only this child may hold the pipe's end: one started from another thread meanwhile must not keep it open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t pid = spawn(args, env, fds[1]);
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return out;
}

// A virtual X server of its own, on the first free display; stopped when this goes.
class Xvfb {
public:
    explicit Xvfb(const std::string& screen) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // The server writes its display number to the descriptor it is given, once it listens.
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() { stop(pid_); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty if the server did not start (is Xvfb installed?).
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testing_support
