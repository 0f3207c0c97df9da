// Whole runs of the shape-puzzle executable: time from fork to the first frame and to exit,
// and the peak resident size of a long session. Each iteration is one process; the times are
// manual (the parent's clock around fork/exec), so Google Benchmark's own timer plays no part.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/screens.h"
#include "bench_game.h"
#include "content/level_table.h"

namespace {

using Clock = std::chrono::steady_clock;

struct RunResult {
    double toFirstLine = 0;  // seconds from fork to the first line on standard output
    double toExit = 0;       // seconds from fork to the child's exit
    double peakMegabytes = 0;
    int status = 0;
};

// Runs `program args…` with `script` on its standard input.
RunResult runProcess(const std::string& program, std::vector<std::string> args, const std::string& script) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]), close(out[0]), close(in[0]), close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]), close(out[1]);
    // The driver reads the whole script before it runs anything.
    if (!script.empty() && write(in[1], script.data(), script.size()) != ssize_t(script.size())) std::abort();
    close(in[1]);

    RunResult r;
    char buffer[4096];
    bool seenLine = false;
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        if (!seenLine && std::string_view(buffer, size_t(n)).find('\n') != std::string_view::npos) {
            r.toFirstLine = std::chrono::duration<double>(Clock::now() - start).count();
            seenLine = true;
        }
    }
    close(out[0]);
    rusage usage{};
    wait4(pid, &r.status, 0, &usage);
    r.toExit = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return r;
}

std::vector<std::string> gameArgs(bool render) {
    std::vector<std::string> args{"--script", "-", "--seed", "1"};
    if (const char* assets = std::getenv("SHAPE_PUZZLE_ASSETS"); assets && *assets) args.insert(args.end(), {"--assets", assets});
    if (render) args.push_back("--render");
    return args;
}

bool ok(const RunResult& r) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0; }

// ---- start-up ----

// The first frame of the main screen, then a dump: its line marks the end of the first frame.
void BM_Start(benchmark::State& state) {
    const bool render = state.range(0) == 1;
    double exitSum = 0;
    for (auto _ : state) {
        const RunResult r = runProcess(SHAPE_BENCH_GAME, gameArgs(render), "frame\ndump\n");
        if (!ok(r) || r.toFirstLine == 0) {
            state.SkipWithError("the game did not run the script");
            return;
        }
        state.SetIterationTime(r.toFirstLine);
        exitSum += r.toExit;
    }
    state.counters["exit_ms"] = exitSum / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_Start)->ArgName("render")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Repetitions(21)->Unit(benchmark::kMillisecond);

// ---- memory of a long session ----

std::string point(core::Vec2 p) {
    std::ostringstream s;
    s << p.x << ' ' << p.y;
    return s.str();
}

// Main screen, Play, then every level from the level select screen and back; levels 1, 6 and
// 9 are completed and their celebrations watched to the end. Button places are read from the
// real screens.
std::string sessionScript() {
    std::vector<core::Vec2> buttons;
    {
        bench::BenchGame game;
        game.engine().replaceScene(game::levelSelectScene());
        game.engine().frame(0);
        for (int n = 1; n <= content::kLevelCount; ++n) buttons.push_back(game.engine().runningScreen()->childByTag(100 + n)->position());
    }
    std::ostringstream s;
    s << "wait 1.5\ntap 730 195\nwait 1\n";
    for (int n = 1; n <= content::kLevelCount; ++n) {
        s << "tap " << point(buttons[size_t(n - 1)]) << "\nwait 1.2\n";
        if (n == 1 || n == 6 || n == 9) {
            const content::LevelRecord& level = content::level(n);
            for (int rank = 1; rank <= level.pieceCount; ++rank) {
                const content::Point from = content::homePosition(level.pieceCount, rank);
                const content::Point to = level.targetOfRank(rank);
                const int steps = std::max(1, int(std::hypot(to.x - from.x, to.y - from.y) / 8));
                s << "drag " << from.x << ' ' << from.y << ' ' << to.x << ' ' << to.y << ' ' << steps << "\n";
            }
            s << "wait 16\n";
        }
        s << "dump\ntap 950 630\nwait 0.5\n";
    }
    s << "dump\n";
    return s.str();
}

void BM_SessionPeakMemory(benchmark::State& state) {
    const bool render = state.range(0) == 1;
    const std::string script = sessionScript();
    double peak = 0;
    for (auto _ : state) {
        const RunResult r = runProcess(SHAPE_BENCH_GAME, gameArgs(render), script);
        if (!ok(r)) {
            state.SkipWithError("the game did not run the session script");
            return;
        }
        state.SetIterationTime(r.toExit);
        peak = std::max(peak, r.peakMegabytes);
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_SessionPeakMemory)->ArgName("render")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The software GL driver's own share: a program that makes the off-screen context and exits.
void BM_EglBaselinePeakMemory(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        const RunResult r = runProcess(SHAPE_BENCH_EGL_BASELINE, {}, "");
        if (!ok(r)) {
            state.SkipWithError("the EGL baseline program failed");
            return;
        }
        state.SetIterationTime(r.toExit);
        peak = std::max(peak, r.peakMegabytes);
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_EglBaselinePeakMemory)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The driver's share of any program that draws: the context, one shader compiled, one
// textured quad rasterised.
void BM_EglDrawBaselinePeakMemory(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        const RunResult r = runProcess(SHAPE_BENCH_EGL_BASELINE, {"--draw"}, "");
        if (!ok(r)) {
            state.SkipWithError("the EGL baseline program failed to draw");
            return;
        }
        state.SetIterationTime(r.toExit);
        peak = std::max(peak, r.peakMegabytes);
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_EglDrawBaselinePeakMemory)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

// --print-session-script: the script of the memory runs, to run it by hand.
int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--print-session-script") {
        std::fputs(sessionScript().c_str(), stdout);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
