// shape-puzzle: the game in a window, or headless under a script.
//
// Only the headless driver lives here. A windowed run hands over to shape-puzzle-window beside
// this executable, so a script run starts without loading SDL and its many libraries.

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/read_file.h"
#include "options.h"
#include "hosts/script/script.h"
#include "script_driver.h"
#include "software_gl.h"

namespace {

// Replaces this process with the window program, same arguments; returns only on failure.
int runWindowProgram(char** argv) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto window = (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) / "shape-puzzle-window";
    argv[0] = const_cast<char*>(window.c_str());
    execv(window.c_str(), argv);
    std::fprintf(stderr, "shape-puzzle: cannot start the window program \"%s\": %s; run headless with --script FILE\n",
                 window.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Decoded images and the GL driver's copies of them are megabytes each. glibc raises its
    // mapping threshold after the first such block is freed and serves the next ones from the
    // heap, where freed backgrounds leave holes that stay resident; a fixed threshold keeps
    // every large block mapped on its own and given back when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    host::shareOneMallocArena();
    auto options = host::parseOptions(argc, argv);
    if (!options) return 2;
    if (!options->script) return runWindowProgram(argv);

    std::string text;
    if (*options->script == "-") {
        // Read up to the cap and no further: an endless pipe must not grow without end.
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            if (text.size() + n > core::kMaxScriptFileBytes) {
                std::fprintf(stderr, "shape-puzzle: the script on standard input is larger than %s\n",
                             core::describeBytes(core::kMaxScriptFileBytes).c_str());
                return 2;
            }
            text.append(buffer, n);
        }
    } else {
        // Not an ifstream: reading a folder through one throws instead of failing.
        std::string why;
        auto bytes = core::readWholeFile(*options->script, &why, core::kMaxScriptFileBytes);
        if (!bytes) {
            std::fprintf(stderr, "shape-puzzle: cannot read script %s: %s\n",
                         core::quoteExcerpt(*options->script, 200).c_str(), why.c_str());
            return 2;
        }
        text = std::move(*bytes);
    }
    auto parsed = host::parseScript(text, {options->render});
    if (auto* error = std::get_if<host::ScriptError>(&parsed)) {
        std::fprintf(stderr, "script:%d: %s\n", error->line, error->message.c_str());
        return 2;
    }
    return host::runScript(*options, std::get<std::vector<host::ScriptCommand>>(parsed), std::cout);
}
