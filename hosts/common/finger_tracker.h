#pragma once
// Fingers as the game sees them, whatever the host calls them: small ids from 1, reused once a
// finger lifts, the mouse as finger 0, and every finger still down cancelled when the game goes
// to the background (a finger down then never comes up). It only keeps count; the host hands
// what comes back to the engine, at once or later.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/engine.h"

namespace host {

class FingerTracker {
public:
    // A host finger touched down (or, already down, was seen again) at `pixel`: the touch to
    // hand on, under its small id.
    core::TouchInput down(std::int64_t hostFinger, core::Vec2 pixel);
    // A host finger moved or lifted; none for a finger that went down before we listened.
    std::optional<core::TouchInput> moved(std::int64_t hostFinger, core::Vec2 pixel);
    std::optional<core::TouchInput> lifted(std::int64_t hostFinger, core::Vec2 pixel);
    // Forgets a finger without a touch to hand on (the host hands on its own end).
    void forget(std::int64_t hostFinger) { fingers_.erase(hostFinger); }

    // The left mouse button: began, moved or ended as finger 0. None for a second press, or a
    // move or release with the button up.
    std::optional<core::TouchInput> mouse(core::TouchPhase phase, core::Vec2 pixel);

    // Every finger and the mouse still down, forgotten: the host ends each as cancelled, the
    // mouse first.
    std::vector<core::TouchInput> cancelAll();

    // Going to the background cancels every finger: false if already there, else the fingers
    // to end as cancelled in `cancelled`. Coming back is false if already in the foreground.
    bool enterBackground(std::vector<core::TouchInput>& cancelled);
    bool enterForeground();
    bool inBackground() const { return background_; }

private:
    std::map<std::int64_t, core::TouchInput> fingers_;  // host finger -> our id, last pixel
    std::optional<core::Vec2> mouse_;                    // where the held button is
    bool background_ = false;
};

}  // namespace host
