#pragma once
// The script language's command loop, shared by the headless driver and the browser's test
// mode: frames on the exact 1/60 s clock, input through the host's input path, dumps of what
// the game did since the previous one. What differs between hosts (a surface, a screenshot,
// the clock a dump shows) comes in as hooks.

#include <cstddef>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "script.h"

namespace core {
class Engine;
}

namespace host {

// The sound calls and open-URL requests a host keeps, and how many earlier dumps showed.
class DumpLog {
public:
    // Both vectors must outlive the log; the host only appends to them.
    DumpLog(const std::vector<std::string>& audio, const std::vector<std::string>& urls) : audio_(audio), urls_(urls) {}
    // One dump line's JSON (no newline) at time `t`: the calls and requests since the last.
    std::string dump(core::Engine& engine, double t);

private:
    const std::vector<std::string>& audio_;
    const std::vector<std::string>& urls_;
    std::size_t audioSeen_ = 0, urlsSeen_ = 0;
};

struct CommandHooks {
    // The time a dump and the end event show; by default frames run × 1/60 s.
    std::function<double()> time;
    // `surface W H`: the host makes its surface again and tells the game.
    std::function<void(const ScriptCommand&)> surface;
    // `screenshot PATH`: false when the picture could not be written.
    std::function<bool(const ScriptCommand&)> screenshot;
    // Print {"event":"end",…} when the game ends the application.
    bool printEnd = true;
};

class CommandLoop {
public:
    // `engine`, `log` and `out` must outlive the loop.
    CommandLoop(core::Engine& engine, DumpLog& log, std::ostream& out, CommandHooks hooks);

    // Runs the commands in order; stops early when the game ends the application. False once
    // it has ended.
    bool run(std::span<const ScriptCommand> commands);
    // Whether a screenshot or a surface failed (the run goes on; the exit code says so).
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }
    long framesRun() const { return framesRun_; }

private:
    void frames(long n);
    double time() const;

    core::Engine& engine_;
    DumpLog& log_;
    std::ostream& out_;
    CommandHooks hooks_;
    long framesRun_ = 0;
    bool failed_ = false;
};

}  // namespace host
