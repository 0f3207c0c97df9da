#pragma once
// Playing a level by hand, through the harness's touch path. Piece sizes come from the asset
// pack, so every touch point is worked out from the pieces' current bounding boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tuning.h"
#include "levels/celebration.h"
#include "levels/level_scene.h"
#include "tests/support/game_harness.h"

namespace level_play {

using testing_support::GameHarness;

// Frames of 1/60 s until every piece of a starting level rests at home.
inline const int kEntryFrames = int(std::lround(game::kTuning.entryDone() * 60));

inline testing_support::HarnessOptions unlaunched() {
    testing_support::HarnessOptions o;
    o.launch = false;
    return o;
}
inline testing_support::HarnessOptions withSeed(uint64_t seed) {
    testing_support::HarnessOptions o;
    o.seed = seed;
    return o;
}
inline testing_support::HarnessOptions withSettings(std::filesystem::path file) {
    testing_support::HarnessOptions o;
    o.settingsFile = std::move(file);
    return o;
}

inline game::LevelScene& scene(GameHarness& h) {
    auto* level = dynamic_cast<game::LevelScene*>(&h.screen());
    EXPECT_NE(level, nullptr) << "running screen is " << h.screenName();
    return *level;
}

inline core::Sprite& piece(GameHarness& h, int rank) { return *scene(h).pieces[size_t(rank - 1)]; }
inline core::Vec2 home(GameHarness& h, int rank) { return scene(h).homePositions[size_t(rank - 1)]; }
inline core::Vec2 dropZone(GameHarness& h, int rank) { return scene(h).dropZones[size_t(rank - 1)]->position(); }
inline float panelScale(GameHarness& h, int rank) { return scene(h).record().ranks[size_t(rank - 1)].panelScale; }

// A point that touch began gives to the piece of `rank`: inside its box, outside the buttons'
// and outside every earlier unplaced piece's, since those are tested first.
inline core::Vec2 pickPoint(GameHarness& h, int rank) {
    auto& s = scene(h);
    const core::Rect box = piece(h, rank).boundingBox();
    auto free = [&](core::Vec2 p) {
        if (!box.contains(p) || s.backButton->boundingBox().contains(p)) return false;
        if (s.nextButton->opacity() == 255 && s.nextButton->boundingBox().contains(p)) return false;
        for (int r = 1; r < rank; ++r)
            if (!s.isPlaced(r) && piece(h, r).boundingBox().contains(p)) return false;
        return true;
    };
    const core::Vec2 centre = piece(h, rank).position();
    if (free(centre)) return centre;
    constexpr int kGrid = 24;
    for (int iy = 0; iy <= kGrid; ++iy)
        for (int ix = 0; ix <= kGrid; ++ix) {
            const core::Vec2 p{box.minX + box.width() * float(ix) / kGrid, box.minY + box.height() * float(iy) / kGrid};
            if (free(p)) return p;
        }
    ADD_FAILURE() << "no free point on the piece of rank " << rank;
    return centre;
}

// Moves the finger from `from` to `to` in steps short enough for the piece to keep up.
inline void slide(GameHarness& h, int rank, core::Vec2 from, core::Vec2 to) {
    const core::Rect box = piece(h, rank).boundingBox();
    const float step = std::max(1.0f, std::min(box.width(), box.height()) * 0.2f);
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const int steps = std::max(1, int(std::ceil(length / step)));
    for (int i = 1; i < steps; ++i) {
        const float t = float(i) / float(steps);
        h.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    h.move(to.x, to.y);
}

// Where the finger goes for the dragged piece's centre to be at `to` (a dragged piece may float
// off the finger).
inline core::Vec2 fingerFor(GameHarness& h, core::Vec2 to) {
    const auto& s = scene(h);
    return {to.x - s.rules.dragOffset.x * s.scaleX, to.y - s.rules.dragOffset.y * s.scaleY};
}

// Picks the piece of `rank` and holds it with its centre at `to`, finger still down. No time passes.
inline void carry(GameHarness& h, int rank, core::Vec2 to) {
    const core::Vec2 from = pickPoint(h, rank);
    h.down(from.x, from.y);
    slide(h, rank, from, fingerFor(h, to));
}

// Picks, carries and drops the piece of `rank` with its centre at `to`.
inline void drop(GameHarness& h, int rank, core::Vec2 to) {
    carry(h, rank, to);
    const core::Vec2 finger = fingerFor(h, to);
    h.up(finger.x, finger.y);
}

inline void placeAll(GameHarness& h) {
    for (int rank = 1; rank <= scene(h).pieceCount; ++rank) drop(h, rank, dropZone(h, rank));
}

inline std::vector<core::Node*> childrenAtZ(GameHarness& h, int z) {
    std::vector<core::Node*> out;
    for (const auto& c : h.screen().children())
        if (c->z() == z) out.push_back(c.get());
    return out;
}

inline std::vector<core::Sprite*> balloons(GameHarness& h) {
    std::vector<core::Sprite*> out;
    for (const auto& c : h.screen().children())
        if (c->tag() && *c->tag() > game::kBalloonTagBase) out.push_back(dynamic_cast<core::Sprite*>(c.get()));
    return out;
}

inline int countOf(const std::vector<std::string>& calls, const std::string& call) {
    return int(std::count(calls.begin(), calls.end(), call));
}

}  // namespace level_play
