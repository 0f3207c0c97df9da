// Reads the JSON of every benchmark program and prints one table: each budget with the
// median this machine measured and whether it holds.
//
//   report FILE.json…    exit status 1 when a budget is missed or a figure is missing

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Median aggregates by run name.
std::map<std::string, Json> medians;

// A figure: real_time (in the benchmark's own unit) or a counter of the median run.
std::optional<double> figure(const std::string& run, const std::string& metric = "real_time") {
    auto it = medians.find(run);
    // Tested before the subscript, which would insert a null for an absent key. The null that main
    // puts in place of nan or inf is not a number, so such a metric counts as missing too.
    if (it == medians.end() || !it->second.contains(metric) || !it->second[metric].is_number()) return std::nullopt;
    return it->second[metric].get<double>();
}

std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
    // A missing side or a zero divisor leaves the ratio empty, and its row is then treated like
    // any other missing figure. With 30 and 120 the result is 0.25.
    if (!a || !b || *b == 0) return std::nullopt;
    return *a / *b;
}

// AtMost holds when the value equals the budget, Below does not, and Info is printed without being
// judged.
enum class Rule { AtMost, Below, Info };

// The unit is only a label: no conversion is done, so value and budget must both be in the unit
// the benchmark reports. An empty budget leaves its column blank under Info but makes a judged row
// fail.
struct Row {
    std::string name;
    std::optional<double> value;
    std::string unit;
    Rule rule;
    std::optional<double> budget;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // A file that cannot be opened reads as empty text, which does not parse, so it gets the
        // same message as a malformed one.
        std::ifstream in(argv[i]);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The library writes nan and inf bare (a deviation of a constant counter), which is
        // not JSON.
        text = std::regex_replace(text, std::regex(R"(:\s*-?(nan|inf|NaN|Infinity)\b)"), ": null");
        // The false turns exceptions off: bad input comes back as a discarded value, and the
        // remaining files are still read. Judged rows that needed the skipped file fail later as
        // missing.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            std::fprintf(stderr, "report: %s is not benchmark JSON\n", argv[i]);
            continue;
        }
        // Only the median aggregates are kept. When two files hold the same run name, the one
        // later on the command line replaces the earlier.
        for (const Json& b : doc.value("benchmarks", Json::array()))
            if (b.value("aggregate_name", "") == "median") medians[b.value("run_name", "")] = b;
    }

    // These names must match the run names in the JSON to the letter, settings included. Changing
    // a benchmark's repetitions, iterations or kind of timing changes its name, and its rows turn
    // to missing until the string here follows.
    const std::string peak = "BM_Frame_CelebrationPeak/iterations:2400/repeats:7/manual_time";
    const std::string burst = "BM_Frame_LastPlacement/iterations:1200/repeats:7/manual_time";
    const std::string menu = "BM_Frame_MainScreen/iterations:2400/repeats:7/manual_time";
    const std::string ours = "BM_Render_Ours/iterations:200/repeats:7/manual_time";
    const std::string plain = "BM_Render_PlainLoop/iterations:200/repeats:7/manual_time";
    // These three are registered with Repetitions(7) and neither fixed iterations nor manual time,
    // so their names end right after the repeats.
    const std::string cpu = "BM_RenderCpu_HeaviestFrame/repeats:7";
    const std::string cpuUnchanged = "BM_RenderCpu_UnchangedFrame/repeats:7";
    const std::string cpuPlain = "BM_RenderCpu_PlainLoop/repeats:7";
    // The screen is spelled as window_bench was given it, with any size after the @, as in
    // BM_WindowCpu/board@2560x1440.
    auto window = [](const char* screen) { return std::string("BM_WindowCpu/") + screen; };
    auto before = [](const char* screen) { return std::string("BM_WindowCpuBaseline/") + screen; };
    // The busiest main thread of any screen.
    std::optional<double> mainThread;
    // A screen without the figure is skipped, and the result stays empty only when none of them
    // has it. Readings of 12 and then 35 leave 35.
    for (const char* screen : {"select", "board", "main", "drag"})
        if (auto v = figure(window(screen), "main_pct")) mainThread = std::max(mainThread.value_or(0), *v);
    // The X server's busiest moving screen.
    std::optional<double> server;
    // The level select is left out because nothing moves there.
    for (const char* screen : {"board", "main", "drag"})
        if (auto v = figure(window(screen), "server_pct")) server = std::max(server.value_or(0), *v);
    const std::string start = "BM_Start/render:%d/iterations:1/repeats:21/manual_time";
    auto startRun = [&](int render) {
        char s[128];
        // The string is itself the format, so it must keep exactly one %d and no other percent
        // sign. A render of 1 gives BM_Start/render:1/iterations:1/repeats:21/manual_time. A name
        // longer than the buffer would be cut short and then not be found.
        std::snprintf(s, sizeof s, start.c_str(), render);
        return std::string(s);
    };
    const std::string entry = "BM_LevelEntry/%d/iterations:10/repeats:5/manual_time";
    // 0 asks for the first entry to a level, 1 for an entry whose textures were seen before.
    auto entryRun = [&](int seen) {
        char s[128];
        std::snprintf(s, sizeof s, entry.c_str(), seen);
        return std::string(s);
    };

    // Every figure is looked up while this list is built, so all files must have been read by now.
    // Most budgets are constants, but the one for draw calls is the state_runs counter of the same
    // run; if that is absent the row fails even though its own value is there.
    const std::vector<Row> rows = {
        {"1 frame update, heaviest frame (level 6, 25 balloons)", figure(peak), "us", Rule::AtMost, 30},
        {"  of it: draw-list build", figure(peak, "drawlist_us"), "us", Rule::Info, {}},
        {"  of it: update without draw list", figure(peak, "update_us"), "us", Rule::AtMost, 30},
        {"  balloons in flight (mean)", figure(peak, "balloons"), "", Rule::Info, {}},
        {"1 frame update, last placement (bursts)", figure(burst), "us", Rule::AtMost, 30},
        {"1 frame update, main screen (confetti)", figure(menu), "us", Rule::AtMost, 30},
        {"2 draw calls per frame (budget: state runs)", figure(ours, "draw_calls"), "", Rule::AtMost, figure(ours, "state_runs")},
        {"2 renderer CPU time, heaviest frame (stub GL)", figure(cpu), "us", Rule::AtMost, 50},
        {"2 renderer CPU time, same frame unchanged (stub GL)", figure(cpuUnchanged), "us", Rule::Info, {}},
        {"2 GL calls a frame, ours (counted, stub GL)", figure(cpu, "gl_calls"), "", Rule::Info, {}},
        {"2 GL calls a frame, plain loop (counted)", figure(cpuPlain, "gl_calls"), "", Rule::Info, {}},
        {"2 ours / plain loop, GL calls (counted)", ratio(figure(cpu, "gl_calls"), figure(cpuPlain, "gl_calls")), "", Rule::Below, 1},
        {"2 submit time, llvmpipe (ours)", figure(ours), "us", Rule::Info, {}},
        {"2 submit time, llvmpipe (plain loop)", figure(plain), "us", Rule::Info, {}},
        {"2 ours / plain loop, submit (noisy)", ratio(figure(ours), figure(plain)), "", Rule::Info, {}},
        {"2 frame with rasterising, llvmpipe (ours)", figure(ours, "finish_us"), "us", Rule::Info, {}},
        {"2 frame with rasterising (plain loop)", figure(plain, "finish_us"), "us", Rule::Info, {}},
        {"2 ours / plain loop, with rasterising", ratio(figure(ours, "finish_us"), figure(plain, "finish_us")), "", Rule::Info, {}},
        {"3 start to first frame, --render", figure(startRun(1)), "ms", Rule::AtMost, 150},
        {"3 start to first frame, no --render", figure(startRun(0)), "ms", Rule::AtMost, 20},
        {"3 start to exit, --render", figure(startRun(1), "exit_ms"), "ms", Rule::Info, {}},
        {"3 start to exit, no --render", figure(startRun(0), "exit_ms"), "ms", Rule::Info, {}},
        {"3 level entry, first time", figure(entryRun(0)), "ms", Rule::AtMost, 30},
        {"3 level entry, textures seen before", figure(entryRun(1)), "ms", Rule::AtMost, 5},
        {"4 pop test, balloonCounter 100k, on a balloon", figure("BM_PopTest/1/repeats:7/manual_time"), "us", Rule::AtMost, 2},
        {"4 pop test, balloonCounter 100k, open sky", figure("BM_PopTest/0/repeats:7/manual_time"), "us", Rule::AtMost, 2},
        {"5 peak RSS, 17 levels, 3 completed", figure("BM_SessionPeakMemory/render:0/iterations:1/repeats:3/manual_time", "peak_rss_MB"), "MB", Rule::AtMost, 40},
        {"5 peak RSS, same with --render", figure("BM_SessionPeakMemory/render:1/iterations:1/repeats:3/manual_time", "peak_rss_MB"), "MB", Rule::AtMost, 110},
        {"5 peak RSS, empty EGL program", figure("BM_EglBaselinePeakMemory/iterations:1/repeats:3/manual_time", "peak_rss_MB"), "MB", Rule::Info, {}},
        {"5 peak RSS, EGL program drawing one quad", figure("BM_EglDrawBaselinePeakMemory/iterations:1/repeats:3/manual_time", "peak_rss_MB"), "MB", Rule::Info, {}},
        {"6 window CPU, level select (nothing moves)", figure(window("select"), "cpu_pct"), "%", Rule::AtMost, 1},
        {"6 window CPU, level 1 resting (nobody played)", figure(window("rest"), "cpu_pct"), "%", Rule::AtMost, 1},
        {"6 window CPU, level 1, the pieces rock", figure(window("board"), "cpu_pct"), "%", Rule::AtMost, 6},
        {"6 window CPU, the same at 1920 x 1080", figure(window("board@1920x1080"), "cpu_pct"), "%", Rule::Info, {}},
        {"6 window CPU, the same at 2560 x 1440", figure(window("board@2560x1440"), "cpu_pct"), "%", Rule::AtMost, 12},
        {"6 window CPU, main screen, confetti", figure(window("main"), "cpu_pct"), "%", Rule::AtMost, 12},
        {"6 window CPU, a piece dragged round the board", figure(window("drag"), "cpu_pct"), "%", Rule::AtMost, 10},
        {"6 window main thread, busiest screen (it rasterises)", mainThread, "%", Rule::Info, {}},
        {"6 X server, busiest moving screen", server, "%", Rule::AtMost, 2},
    };
    // With a baseline build measured alongside (window_bench --baseline), its figures too.
    std::vector<Row> extra;
    // A row is added only when its figure exists, so a report without a baseline shows no missing
    // lines for it. The resting screen is not listed because window_bench does not measure a
    // baseline there.
    for (const char* screen : {"select", "board", "main", "drag", "board@1920x1080", "board@2560x1440"})
        if (auto v = figure(before(screen), "cpu_pct"))
            extra.push_back({std::string("6 baseline build, window CPU, ") + screen, v, "%", Rule::Info, {}});
    std::vector<Row> all = rows;
    // The added rows are all Info, so a baseline's figures cannot change the exit status.
    all.insert(all.end(), extra.begin(), extra.end());

    bool allHeld = true;
    std::printf("%-52s %12s %12s  %s\n", "benchmark (median)", "measured", "budget", "result");
    std::printf("%s\n", std::string(88, '-').c_str());
    for (const Row& r : all) {
        char value[32] = "missing", budget[32] = "";
        // Three significant digits are for reading only, and the test below uses the full value.
        // Against a budget of 30, a measured 30.04 prints as 30 and still fails.
        if (r.value) std::snprintf(value, sizeof value, "%.3g %s", *r.value, r.unit.c_str());
        if (r.budget) std::snprintf(budget, sizeof budget, "%s %.3g %s", r.rule == Rule::Below ? "<" : "<=", *r.budget, r.unit.c_str());
        const char* result = "info";
        if (r.rule != Rule::Info) {
            // An absent value or budget makes this false before either is dereferenced, so a
            // judged row with nothing measured prints FAIL next to the word missing.
            const bool held = r.value && r.budget && (r.rule == Rule::Below ? *r.value < *r.budget : *r.value <= *r.budget);
            result = held ? "pass" : "FAIL";
            // Once false it stays false, but the loop goes on so that the whole table is printed.
            allHeld = allHeld && held;
        } else if (!r.value) {
            // An Info row without a figure is marked but leaves allHeld alone, so it does not
            // affect the exit status.
            result = "missing";
        }
        std::printf("%-52s %12s %12s  %s\n", r.name.c_str(), value, budget, result);
    }
    // Run without any files, the judged rows all lack values, so the status is 1 and not an empty
    // success.
    return allHeld ? 0 : 1;
}
