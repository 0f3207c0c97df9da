#pragma once
// Which pixels of a frame can differ from the frame before: plain data in, boxes out, no GL.
//
// A pixel's colour depends only on the clear colour and the quads that reach it, in their
// order. So when two frames list the same quads apart from some, every pixel outside the
// boxes of those (where they were and where they are) looks the same in both, and only the
// boxes need drawing again.

#include <cstdint>
#include <span>
#include <vector>

namespace render {

// Pixels [x0, x1) × [y0, y1), rows counted from the bottom as GL counts them.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    bool intersects(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(const PixelBox& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
    PixelBox united(const PixelBox& o) const;
    PixelBox clipped(const PixelBox& o) const;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// Changed boxes gathered into a few areas to draw again, each with its own scissor. Boxes
// close together become one area (a draw call per area and batch costs about as much as a
// patch of pixels), and there are never more than kMaxAreas: past that, areas merge with
// ever more slack. Every box added lies inside one area.
class DamageRegion {
public:
    static constexpr size_t kMaxAreas = 96;
    // Two areas merge when their common box is at most this many pixels larger than both
    // (unless another slack is given).
    static constexpr int64_t kMergeSlack = 32 * 32;

    explicit DamageRegion(size_t maxAreas = kMaxAreas, int64_t slack = kMergeSlack)
        : maxAreas_(maxAreas < 1 ? 1 : maxAreas), slack_(slack < 0 ? 0 : slack) {}

    void add(const PixelBox& box);
    void clear() { areas_.clear(); }
    std::span<const PixelBox> areas() const { return areas_; }
    bool empty() const { return areas_.empty(); }
    // Pixels of all areas together (where areas overlap, counted once per area).
    int64_t pixels() const;

private:
    size_t maxAreas_;
    int64_t slack_;
    std::vector<PixelBox> areas_;
};

// The quads of two frames side by side: `same(i, j)` says whether quad i of the old frame
// equals quad j of the new. Calls `changed(oldIndex, -1)`, `changed(-1, newIndex)` or
// `changed(oldIndex, newIndex)` for quads whose boxes must be drawn again: everything but a
// common beginning and a common end, paired one to one when the middles are equally long.
template <class Same, class Changed>
void compareFrames(size_t oldCount, size_t newCount, Same&& same, Changed&& changed) {
    size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && same(prefix, prefix)) ++prefix;
    size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           same(oldCount - 1 - suffix, newCount - 1 - suffix))
        ++suffix;
    const size_t oldEnd = oldCount - suffix, newEnd = newCount - suffix;
    if (oldEnd - prefix == newEnd - prefix) {
        for (size_t i = prefix; i < oldEnd; ++i)
            if (!same(i, i)) changed(long(i), long(i));
        return;
    }
    for (size_t i = prefix; i < oldEnd; ++i) changed(long(i), -1L);
    for (size_t j = prefix; j < newEnd; ++j) changed(-1L, long(j));
}

}  // namespace render
