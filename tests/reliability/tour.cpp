#include "tour.h"

#include <gtest/gtest.h>

#include <string_view>

#include "app/screens.h"
#include "engine/core/log.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "tests/levels/level_play.h"

namespace reliability {
namespace {

using level_play::GameHarness;

void observe(const core::Node& node, TourLog& log) {
    if (auto* sprite = dynamic_cast<const core::Sprite*>(&node); sprite && !sprite->imageName().empty()) {
        log.images.insert(sprite->imageName());
        log.placeholderShown[sprite->imageName()] |= sprite->texture() && sprite->texture()->placeholder();
    }
    if (auto* system = dynamic_cast<const core::ParticleSystem*>(&node)) {
        log.particleFiles.insert(system->fileName());
        log.particlesEmitted[system->fileName()] |= !system->particles().empty();
        if (const core::Texture* texture = system->texture()) {
            log.images.insert(texture->name());
            log.placeholderShown[texture->name()] |= texture->placeholder();
        }
    }
    for (const auto& child : node.children()) observe(*child, log);
}

void runFrames(GameHarness& h, int n, TourLog& log) {
    for (int i = 0; i < n; ++i) {
        h.frames(1);
        observe(h.screen(), log);
    }
}

}  // namespace

TourLog tour(const std::filesystem::path& assets) {
    testing_support::HarnessOptions options;
    options.assets = assets;
    options.seed = 3;
    GameHarness h(options);
    TourLog log;
    runFrames(h, 120, log);
    log.screens.push_back(h.screenName());

    h.engine().replaceScene(game::levelSelectScene());
    runFrames(h, 60, log);
    log.screens.push_back(h.screenName());

    for (int n = 1; n <= content::kLevelCount; ++n) {
        h.startLevel(n);
        runFrames(h, 60, log);
        log.screens.push_back(h.screenName());
    }

    h.startLevel(1);
    runFrames(h, 60, log);
    level_play::placeAll(h);
    for (int i = 0; i < 8 * 60 && !log.balloonsRose; ++i) {
        runFrames(h, 1, log);
        log.balloonsRose = !level_play::balloons(h).empty();
    }
    runFrames(h, 120, log);
    log.completionKey = h.engine().settings().getInt(content::level(1).completionKey());
    for (const auto& call : h.takeAudio())
        if (call.starts_with("play ")) log.sounds.insert(call.substr(5));
    return log;
}

std::vector<std::string> expectedScreens() {
    std::vector<std::string> s{"HelloWorld", "LevelScreen"};
    for (int n = 1; n <= content::kLevelCount; ++n) s.push_back("Level" + std::to_string(n));
    return s;
}

std::multiset<std::string> warnedNames(const std::string& stderrText) {
    constexpr std::string_view kPrefix = "shape-puzzle: warning: ";
    std::multiset<std::string> names;
    std::string_view rest = stderrText;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        if (!line.starts_with(kPrefix)) continue;
        const size_t open = line.find('"'), close = line.find('"', open + 1);
        if (open != std::string_view::npos && close != std::string_view::npos)
            names.insert(std::string(line.substr(open + 1, close - open - 1)));
    }
    return names;
}

TourRun tourCapturingWarnings(const std::filesystem::path& assets) {
    const int before = core::warningCount();
    testing::internal::CaptureStderr();
    TourRun run;
    run.log = tour(assets);
    run.warned = warnedNames(testing::internal::GetCapturedStderr());
    run.warnings = core::warningCount() - before;
    return run;
}

const CleanPack& cleanPack() {
    static const CleanPack pack = [] {
        CleanPack p = copyPack(scratchDir("clean"));
        testing::internal::CaptureStderr();  // the stand-ins' own "missing" warnings
        const TourLog first = tour(p.dir);
        testing::internal::GetCapturedStderr();
        for (const auto& name : first.images) addStandIn(p, name);
        for (const auto& name : first.particleFiles) addStandIn(p, name);
        for (const auto& name : first.sounds) addStandIn(p, name);
        p.sounds = first.sounds;
        return p;
    }();
    return pack;
}

}  // namespace reliability
