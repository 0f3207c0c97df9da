/*
 * Feeds arbitrary bytes to the engine's readers and aborts when a result breaks a promise the
 * reader makes. Each entry parses the input, treats a rejection as a normal outcome, and on
 * success checks ranges, sizes or agreement between two readers of the same bytes. Failures go
 * through check to broken, so a wrong answer stops the process just as a crash would. The entries
 * keep no state between calls, which lets one input be replayed alone.
 */
#include "entries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "engine/core/particle_system.h"
#include "engine/core/property_list.h"
#include "engine/core/settings_store.h"
#include "engine/core/texture.h"
#include "hosts/script/script.h"

namespace fuzzing {
namespace {

// The view borrows the input's bytes and has no terminating zero, so it must not outlive data or
// be used as a C string.
std::string_view text(Bytes data) { return {reinterpret_cast<const char*>(data.data()), data.size()}; }

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "fuzzing: broken promise: %s\n", promise);
    std::abort();
}

void check(bool ok, const char* promise) {
    if (!ok) broken(promise);
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

void propertyList(Bytes data) {
    std::string why;
    const auto list = core::PropertyList::parse(text(data), &why);
    if (!list) {
        check(!why.empty(), "a rejected property list says why");
        return;
    }
    // The values read here are discarded: asking for each one as a number and as text just
    // exercises both conversions, whatever the value holds.
    for (const auto& [key, value] : list->values()) {
        (void)list->number(key, 0);
        (void)list->text(key);
    }
    core::ParticleDef def = core::ParticleDef::from(*list);
    // The lower bound also matters for the size_t cast further down, where a negative count would
    // turn into a huge limit.
    check(def.maxParticles >= 0 && def.maxParticles <= core::kMaxParticlesPerSystem, "maxParticles clamped");
    check(def.emitterType == 0 || def.emitterType == 1, "emitterType is 0 or 1");
    check(def.duration == -1 || def.duration >= 0, "duration is -1 or positive");
    check(finite(def.angle) && finite(def.speed) && finite(def.lifespan) && finite(def.startSize),
          "particle numbers are finite");

    // A short run of the simulation on what was read; the texture needs an engine, so none.
    def.textureFileName.clear();
    core::ParticleSystem system("fuzz.plist", def);
    // The half-second step between two ordinary 60 Hz frames exercises a long stall and the
    // recovery from it.
    for (double dt : {1.0 / 60, 0.5, 1.0 / 60}) system.update(dt);
    check(system.particles().size() <= size_t(def.maxParticles), "no more particles than maxParticles");
}

void settings(Bytes data) {
    const core::SalvagedSettings salvage = core::salvageSettings(text(data));
    for (const auto& [key, value] : salvage.values) check(core::isValidSettingsKey(key), "salvaged keys are valid");
    const auto values = core::parseSettings(text(data));
    // Compares in both directions: a damaged file must not parse, and an intact one must not be
    // refused.
    check(values.has_value() == salvage.intact, "an intact file is exactly one that parses");
    if (!values) return;
    check(*values == salvage.values, "an intact file salvages to what it parses to");
    for (const auto& [key, value] : *values) check(core::isValidSettingsKey(key), "parsed keys are valid");
    const std::string again = core::serializeSettings(*values);
    const auto reparsed = core::parseSettings(again);
    // The has-value test comes first, so a failed second parse is reported as a broken promise and
    // not dereferenced.
    check(reparsed && *reparsed == *values, "settings survive a write and a read");
}

void script(Bytes data) {
    // The same bytes are parsed under both values of the option, and an error in the first pass
    // still lets the second run.
    for (bool render : {false, true}) {
        const auto result = host::parseScript(text(data), host::ScriptOptions{render});
        if (const auto* error = std::get_if<host::ScriptError>(&result)) {
            check(error->line >= 1 && !error->message.empty(), "a script error names its line and fault");
            continue;
        }
        for (const auto& c : std::get<std::vector<host::ScriptCommand>>(result)) {
            check(c.line >= 1, "commands know their line");
            check(c.frames >= 0, "frame counts are not negative");
            // Frame commands are exempt, so their x1 may be anything.
            check(std::isfinite(c.x1) || c.kind == host::ScriptCommand::Kind::Frame, "coordinates are finite");
            check(c.steps >= 1, "drags take at least one step");
        }
    }
}

void png(Bytes data) {
    std::string why;
    const auto image = core::decodePng(data, &why);
    if (!image) {
        check(!why.empty(), "a rejected PNG says why");
        return;
    }
    // Both factors are widened to size_t before multiplying, so the product is not computed in a
    // narrower type.
    check(image->width > 0 && image->height > 0 && image->width <= core::kMaxImageSide &&
              image->height <= core::kMaxImageSide && size_t(image->width) * size_t(image->height) <= core::kMaxImagePixels,
          "decoded sizes are within bounds");
    check(image->rgba.size() == size_t(image->width) * size_t(image->height) * 4, "four bytes a pixel");
}

void runs(Bytes data) {
    // Read before decoding, so the header reader also meets inputs that the decoder rejects.
    const auto facts = core::readRunFacts(data);
    std::string why;
    core::ImageShape shape;
    const auto image = core::decodeRuns(data, &why, SIZE_MAX, &shape);
    if (!image) {
        check(!why.empty(), "a rejected run-form file says why");
        return;
    }
    check(core::isRunForm(data), "only the run form decodes as one");
    // The cache makes a texture from the header alone and decodes it later: the two must agree.
    check(facts && facts->width == image->width && facts->height == image->height && facts->shape == shape,
          "a file that decodes has the header it decodes to");
    check(image->width > 0 && image->height > 0 && image->width <= core::kMaxImageSide &&
              image->height <= core::kMaxImageSide && size_t(image->width) * size_t(image->height) <= core::kMaxImagePixels,
          "decoded sizes are within bounds");
    check(image->channels == 3 || image->channels == 4, "three or four channels");
    // A 2 by 3 picture holds 18 bytes with three channels and 24 with four.
    check(image->rgba.size() == size_t(image->width) * size_t(image->height) * size_t(image->channels),
          "as many bytes as texels and channels");
    check(image->channels == 4 || shape.opaque, "an RGB picture is opaque");
    if (image->channels == 4) {
        bool allOpaque = true;
        // Alpha is the fourth byte of a texel: for two texels, 8 bytes, the loop reads indexes 3
        // and 7.
        for (size_t i = 3; i < image->rgba.size(); i += 4) allOpaque = allOpaque && image->rgba[i] == 255;
        // Equality catches a flag wrong either way: set over a translucent texel, or clear when
        // each alpha is 255.
        check(allOpaque == shape.opaque, "the opaque flag is the texels'");
    }
}

}  // namespace fuzzing
