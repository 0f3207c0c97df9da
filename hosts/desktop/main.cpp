// shape-puzzle: the game in a window, or headless under a script.

#include <cstdio>
#include <iostream>
#include <iterator>

#include "engine/core/read_file.h"
#include "options.h"
#include "script.h"
#include "script_driver.h"
#include "window_host.h"

int main(int argc, char** argv) {
    auto options = host::parseOptions(argc, argv);
    if (!options) return 2;
    if (!options->script) return host::runWindow(*options);

    std::string text;
    if (*options->script == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Not an ifstream: reading a folder through one throws instead of failing.
        std::string why;
        auto bytes = core::readWholeFile(*options->script, &why);
        if (!bytes) {
            std::fprintf(stderr, "shape-puzzle: cannot read script \"%s\": %s\n", options->script->c_str(), why.c_str());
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
