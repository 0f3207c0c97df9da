#pragma once
// The one-line JSON picture of the running game that scripts print with `dump`.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace core {
class Engine;
}

namespace host {

struct DumpInput {
    double time;
    const std::vector<std::string>* audio;  // calls since the previous dump
    const std::vector<std::string>* urls;   // requests since the previous dump
};

nlohmann::ordered_json dumpGame(core::Engine& engine, const DumpInput& input);

// The shortest decimal that reads back as the same float, as a JSON number; whole numbers
// as integers.
nlohmann::ordered_json plainNumber(float v);
nlohmann::ordered_json plainNumber(double v);

}  // namespace host
