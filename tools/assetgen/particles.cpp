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
    Entries e = {
        {"maxParticles", 160},
        {"duration", -1.0},
        {"emitterType", 0},
        {"angle", 270.0},  // straight down
        {"angleVariance", 20.0},
        {"speed", 70.0},
        {"speedVariance", 30.0},
        {"gravityx", 0.0},
        {"gravityy", -25.0},
        {"particleLifespan", 7.0},
        {"particleLifespanVariance", 2.0},
        {"startParticleSize", 18.0},
        {"startParticleSizeVariance", 6.0},
        {"finishParticleSize", 14.0},
        {"finishParticleSizeVariance", 4.0},
        {"rotationStart", 0.0},
        {"rotationStartVariance", 180.0},
        {"rotationEnd", 360.0},
        {"rotationEndVariance", 360.0},
        {"sourcePositionVariancex", 512.0},
        {"sourcePositionVariancey", 20.0},
    };
    // A mid grey with wide variance gives every colour of the box, never a dull one.
    color(e, "startColor", {0.6, 0.6, 0.6, 1});
    color(e, "startColorVariance", {0.4, 0.4, 0.4, 0});
    color(e, "finishColor", {0.6, 0.6, 0.6, 0.8});
    color(e, "finishColorVariance", {0.4, 0.4, 0.4, 0});
    e.emplace_back("blendFuncSource", 770);
    e.emplace_back("blendFuncDestination", 771);
    e.emplace_back("textureFileName", std::string(kConfettiTexture));
    writePlist(file, e);
}

void writeFruitBurst(const std::filesystem::path& file) {
    Entries e = {
        {"maxParticles", 60},
        {"duration", 0.3},
        {"emitterType", 0},
        {"angle", 90.0},
        {"angleVariance", 180.0},
        {"speed", 220.0},
        {"speedVariance", 80.0},
        {"gravityx", 0.0},
        {"gravityy", -300.0},
        {"particleLifespan", 0.8},
        {"particleLifespanVariance", 0.3},
        {"startParticleSize", 34.0},
        {"startParticleSizeVariance", 10.0},
        {"finishParticleSize", 8.0},
        {"finishParticleSizeVariance", 4.0},
        {"rotationStart", 0.0},
        {"rotationStartVariance", 90.0},
        {"rotationEnd", 180.0},
        {"rotationEndVariance", 90.0},
        {"sourcePositionVariancex", 10.0},
        {"sourcePositionVariancey", 10.0},
    };
    color(e, "startColor", {0.75, 0.6, 0.5, 1});
    color(e, "startColorVariance", {0.25, 0.4, 0.5, 0});
    color(e, "finishColor", {1, 0.9, 0.3, 0});
    color(e, "finishColorVariance", {0, 0.1, 0.3, 0});
    e.emplace_back("blendFuncSource", 770);
    e.emplace_back("blendFuncDestination", 771);
    e.emplace_back("textureFileName", std::string(kSparkleTexture));
    writePlist(file, e);
}

}  // namespace assetgen
