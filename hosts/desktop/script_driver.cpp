#include "script_driver.h"

#include <cstdio>
#include <ostream>

#include "app/entry_points.h"
#include "app/play_rules.h"
#include "engine/core/engine.h"
#include "engine/core/sound_engine.h"
#include "engine/core/texture.h"
#include "hosts/common/game_start.h"
#include "hosts/script/command_loop.h"
#include "offscreen.h"
#include "software_gl.h"

namespace host {

int runScript(const Options& options, const CommandSource& next, std::ostream& out) {
    std::unique_ptr<OffscreenTarget> target;
    if (options.render) {
        chooseRasterThreads(options.width, options.height);
        target = makeOffscreenTarget(options.width, options.height);
        forgetRasterThreads();
        if (!target) return 1;
    }
    audio::RecordingSoundEngine sound;
    core::RecordingHost urls;
    GameStart start;
    start.config = {assetFolder(options), options.settings};
    start.services.sound = &sound;
    start.services.host = &urls;
    start.services.renderer = target ? &target->renderer() : nullptr;
    if (options.seed) start.services.random = core::seededRandom(*options.seed);
    start.width = options.width;
    start.height = options.height;
    start.level = options.level;

    core::checkAssetFolder(start.config.assetRoot);
    game::setDeviceLanguage(languageFromEnvironment());
    auto engine = startGame(std::move(start));

    DumpLog log(sound.calls, urls.requests);
    CommandLoop* self = nullptr;
    CommandHooks hooks;
    hooks.surface = [&](const ScriptCommand& c) {
        // The picture follows the new size here, the touches in the game's entry point.
        if (target && !target->resize(c.width, c.height)) {
            std::fprintf(stderr, "script:%d: cannot draw on a surface of %dx%d\n", c.line, c.width, c.height);
            self->fail();
        }
        game::onSurfaceCreated(c.width, c.height);
    };
    hooks.screenshot = [&](const ScriptCommand& c) { return target && target->screenshot(c.path); };
    CommandLoop loop(*engine, log, out, std::move(hooks));
    self = &loop;
    for (auto batch = next(*engine); !batch.empty(); batch = next(*engine))
        if (!loop.run(batch)) return 0;
    return loop.failed() ? 1 : 0;
}

int runScript(const Options& options, const std::vector<ScriptCommand>& commands, std::ostream& out) {
    bool given = false;
    return runScript(options, [&](core::Engine&) {
        if (given) return std::vector<ScriptCommand>{};
        given = true;
        return commands;
    }, out);
}

}  // namespace host
