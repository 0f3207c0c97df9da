// CPU of the windowed game, in percent of one core, read from the process's own accounting
// (/proc/PID/stat: utime + stime of every thread; /proc/PID/task/PID/stat: the main thread)
// while it sits on one screen, and the X server's CPU beside it. The window is 1024 × 768 (or
// the size after a screen's @) on an Xvfb of its own, drawn by Mesa's llvmpipe; xdotool
// clicks and drags in it as a player would.
//
//   window_bench [--game PATH] [--baseline PATH] [--together] [--seconds S] [--runs N]
//                [--screens a,b] [--env VAR=VALUE] [--baseline-env VAR=VALUE] [--out FILE.json]
//
// Screens: select (level select, nothing moves), board (level 1, the panel's pieces rock),
// main (the main screen with its confetti), drag (level 1 with a piece carried round the
// board all the time: xdotool presses, then the pointer moves by one request a frame from
// the bench's own X connection, as a pointing device moves it, so the X server's figure is
// not xdotool's own round trips), rest (level 1 resting, as after 3 minutes without play: --rest-after
// brings it on after 2 s; a baseline build is not measured there); "board@2560x1440" is the
// board in a window of that size. With
// --baseline another build is measured too, each of its runs right after the same run of the
// game, so the machine's load falls on both alike; with --together each of its runs is the same
// run as the game's, at the same time, on an Xvfb of its own: the same seconds, so the same load
// (the two take a core each; this machine's load moves every figure by more than most changes
// do). --env sets a variable for the game's runs and --baseline-env for the baseline's (each
// may come again): with the same build for both, the runs compare a setting of its
// environment (the GL driver's, the C library's). Writes medians as Google Benchmark JSON for the bench report, and every run on standard
// output.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace {

using testing_support::capture;
using testing_support::spawn;
using testing_support::stop;

using namespace std::chrono_literals;

struct Options {
    std::string game = SHAPE_BENCH_GAME;
    std::string baseline;
    bool together = false;
    double seconds = 20;
    int runs = 3;
    std::vector<std::string> screens{"select", "board", "main", "drag", "board@1920x1080", "board@2560x1440", "rest"};
    std::string out;
    std::vector<std::string> gameEnv, baselineEnv;
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "window_bench: %s\n", what.c_str());
    std::exit(1);
}

std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string p; std::getline(in, p, by);)
        if (!p.empty()) parts.push_back(p);
    return parts;
}

