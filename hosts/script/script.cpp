#include "script.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/read_file.h"
#include "hosts/common/keys.h"

namespace host {
namespace {

constexpr long kMaxFrames = 100'000'000;  // about 19 days of play: enough for any soak
constexpr long kMaxFinger = 9999;

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::optional<double> number(const std::string& s) {
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library has no floating-point from_chars: strtod, held to the
    // same plain decimal form (no sign '+', no spaces, no hexadecimal).
    if (s.empty() || s[0] == '+' || std::isspace((unsigned char)s[0]) ||
        s.find_first_of("xX") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
#else
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
#endif
}

std::optional<long> whole(const std::string& s) {
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::variant<std::vector<ScriptCommand>, ScriptError> parseScript(std::string_view text, const ScriptOptions& options) {
    using Kind = ScriptCommand::Kind;
    if (text.size() > core::kMaxScriptFileBytes)
        return ScriptError{1, "script is larger than " + core::describeBytes(core::kMaxScriptFileBytes)};
    std::vector<ScriptCommand> commands;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.size() > core::kMaxScriptLineBytes)
            return ScriptError{lineNo, "line is longer than " + std::to_string(core::kMaxScriptLineBytes) + " characters"};
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;

        const std::string& name = w[0];
        const size_t args = w.size() - 1;
        auto fail = [&](const std::string& what) { return ScriptError{lineNo, what}; };
        auto arity = [&](size_t lo, size_t hi) -> std::optional<ScriptError> {
            if (args < lo || args > hi)
                return fail(name + " takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) +
                            " argument" + (hi == 1 ? "" : "s") + ", got " + std::to_string(args));
            return std::nullopt;
        };
        ScriptCommand c{};
        c.line = lineNo;

        auto coords = [&](size_t from, float& x, float& y) -> std::optional<ScriptError> {
            auto a = number(w[from]), b = number(w[from + 1]);
            // Finite as a double is not enough: 1e39 has no float, and converting it is undefined.
            auto fits = [](std::optional<double> v) { return v && std::fabs(*v) <= std::numeric_limits<float>::max(); };
            if (!fits(a)) return fail("bad coordinate " + core::quoteExcerpt(w[from]));
            if (!fits(b)) return fail("bad coordinate " + core::quoteExcerpt(w[from + 1]));
            x = float(*a), y = float(*b);
            return std::nullopt;
        };

        std::optional<ScriptError> err;
        if (name == "frame") {
            c.kind = Kind::Frame;
            if (!(err = arity(0, 1))) {
                c.frames = 1;
                if (args == 1) {
                    auto n = whole(w[1]);
                    if (!n || *n < 0 || *n > kMaxFrames) err = fail("frame count must be a whole number from 0 to " + std::to_string(kMaxFrames));
                    else c.frames = *n;
                }
            }
        } else if (name == "wait") {
            c.kind = Kind::Frame;
            if (!(err = arity(1, 1))) {
                auto s = number(w[1]);
                if (!s || *s < 0 || *s * 60 > double(kMaxFrames)) err = fail("wait needs a number of seconds from 0 to " + std::to_string(kMaxFrames / 60));
                else c.frames = long(std::llround(*s * 60));
            }
        } else if (name == "down" || name == "move" || name == "up" || name == "cancel") {
            c.kind = name == "down" ? Kind::Down : name == "move" ? Kind::Move : name == "up" ? Kind::Up : Kind::Cancel;
            // X Y is finger 0; ID X Y names the finger, so several can be down at once.
            if (!(err = arity(2, 3)) && args == 3) {
                auto id = whole(w[1]);
                if (!id || *id < 0 || *id > kMaxFinger) err = fail("finger id must be a whole number from 0 to " + std::to_string(kMaxFinger));
                else c.finger = int(*id);
            }
            if (!err) err = coords(args - 1, c.x1, c.y1);
        } else if (name == "tap") {
            c.kind = Kind::Tap;
            if (!(err = arity(2, 2))) err = coords(1, c.x1, c.y1);
        } else if (name == "drag") {
            c.kind = Kind::Drag;
            if (!(err = arity(4, 5)) && !(err = coords(1, c.x1, c.y1)) && !(err = coords(3, c.x2, c.y2)) && args == 5) {
                auto n = whole(w[5]);
                if (!n || *n < 1 || *n > 10000) err = fail("drag steps must be a whole number from 1 to 10000");
                else c.steps = int(*n);
            }
        } else if (name == "back" || name == "background" || name == "foreground" || name == "dump") {
            c.kind = name == "back" ? Kind::Back : name == "background" ? Kind::Background
                   : name == "foreground" ? Kind::Foreground : Kind::Dump;
            err = arity(0, 0);
        } else if (name == "surface") {
            c.kind = Kind::Surface;
            if (!(err = arity(2, 2))) {
                auto a = whole(w[1]), b = whole(w[2]);
                if (!a || !b || *a < 1 || *b < 1 || *a > 16384 || *b > 16384) err = fail("surface needs a width and a height from 1 to 16384");
                else if (options.render && *a * *b > kMostDrawnPixels)
                    err = fail("surface " + std::to_string(*a) + " " + std::to_string(*b) + " is more than the " +
                               std::to_string(kMostDrawnPixels) + " pixels a drawn surface may have");
                else c.width = int(*a), c.height = int(*b);
            }
        } else if (name == "key" || name == "button") {
            // SDL's key names and the gamepad's button names, as the hosts hear them.
            c.kind = name == "key" ? Kind::Key : Kind::Button;
            if (!(err = arity(1, 1))) {
                if (!(name == "key" ? keyNamed(w[1]) : buttonNamed(w[1])))
                    err = fail("unknown " + name + " " + core::quoteExcerpt(w[1]));
                else c.path = w[1];
            }
        } else if (name == "screenshot") {
            c.kind = Kind::Screenshot;
            if (!(err = arity(1, 1))) {
                if (!options.render) err = fail("screenshot needs --render");
                else c.path = w[1];
            }
        } else {
            err = fail("unknown command " + core::quoteExcerpt(name));
        }
        if (err) return *err;
        commands.push_back(std::move(c));
    }
    return commands;
}

bool playInput(core::Engine& engine, const ScriptCommand& c, const std::function<void(long)>& frames) {
    auto touch = [&](core::TouchPhase phase, float x, float y, int id = 0) {
        const core::TouchInput finger{id, engine.designToPixel({x, y})};
        engine.touches(phase, {&finger, 1});
    };
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::Down: touch(core::TouchPhase::Began, c.x1, c.y1, c.finger); return true;
        case Kind::Move: touch(core::TouchPhase::Moved, c.x1, c.y1, c.finger); return true;
        case Kind::Up: touch(core::TouchPhase::Ended, c.x1, c.y1, c.finger); return true;
        case Kind::Cancel: touch(core::TouchPhase::Cancelled, c.x1, c.y1, c.finger); return true;
        case Kind::Tap:
            touch(core::TouchPhase::Began, c.x1, c.y1);
            if (!engine.ended()) touch(core::TouchPhase::Ended, c.x1, c.y1);
            return true;
        case Kind::Drag:
            touch(core::TouchPhase::Began, c.x1, c.y1);
            for (int i = 1; i <= c.steps && !engine.ended(); ++i) {
                const float t = float(i) / float(c.steps);
                const float x = i == c.steps ? c.x2 : c.x1 + (c.x2 - c.x1) * t;
                const float y = i == c.steps ? c.y2 : c.y1 + (c.y2 - c.y1) * t;
                touch(core::TouchPhase::Moved, x, y);
                if (!engine.ended()) frames(1);
            }
            if (!engine.ended()) touch(core::TouchPhase::Ended, c.x2, c.y2);
            return true;
        case Kind::Back: engine.backKey(); return true;
        case Kind::Key:
        case Kind::Button: {
            // A press and its release, with no frame between, as `tap` is for a finger.
            const GameKey key = *(c.kind == Kind::Key ? keyNamed(c.path) : buttonNamed(c.path));
            sendKey(engine, key, true);
            if (!engine.ended()) sendKey(engine, key, false);
            return true;
        }
        case Kind::Background: engine.enterBackground(); return true;
        case Kind::Foreground: engine.enterForeground(); return true;
        default: return false;
    }
}

}  // namespace host
