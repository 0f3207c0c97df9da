#include "options.h"

#include "content/level_table.h"
#include "content/voice_lines.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "hosts/script/script.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace host {
namespace {

template <class T>
bool parseWhole(std::string_view s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseSize(std::string_view s, int& w, int& h) {
    const size_t x = s.find('x');
    return x != std::string_view::npos && parseWhole(s.substr(0, x), w) && parseWhole(s.substr(x + 1), h) &&
           w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

void printUsage() {
    std::fputs(
        "usage: shape-puzzle [--size WxH] [--fullscreen] [--mute] [--settings PATH] [--assets DIR] [--voice DIR]\n"
        "                    [--level N] [--rest-after SECONDS] [--every-frame]\n"
        "       shape-puzzle --script FILE|- [--seed N] [--settings PATH] [--size WxH] [--render] [--level N]\n"
        "       shape-puzzle --version\n",
        stderr);
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto bad = [&](const char* what) {
            std::fprintf(stderr, "shape-puzzle: %s\n", what);
            printUsage();
            return std::nullopt;
        };
        if (arg == "--script") {
            const char* v = value();
            if (!v) return bad("--script needs a file (or - for standard input)");
            o.script = v;
        } else if (arg == "--seed") {
            const char* v = value();
            uint64_t seed = 0;
            if (!v || !parseWhole(v, seed)) return bad("--seed needs a whole number");
            o.seed = seed;
        } else if (arg == "--settings") {
            const char* v = value();
            if (!v || !*v) return bad("--settings needs a path");
            o.settings = v;
        } else if (arg == "--assets") {
            const char* v = value();
            if (!v || !*v) return bad("--assets needs a folder");
            o.assets = v;
        } else if (arg == "--voice") {
            const char* v = value();
            if (!v || !*v) return bad("--voice needs a folder");
            o.voice = v;
        } else if (arg == "--size") {
            const char* v = value();
            if (!v || !parseSize(v, o.width, o.height)) return bad("--size needs WxH, for example 1024x768");
            o.sizeGiven = true;
        } else if (arg == "--level") {
            const char* v = value();
            if (!v || !parseWhole(v, o.level) || o.level < 1 || o.level > content::kLevelCount)
                return bad(("--level needs a level from 1 to " + std::to_string(content::kLevelCount)).c_str());
        } else if (arg == "--rest-after") {
            const char* v = value();
            int seconds = 0;
            if (!v || !parseWhole(v, seconds) || seconds < 1 || seconds > 86400)
                return bad("--rest-after needs a whole number of seconds from 1 to 86400");
            o.restAfter = seconds;
        } else if (arg == "--every-frame") {
            o.everyFrame = true;
        } else if (arg == "--render") {
            o.render = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            printUsage();
            std::exit(0);
        } else if (arg == "--version") {
            std::printf("%s\n", versionLine());
            std::exit(0);
        } else {
            std::fprintf(stderr, "shape-puzzle: unknown option %s\n", core::quoteExcerpt(arg).c_str());
            printUsage();
            return std::nullopt;
        }
    }
    // Drawn, a surface takes memory by the pixel; headless, the size only maps touches.
    if ((!o.script || o.render) && (long long)o.width * o.height > kMostDrawnPixels) {
        std::fprintf(stderr, "shape-puzzle: --size %dx%d is more than the %lld pixels a drawn surface may have (8192x4096)\n",
                     o.width, o.height, kMostDrawnPixels);
        return std::nullopt;
    }
    return o;
}

std::vector<std::filesystem::path> ownVoiceFolders(const Options& options) {
    std::vector<std::filesystem::path> folders;
    if (options.voice) folders.push_back(*options.voice);
    const std::filesystem::path settings = core::SettingsStore::defaultPath();
    if (!settings.empty()) folders.push_back(settings.parent_path() / "voice");
    return folders;
}

// As the C library chooses the language of messages: the locale is the first of LC_ALL,
// LC_MESSAGES and LANG that is set; LANGUAGE's list comes before it, unless the locale is C.
int languageFromEnvironment() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    std::vector<std::string> asked;
    const bool plainC = locale == "C" || locale == "POSIX" || locale.starts_with("C.");
    if (const char* list = std::getenv("LANGUAGE"); list && *list && !plainC) asked.emplace_back(list);
    asked.push_back(locale);
    return content::preferredLanguage(asked);
}

const char* versionLine() { return "shape-puzzle (Shape Puzzle) " SHAPE_PUZZLE_VERSION; }

std::filesystem::path assetFolder(const Options& options) {
    if (options.assets) return *options.assets;
    if (const char* env = std::getenv("SHAPE_PUZZLE_ASSETS"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return assetsNear(ec ? std::filesystem::current_path() : exe.parent_path());
}

std::filesystem::path assetsNear(const std::filesystem::path& exeDir) {
    std::error_code ec;
    if (std::filesystem::is_directory(exeDir / "assets", ec)) return exeDir / "assets";
    // The install rules set where the data lies from the executables' folder.
    return (exeDir / SHAPE_DATA_FROM_BIN).lexically_normal();
}

}  // namespace host
