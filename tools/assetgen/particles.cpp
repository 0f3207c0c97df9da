#include "particles.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace assetgen {
namespace {

using Value = std::variant<double, int, std::string>;
using Entries = std::vector<std::pair<std::string, Value>>;

void writePlist(const std::filesystem::path& file, const Entries& entries) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) {
        out << "    <key>" << key << "</key>\n    ";
        if (const double* d = std::get_if<double>(&value)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.4g", *d);
            out << "<real>" << buf << "</real>\n";
        } else if (const int* i = std::get_if<int>(&value)) {
            out << "<integer>" << *i << "</integer>\n";
        } else {
            out << "<string>" << std::get<std::string>(value) << "</string>\n";
        }
    }
    out << "</dict>\n</plist>\n";
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

struct Rgba {
    double r, g, b, a;
};

void color(Entries& e, const std::string& prefix, Rgba c) {
    e.emplace_back(prefix + "Red", c.r);
    e.emplace_back(prefix + "Green", c.g);
    e.emplace_back(prefix + "Blue", c.b);
    e.emplace_back(prefix + "Alpha", c.a);
}

}  // namespace

void writeConfetti(const std::filesystem::path& file) {
    // A long life keeps each piece's colour nearly fixed while it crosses the screen (about
    // 5.5 s): the engine blends start and finish colours over the life, and a blend of two
    // random colours is a muddy one. The pieces live on below the screen, unseen.
    Entries e = {
        {"maxParticles", 400},
        {"duration", -1.0},
        {"emitterType", 0},
        {"angle", 270.0},  // straight down
        {"angleVariance", 20.0},
        {"speed", 70.0},
        {"speedVariance", 30.0},
        {"gravityx", 0.0},
        {"gravityy", -25.0},
        {"particleLifespan", 20.0},
        {"particleLifespanVariance", 2.0},
        {"startParticleSize", 18.0},
        {"startParticleSizeVariance", 6.0},
        {"finishParticleSize", 14.0},
        {"finishParticleSizeVariance", 4.0},
        {"rotationStart", 0.0},
        {"rotationStartVariance", 180.0},
        {"rotationEnd", 1440.0},
        {"rotationEndVariance", 1440.0},
        {"sourcePositionVariancex", 512.0},
        {"sourcePositionVariancey", 20.0},
    };
    // Channels spread so far that most land on 0 or 1: strong, saturated colours of every
    // hue, and few greys or dark pieces.
    color(e, "startColor", {0.75, 0.75, 0.75, 1});
    color(e, "startColorVariance", {1, 1, 1, 0});
    color(e, "finishColor", {0.75, 0.75, 0.75, 1});
    color(e, "finishColorVariance", {1, 1, 1, 0});
    e.emplace_back("blendFuncSource", 770);
    e.emplace_back("blendFuncDestination", 771);
    e.emplace_back("textureFileName", std::string(kConfettiTexture));
    writePlist(file, e);
}

void writeFruitBurst(const std::filesystem::path& file) {
    // Emitted in the level's 0.3 s at max / life a second (about 50 stars); they fly well
    // past the edge of the largest piece and fade out on the way.
    Entries e = {
        {"maxParticles", 120},
        {"duration", 0.3},
        {"emitterType", 0},
        {"angle", 90.0},
        {"angleVariance", 180.0},
        {"speed", 400.0},
        {"speedVariance", 80.0},
        {"gravityx", 0.0},
        {"gravityy", -200.0},
        {"particleLifespan", 0.75},
        {"particleLifespanVariance", 0.15},
        {"startParticleSize", 50.0},
        {"startParticleSizeVariance", 10.0},
        {"finishParticleSize", 28.0},
        {"finishParticleSizeVariance", 6.0},
        {"rotationStart", 0.0},
        {"rotationStartVariance", 180.0},
        {"rotationEnd", 360.0},
        {"rotationEndVariance", 180.0},
        {"sourcePositionVariancex", 12.0},
        {"sourcePositionVariancey", 12.0},
    };
    // Gold, from lemon to orange: full red, some green, little blue, so every star is bright.
    color(e, "startColor", {1, 0.82, 0.2, 1});
    color(e, "startColorVariance", {0, 0.18, 0.2, 0});
    color(e, "finishColor", {1, 0.7, 0.15, 0});
    color(e, "finishColorVariance", {0, 0.15, 0.15, 0});
    e.emplace_back("blendFuncSource", 770);
    e.emplace_back("blendFuncDestination", 771);
    e.emplace_back("textureFileName", std::string(kSparkleTexture));
    writePlist(file, e);
}

}  // namespace assetgen
