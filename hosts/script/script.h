#pragma once
// The script language of the headless driver, parsed whole before anything runs.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {
class Engine;
}

namespace host {

struct ScriptCommand {
    enum class Kind { Frame, Down, Move, Up, Cancel, Tap, Drag, Back, Background, Foreground, Surface, Dump, Screenshot, Key, Button };
    Kind kind = Kind::Dump;
    int line = 0;
    long frames = 0;         // frame, wait
    int finger = 0;          // down, move, up, cancel
    float x1 = 0, y1 = 0;    // touches, drag start
    float x2 = 0, y2 = 0;    // drag end
    int steps = 20;          // drag
    int width = 0, height = 0;  // surface
    std::string path;        // screenshot; the name of a key or button
};

struct ScriptError {
    int line;
    std::string message;
};

// The most pixels a drawn surface may have (8192 × 4096): the software GL driver needs about
// 16 bytes of address space a pixel for a frame and its screenshot, so larger ones would pass
// every memory ceiling the game keeps to.
inline constexpr long long kMostDrawnPixels = 32ll << 20;

struct ScriptOptions {
    bool render = false;  // screenshot needs a renderer
};

// Either every command of `text`, or the first error.
std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text, const ScriptOptions& options);

// Hands one input command (down, move, up, cancel, tap, drag, back, key, button, background,
// foreground) to
// the engine through the same input path a host uses; a drag runs one frame after each step
// through `frames`. False for the commands each host carries out itself (frame, surface, dump,
// screenshot). Call it between frames, never from inside one.
bool playInput(core::Engine& engine, const ScriptCommand& command, const std::function<void(long)>& frames);

}  // namespace host
