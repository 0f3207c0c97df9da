#include "command_loop.h"

#include <cstdio>

#include "dump.h"
#include "engine/core/engine.h"

namespace host {
namespace {
constexpr double kFrame = 1.0 / 60;
}

std::string DumpLog::dump(core::Engine& engine, double t) {
    std::vector<std::string> audio(audio_.begin() + long(audioSeen_), audio_.end());
    std::vector<std::string> urls(urls_.begin() + long(urlsSeen_), urls_.end());
    audioSeen_ = audio_.size();
    urlsSeen_ = urls_.size();
    return dumpGame(engine, {t, &audio, &urls}).dump();
}

CommandLoop::CommandLoop(core::Engine& engine, DumpLog& log, std::ostream& out, CommandHooks hooks)
    : engine_(engine), log_(log), out_(out), hooks_(std::move(hooks)) {}

double CommandLoop::time() const { return hooks_.time ? hooks_.time() : double(framesRun_) / 60.0; }

void CommandLoop::frames(long n) {
    // In the background the loop is stopped: no frame runs and time stands still.
    for (long i = 0; i < n && engine_.looping() && !engine_.ended(); ++i) {
        engine_.frame(kFrame);
        ++framesRun_;
    }
}

bool CommandLoop::run(std::span<const ScriptCommand> commands) {
    using Kind = ScriptCommand::Kind;
    for (const auto& c : commands) {
        switch (c.kind) {
            case Kind::Frame: frames(c.frames); break;
            case Kind::Surface:
                if (hooks_.surface) hooks_.surface(c);
                break;
            case Kind::Dump: out_ << log_.dump(engine_, time()) << '\n' << std::flush; break;
            case Kind::Screenshot:
                if (!hooks_.screenshot || !hooks_.screenshot(c)) {
                    std::fprintf(stderr, "script:%d: could not write screenshot \"%s\"\n", c.line, c.path.c_str());
                    failed_ = true;
                }
                break;
            default: playInput(engine_, c, [this](long n) { frames(n); }); break;
        }
        if (engine_.ended()) {
            if (hooks_.printEnd) {
                nlohmann::ordered_json end;
                end["event"] = "end";
                end["t"] = plainNumber(time());
                out_ << end.dump() << '\n' << std::flush;
            }
            return false;
        }
    }
    return true;
}

}  // namespace host
