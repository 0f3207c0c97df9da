#include "damage.h"

#include <algorithm>

namespace render {

PixelBox PixelBox::united(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::clipped(const PixelBox& o) const {
    PixelBox c{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return c.empty() ? PixelBox{} : c;
}

namespace {

// Adds `box` to `areas`, first swallowing every area whose common box with it costs at most
// `slack` pixels more than both apart; the grown box may then reach others.
void merge(std::vector<PixelBox>& areas, PixelBox box, int64_t slack) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size(); ++i) {
            const PixelBox u = areas[i].united(box);
            if (u.area() <= areas[i].area() + box.area() + slack) {
                box = u;
                areas[i] = areas.back();
                areas.pop_back();
                merged = true;
                break;
            }
        }
    }
    areas.push_back(box);
}

}  // namespace

void DamageRegion::add(const PixelBox& box) {
    if (box.empty()) return;
    merge(areas_, box, slack_);
    // Too many: merge the areas among themselves with ever more slack until few enough.
    for (int64_t slack = std::max<int64_t>(slack_ * 2, 1); areas_.size() > maxAreas_; slack *= 2) {
        std::vector<PixelBox> old;
        old.swap(areas_);
        for (const PixelBox& a : old) merge(areas_, a, slack);
    }
}

int64_t DamageRegion::pixels() const {
    int64_t sum = 0;
    for (const PixelBox& a : areas_) sum += a.area();
    return sum;
}

}  // namespace render
