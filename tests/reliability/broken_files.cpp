/*
 * Builds throwaway asset folders and damages the files in them. A folder comes from scratchDir, is
 * filled by copyPack or copyTree, may be topped up by addStandIn, and is then handed to breakAll,
 * which must come last because it harms only files already there. The folders sit under one
 * per-process root, so their paths stop being valid once static objects are destroyed at exit.
 */
#include "broken_files.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "engine/core/texture.h"
#include "tests/support/game_harness.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// Made on first use, removed at process exit.
struct ScratchRoot {
    // The process id keeps test processes running side by side out of each other's folders.
    fs::path path = fs::temp_directory_path() / ("shape-broken-" + std::to_string(::getpid()));
    ScratchRoot() {
        // A process id can be reused, so leftovers from a run that never reached its destructor
        // are cleared first.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchRoot() {
        // The error_code overload reports failure without a filesystem_error, which would end the
        // process if it left a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& scratchRoot() {
    static const ScratchRoot root;
    return root.path;
}

std::vector<char> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, const void* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// Low byte first, as WAV requires: 22050 (0x5622) is stored as 0x22, 0x56.
void put16(std::vector<uint8_t>& v, uint32_t x) { v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)}); }
void put32(std::vector<uint8_t>& v, uint32_t x) {
    v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
}

// A twentieth of a second of a quiet tone, 16-bit mono PCM.
std::vector<uint8_t> toneWav() {
    // Integer division gives 1102 samples, so 2204 data bytes and 2248 bytes with the 44-byte
    // header.
    constexpr uint32_t rate = 22050, samples = rate / 20;
    std::vector<uint8_t> w;
    w.reserve(44 + samples * 2);
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i])); };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + 2204 = 2240.
    put32(w, 36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    put32(w, 16);
    put16(w, 1);
    put16(w, 1);
    put32(w, rate);
    put32(w, rate * 2);
    put16(w, 2);
    put16(w, 16);
    tag("data");
    put32(w, samples * 2);
    // The cast goes through int16_t because converting a negative double straight to an unsigned
    // type is undefined.
    for (uint32_t i = 0; i < samples; ++i) put16(w, uint16_t(int16_t(3000 * std::sin(i * 0.2))));
    return w;
}

}  // namespace

std::string_view breakageName(Breakage b) {
    switch (b) {
        case Breakage::Missing: return "missing";
        case Breakage::Empty: return "empty";
        case Breakage::Truncated: return "truncated";
        case Breakage::Garbage: return "garbage";
    }
    return "?";
}

fs::path scratchDir(const std::string& name) {
    const fs::path dir = scratchRoot() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

CleanPack copyPack(const fs::path& dir) {
    const fs::path pack = testing_support::assetRoot();
    if (fs::is_directory(pack)) copyTree(pack, dir);
    return {dir, {}, {}};
}

void addStandIn(CleanPack& pack, const std::string& name) {
    const fs::path path = pack.dir / name;
    // A file already in the pack wins, and its name stays out of standIns.
    if (!core::isPlainFileName(name) || fs::exists(path)) return;
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".png") {
        core::Image image{48, 48, std::vector<uint8_t>(48 * 48 * 4, 200)};
        core::writePng(path, image);
    } else if (ext == ".plist") {
        const std::string text =
            "<plist version=\"1.0\"><dict><key>maxParticles</key><integer>20</integer>"
            "<key>duration</key><real>-1</real><key>particleLifespan</key><real>1</real>"
            "<key>speed</key><real>60</real><key>angleVariance</key><real>180</real></dict></plist>\n";
        writeAll(path, text.data(), text.size());
    } else if (ext == ".mp3" || ext == ".wav") {
        const auto wav = toneWav();
        writeAll(path, wav.data(), wav.size());
    } else {
        return;
    }
    pack.standIns.insert(name);
}

// Looks at the top level of `dir` only; `extension` comes without its dot and is matched
// case-sensitively.
std::set<std::string> breakAll(const fs::path& dir, const std::string& extension, Breakage how) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != "." + extension) continue;
        const std::string name = entry.path().filename().string();
        names.insert(name);
        // Read before the switch, since writeAll empties the file on opening it.
        const auto bytes = readAll(entry.path());
        switch (how) {
            case Breakage::Missing: fs::remove(entry.path()); break;
            case Breakage::Empty: writeAll(entry.path(), "", 0); break;
            // The half rounds down, so a 5-byte file keeps 2 bytes and a 1-byte file ends up
            // empty.
            case Breakage::Truncated: writeAll(entry.path(), bytes.data(), bytes.size() / 2); break;
            case Breakage::Garbage: {
                // Seeding from the name gives a file the same junk each time within a process,
                // whatever order the directory is listed in.
                std::mt19937 rng(uint32_t(std::hash<std::string>{}(name)));
                // At least 64 bytes, so that even an empty original turns into garbage, not
                // another empty file.
                std::vector<uint8_t> junk(std::max<size_t>(bytes.size(), 64));
                for (auto& b : junk) b = uint8_t(rng());
                writeAll(entry.path(), junk.data(), junk.size());
                break;
            }
        }
    }
    return names;
}

// Returns a reference for callers to add to; breakAll does not count by itself.
int& brokenFilesTried() {
    static int n = 0;
    return n;
}

}  // namespace reliability
