// monkey [--events N] [--seed S]: the long run of the monkey for ./soak. Prints the run, its
// speed in events per second, and on a failure the shortest event list that reproduces it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "monkey.h"
#include "monkey_report.h"

int main(int argc, char** argv) {
    monkey::RunOptions options;
    options.events = 10'000'000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--events")) options.events = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--seed")) options.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: monkey [--events N] [--seed S]\n");
            return 2;
        }
    }
    // Wall-clock time only measures the program; nothing in the run depends on it.
    const auto began = std::chrono::steady_clock::now();
    const monkey::RunResult result = monkey::run(options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fputs(monkey::report(options, result).c_str(), stdout);
    std::printf("%.0f events per second (%.1f s)\n", double(result.stats.events) / seconds, seconds);
    return result.clean ? 0 : 1;
}
