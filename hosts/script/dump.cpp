#include "dump.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"

namespace host {

nlohmann::ordered_json plainNumber(double v) {
    // Whole numbers print as integers ("85", not "85.0").
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return int64_t(v);
    return v;
}

nlohmann::ordered_json plainNumber(float v) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return plainNumber(std::strtod(buf, nullptr));
}

namespace {

nlohmann::ordered_json nodeEntry(const core::Node& node) {
    nlohmann::ordered_json j;
    auto tag = [&]() -> nlohmann::ordered_json {
        if (auto t = node.tag()) return *t;
        return nullptr;
    };
    if (auto* ps = dynamic_cast<const core::ParticleSystem*>(&node)) {
        j["kind"] = "particles";
        j["file"] = ps->fileName();
        j["x"] = plainNumber(node.x());
        j["y"] = plainNumber(node.y());
        j["z"] = node.z();
        j["active"] = ps->active();
        return j;
    }
    const auto* sprite = dynamic_cast<const core::Sprite*>(&node);
    j["kind"] = sprite ? "sprite" : std::string(node.kind());
    if (sprite) j["image"] = sprite->imageName().empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(sprite->imageName());
    j["tag"] = tag();
    j["x"] = plainNumber(node.x());
    j["y"] = plainNumber(node.y());
    j["scaleX"] = plainNumber(node.scaleX());
    j["scaleY"] = plainNumber(node.scaleY());
    j["rotation"] = plainNumber(node.rotation());
    j["opacity"] = int(node.opacity());
    j["z"] = node.z();
    const core::Rect b = node.boundingBox();
    j["bbox"] = {plainNumber(b.minX), plainNumber(b.minY), plainNumber(b.maxX), plainNumber(b.maxY)};
    return j;
}

}  // namespace

nlohmann::ordered_json dumpGame(core::Engine& engine, const DumpInput& input) {
    nlohmann::ordered_json j;
    j["t"] = plainNumber(input.time);
    const core::Layer* screen = engine.runningScreen();
    j["scene"] = screen ? nlohmann::ordered_json(std::string(screen->screenName())) : nlohmann::ordered_json(nullptr);
    auto nodes = nlohmann::ordered_json::array();
    if (screen)
        for (const auto& child : screen->children()) nodes.push_back(nodeEntry(*child));
    j["nodes"] = std::move(nodes);
    j["audio"] = *input.audio;
    j["urls"] = *input.urls;
    // Keys come sorted and unique: appended straight to the object's list, as operator[] would
    // search it for every key and make a large file quadratic.
    auto settings = nlohmann::ordered_json::object();
    auto& entries = static_cast<std::vector<std::pair<const std::string, nlohmann::ordered_json>>&>(
        settings.get_ref<nlohmann::ordered_json::object_t&>());
    entries.reserve(engine.settings().values().size());
    for (const auto& [key, value] : engine.settings().values()) entries.emplace_back(key, value);
    j["settings"] = std::move(settings);
    return j;
}

}  // namespace host
