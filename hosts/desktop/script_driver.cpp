#include "script_driver.h"

#include <ostream>

#include "app/entry_points.h"
#include "app/screens.h"
#include "dump.h"
#include "engine/core/sound_engine.h"
#include "engine/core/engine.h"
#include "engine/core/texture.h"
#include "offscreen.h"

namespace host {
namespace {

constexpr double kFrame = 1.0 / 60;

class Driver {
public:
    Driver(core::Engine& engine, audio::RecordingSoundEngine& sound, core::RecordingHost& urls,
           OffscreenTarget* target, std::ostream& out)
        : engine_(engine), sound_(sound), urls_(urls), target_(target), out_(out) {}

    // False once the game has ended the application.
    bool run(const ScriptCommand& c) {
        using Kind = ScriptCommand::Kind;
        switch (c.kind) {
            case Kind::Frame: frames(c.frames); break;
            case Kind::Surface:
                // The picture follows the new size here, the touches in the game's entry point.
                if (target_ && !target_->resize(c.width, c.height)) {
                    std::fprintf(stderr, "script:%d: cannot draw on a surface of %dx%d\n", c.line, c.width, c.height);
                    failed_ = true;
                }
                game::onSurfaceCreated(c.width, c.height);
                break;
            case Kind::Dump: dump(); break;
            case Kind::Screenshot:
                if (!target_ || !target_->screenshot(c.path)) {
                    std::fprintf(stderr, "script:%d: could not write screenshot \"%s\"\n", c.line, c.path.c_str());
                    failed_ = true;
                }
                break;
            default: playInput(engine_, c, [this](long n) { frames(n); }); break;
        }
        if (engine_.ended()) {
            nlohmann::ordered_json end;
            end["event"] = "end";
            end["t"] = plainNumber(time());
            out_ << end.dump() << '\n' << std::flush;
            return false;
        }
        return true;
    }

    bool failed() const { return failed_; }

private:
    double time() const { return double(framesRun_) / 60.0; }

    void frames(long n) {
        // In the background the loop is stopped: no frame runs and time stands still.
        for (long i = 0; i < n && engine_.looping() && !engine_.ended(); ++i) {
            engine_.frame(kFrame);
            ++framesRun_;
        }
    }

    void dump() {
        std::vector<std::string> audio(sound_.calls.begin() + long(audioSeen_), sound_.calls.end());
        std::vector<std::string> urls(urls_.requests.begin() + long(urlsSeen_), urls_.requests.end());
        audioSeen_ = sound_.calls.size();
        urlsSeen_ = urls_.requests.size();
        out_ << dumpGame(engine_, {time(), &audio, &urls}).dump() << '\n' << std::flush;
    }

    core::Engine& engine_;
    audio::RecordingSoundEngine& sound_;
    core::RecordingHost& urls_;
    OffscreenTarget* target_;
    std::ostream& out_;
    long framesRun_ = 0;
    size_t audioSeen_ = 0, urlsSeen_ = 0;
    bool failed_ = false;
};

}  // namespace

int runScript(const Options& options, const std::vector<ScriptCommand>& commands, std::ostream& out) {
    std::unique_ptr<OffscreenTarget> target;
    if (options.render) {
        target = makeOffscreenTarget(options.width, options.height);
        if (!target) return 1;
    }
    audio::RecordingSoundEngine sound;
    core::RecordingHost urls;
    core::EngineServices services;
    services.sound = &sound;
    services.host = &urls;
    services.renderer = target ? &target->renderer() : nullptr;
    if (options.seed) services.random = core::seededRandom(*options.seed);

    core::checkAssetFolder(assetFolder(options));
    core::Engine engine({assetFolder(options), options.settings}, std::move(services));
    game::onLibraryLoaded(nullptr);
    game::onSurfaceCreated(options.width, options.height);
    if (options.level) {
        // Straight into a level: the swap happens in a frame that takes no time.
        engine.replaceScene(game::levelScene(options.level));
        engine.frame(0);
    }

    Driver driver(engine, sound, urls, target.get(), out);
    for (const auto& c : commands)
        if (!driver.run(c)) return 0;
    return driver.failed() ? 1 : 0;
}

}  // namespace host
