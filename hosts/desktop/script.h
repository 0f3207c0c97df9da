#pragma once
// The script language of the headless driver, parsed whole before anything runs.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

struct ScriptCommand {
    enum class Kind { Frame, Down, Move, Up, Cancel, Tap, Drag, Back, Background, Foreground, Surface, Dump, Screenshot };
    Kind kind = Kind::Dump;
    int line = 0;
    long frames = 0;         // frame, wait
    int finger = 0;          // down, move, up, cancel
    float x1 = 0, y1 = 0;    // touches, drag start
    float x2 = 0, y2 = 0;    // drag end
    int steps = 20;          // drag
    int width = 0, height = 0;  // surface
    std::string path;        // screenshot
};

struct ScriptError {
    int line;
    std::string message;
};

struct ScriptOptions {
    bool render = false;  // screenshot needs a renderer
};

// Either every command of `text`, or the first error.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text, const ScriptOptions& options);

}  // namespace host