// Clock ticks of user and system time: fields 14 and 15 of a stat line, after the name in
// parentheses (which may hold spaces).
std::optional<long long> cpuTicks(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

// Moves the pointer to where `path(step)` says in a window's pixels, 60 steps a second on a
// steady grid, from its own X connection: one request a step and no reply to wait for.
class Mover {
public:
    Mover(const std::string& display, unsigned long window) : x_(XOpenDisplay(display.c_str())), window_(window) {
        if (!x_) die("cannot open the X display " + display);
    }
    ~Mover() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        XCloseDisplay(x_);
    }
    Mover(const Mover&) = delete;
    Mover& operator=(const Mover&) = delete;

    template <class Path>
    void start(Path path) {
        thread_ = std::thread([this, path] {
            auto due = std::chrono::steady_clock::now();
            for (long step = 1; !stopping_; ++step) {
                due += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(due);
                const auto [x, y] = path(step);
                XWarpPointer(x_, 0, window_, 0, 0, 0, 0, x, y);
                XFlush(x_);
            }
        });
    }

private:
    Display* x_;
    unsigned long window_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

struct Sample {
    double total = 0, main = 0, server = 0;  // percent of one core
};

class Measurer {
public:
    Measurer(const Options& options, const testing_support::Xvfb& x)
        : options_(options), display_(x.display()), env_{"DISPLAY=" + x.display()}, serverStat_("/proc/" + std::to_string(x.pid()) + "/stat") {
        char dir[] = "/tmp/window-bench-XXXXXX";
        if (!mkdtemp(dir)) die("no temporary folder");
        folder_ = dir;
    }
    ~Measurer() { std::filesystem::remove_all(folder_); }

    // `screen` may name a window size after an @: "board@2560x1440".
    Sample measure(const std::string& game, const std::string& named, const std::vector<std::string>& extraEnv) {
        const size_t at = named.find('@');
        const std::string screen = named.substr(0, at);
        std::vector<std::string> args{game, "--mute", "--settings", (folder_ / "settings").string()};
        double sx = 1, sy = 1;  // window pixels per design unit
        if (at != std::string::npos) {
            const std::string size = named.substr(at + 1);
            const size_t x = size.find('x');
            if (x == std::string::npos) die("a screen's size is WxH: " + named);
            sx = std::atof(size.c_str()) / 1024, sy = std::atof(size.c_str() + x + 1) / 768;
            args.insert(args.end(), {"--size", size});
        }
        if (screen == "board" || screen == "drag" || screen == "rest") args.insert(args.end(), {"--level", "1"});
        if (screen == "rest") args.insert(args.end(), {"--rest-after", "2"});
        std::vector<std::string> env = env_;
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        const pid_t pid = spawn(args, env);
        if (pid < 0) die("fork failed");
        // A game that dies at start never maps a window, and --sync would wait for ever.
        const std::string window = capture({"timeout", "30", "xdotool", "search", "--sync", "--pid", std::to_string(pid)}, env_);
        const std::string id = split(window, '\n').empty() ? "" : split(window, '\n').front();
        if (id.empty()) {
            stop(pid);
            die("no window from " + game);
        }
        std::optional<Mover> mover;
        if (screen == "select") {
            std::this_thread::sleep_for(1500ms);
            // The Play button at design (730, 195): window pixels from the top left.
            xdotool({"mousemove", "--window", id, fmt(730 * sx), fmt(573 * sy), "click", "1"});
        }
        // The title has dropped in, the pieces have landed and rock, the level select is built.
        std::this_thread::sleep_for(2500ms);
        if (screen == "drag") {
            mover.emplace(display_, std::stoul(id));
            carry(*mover, id, sx, sy);
        }
        const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
        const std::string mainStat = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
        const auto t0 = cpuTicks(stat), m0 = cpuTicks(mainStat), x0 = cpuTicks(serverStat_);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(options_.seconds));
        const auto t1 = cpuTicks(stat), m1 = cpuTicks(mainStat), x1 = cpuTicks(serverStat_);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (mover) {
            mover.reset();
            xdotool({"mouseup", "1"});
        }
        stop(pid);
        if (!t0 || !t1 || !m0 || !m1) die(game + " ended during the measurement");
        if (!x0 || !x1) die("the X server ended during the measurement");
        const double perTick = 100 / double(sysconf(_SC_CLK_TCK)) / elapsed;
        return {double(*t1 - *t0) * perTick, double(*m1 - *m0) * perTick, double(*x1 - *x0) * perTick};
    }

private:
    std::string xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return capture(args, env_);
    }

    // Picks up the top piece of the panel and carries it round a circle on the board, a
    // small step every frame, never letting go, until the mover is stopped.
    void carry(Mover& mover, const std::string& id, double sx, double sy) {
        // Level 1's top piece rests at design (85, 595).
        const double fromX = 85, fromY = 768 - 595;
        const double cx = 550, cy = 400, r = 150;
        xdotool({"mousemove", "--window", id, fmt(fromX * sx), fmt(fromY * sy), "mousedown", "1"});
        // Out to the circle in a second, then round it every four seconds.
        const double startX = cx - r, startY = cy;
        mover.start([=](long step) {
            double x = 0, y = 0;
            if (step <= 60) {
                x = fromX + (startX - fromX) * double(step) / 60, y = fromY + (startY - fromY) * double(step) / 60;
            } else {
                const double a = std::numbers::pi + 2 * std::numbers::pi * double(step - 60) / 240;
                x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            }
            return std::pair{int(std::lround(x * sx)), int(std::lround(y * sy))};
        });
        std::this_thread::sleep_for(1500ms);  // on the board, going round
    }

    static std::string fmt(double v) { return std::to_string(int(std::lround(v))); }

    const Options& options_;
    std::string display_;
    std::vector<std::string> env_;
    std::string serverStat_;
    std::filesystem::path folder_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) die(a + " needs a value");
            return std::string(argv[++i]);
        };
        if (a == "--game") o.game = value();
        else if (a == "--baseline") o.baseline = value();
        else if (a == "--together") o.together = true;
        else if (a == "--seconds") o.seconds = std::atof(value().c_str());
        else if (a == "--runs") o.runs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--screens") o.screens = split(value(), ',');
        else if (a == "--out") o.out = value();
        else if (a == "--env" || a == "--baseline-env") {
            const std::string setting = value();
            if (setting.find('=') == std::string::npos || setting.front() == '=') die(a + " takes VAR=VALUE");
            (a == "--env" ? o.gameEnv : o.baselineEnv).push_back(setting);
        }
        else die("unknown option " + a);
    }
    const testing_support::Xvfb x("2560x1440x24");
    if (x.display().empty()) die("Xvfb did not start (is it installed?)");
    Measurer measurer(o, x);
    // The baseline's own display, for runs side by side.
    std::optional<testing_support::Xvfb> otherX;
    std::optional<Measurer> other;
    if (o.together && !o.baseline.empty()) {
        otherX.emplace("2560x1440x24");
        if (otherX->display().empty()) die("a second Xvfb did not start");
        other.emplace(o, *otherX);
    }
    struct Build {
        std::string label, path;
        std::vector<std::string> env;
    };
    std::vector<Build> builds{{"game", o.game, o.gameEnv}};
    if (!o.baseline.empty()) builds.push_back({"baseline", o.baseline, o.baselineEnv});

    std::map<std::string, std::vector<Sample>> samples;  // by build and screen
    auto note = [&](int run, const Build& b, const std::string& screen, const Sample& s) {
        samples[b.label + "/" + screen].push_back(s);
        std::printf("run %d %-8s %-15s total %6.1f %%  main thread %5.1f %%  X server %5.1f %%\n", run, b.label.c_str(),
                    screen.c_str(), s.total, s.main, s.server);
        std::fflush(stdout);
    };
    for (int run = 1; run <= o.runs; ++run)
        for (const auto& screen : o.screens) {
            // An older build has no --rest-after to ask for.
            const bool both = builds.size() > 1 && !screen.starts_with("rest");
            if (other && both) {
                Sample theirs;
                std::thread side([&] { theirs = other->measure(builds[1].path, screen, builds[1].env); });
                const Sample ours = measurer.measure(builds[0].path, screen, builds[0].env);
                side.join();
                note(run, builds[0], screen, ours);
                note(run, builds[1], screen, theirs);
                continue;
            }
            for (const Build& b : builds)
                if (b.label == "game" || both) note(run, b, screen, measurer.measure(b.path, screen, b.env));
        }

    std::ostringstream json;
    json << "{\"benchmarks\": [";
    bool first = true;
    for (const Build& b : builds)
        for (const auto& screen : o.screens) {
            const auto& v = samples[b.label + "/" + screen];
            if (v.empty()) continue;
            std::vector<double> total, main, server;
            for (const Sample& s : v) total.push_back(s.total), main.push_back(s.main), server.push_back(s.server);
            const std::string name = std::string(b.label == "game" ? "BM_WindowCpu/" : "BM_WindowCpuBaseline/") + screen;
            std::printf("median   %-8s %-15s total %6.1f %%  main thread %5.1f %%  X server %5.1f %%  (%zu runs of %.0f s)\n",
                        b.label.c_str(), screen.c_str(), median(total), median(main), median(server), v.size(), o.seconds);
            json << (first ? "" : ",") << "\n {\"name\": \"" << name << "_median\", \"run_name\": \"" << name
                 << "\", \"aggregate_name\": \"median\", \"real_time\": " << median(total)
                 << ", \"cpu_pct\": " << median(total) << ", \"main_pct\": " << median(main)
                 << ", \"server_pct\": " << median(server)
                 << ", \"runs\": " << v.size() << "}";
            first = false;
        }
    json << "\n]}\n";
    if (!o.out.empty()) std::ofstream(o.out) << json.str();
    return 0;
}
