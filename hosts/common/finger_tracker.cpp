#include "finger_tracker.h"

#include <set>

namespace host {

core::TouchInput FingerTracker::down(std::int64_t hostFinger, core::Vec2 pixel) {
    if (auto it = fingers_.find(hostFinger); it != fingers_.end()) {
        it->second.pixel = pixel;
        return it->second;
    }
    std::set<int> used;
    for (const auto& [_, finger] : fingers_) used.insert(finger.id);
    int id = 1;
    while (used.count(id)) ++id;
    return fingers_[hostFinger] = {id, pixel};
}

std::optional<core::TouchInput> FingerTracker::moved(std::int64_t hostFinger, core::Vec2 pixel) {
    auto it = fingers_.find(hostFinger);
    if (it == fingers_.end()) return std::nullopt;
    it->second.pixel = pixel;
    return it->second;
}

std::optional<core::TouchInput> FingerTracker::lifted(std::int64_t hostFinger, core::Vec2 pixel) {
    auto it = fingers_.find(hostFinger);
    if (it == fingers_.end()) return std::nullopt;
    const core::TouchInput finger{it->second.id, pixel};
    fingers_.erase(it);
    return finger;
}

std::optional<core::TouchInput> FingerTracker::mouse(core::TouchPhase phase, core::Vec2 pixel) {
    const bool held = mouse_.has_value();
    switch (phase) {
        case core::TouchPhase::Began:
            if (held) return std::nullopt;
            mouse_ = pixel;
            break;
        case core::TouchPhase::Moved:
            if (!held) return std::nullopt;
            mouse_ = pixel;
            break;
        default:
            if (!held) return std::nullopt;
            mouse_.reset();
            break;
    }
    return core::TouchInput{0, pixel};
}

std::vector<core::TouchInput> FingerTracker::cancelAll() {
    std::vector<core::TouchInput> out;
    if (mouse_) out.push_back({0, *mouse_});
    mouse_.reset();
    for (const auto& [_, finger] : fingers_) out.push_back(finger);
    fingers_.clear();
    return out;
}

bool FingerTracker::enterBackground(std::vector<core::TouchInput>& cancelled) {
    if (background_) return false;
    background_ = true;
    cancelled = cancelAll();
    return true;
}

bool FingerTracker::enterForeground() {
    if (!background_) return false;
    background_ = false;
    return true;
}

}  // namespace host
