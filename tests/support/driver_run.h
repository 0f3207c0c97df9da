#pragma once
// One in-process run of the script driver, as `shape-puzzle --script -` would do it, with its
// dump lines parsed. For tests that link shape::desktop.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/script/script.h"
#include "hosts/desktop/script_driver.h"

namespace testing_support {

struct DriverRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
};

// Seed 1 unless the options say otherwise; a script that does not parse fails the test.
inline DriverRun runDriverScript(const std::string& script, host::Options options = {}) {
    auto parsed = host::parseScript(script, {});
    const auto* commands = std::get_if<std::vector<host::ScriptCommand>>(&parsed);
    if (!commands) {
        ADD_FAILURE() << "script does not parse: " << std::get<host::ScriptError>(parsed).message;
        return {};
    }
    options.script = "-";
    if (!options.seed) options.seed = 1;
    std::ostringstream out;
    DriverRun run{host::runScript(options, *commands, out), {}};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) run.lines.push_back(nlohmann::json::parse(line));
    return run;
}

}  // namespace testing_support
