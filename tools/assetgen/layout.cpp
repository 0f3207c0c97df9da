/*
 * Chooses how large each piece of a level can be drawn. Every piece starts small and grows a pixel
 * at a time, in turns, until a step would break a spacing rule on the board or in the panel. The
 * rules look at the same size list the growing loop edits, so each trial is judged against the
 * others' current sizes.
 */
#include "layout.h"

#include <cmath>
#include <numbers>

namespace assetgen::layout {
namespace {

// Holds references, not copies, so it sees a trial size as soon as it is written to the list.
// Shapes and ranks count from 1, hence the - 1 at each lookup.
struct Fit {
    const content::LevelRecord& level;
    const std::vector<Size>& sizes;

    Box board(int shape) const {
        const content::Point p = level.targetPositions[size_t(shape - 1)];
        const Size s = sizes[size_t(shape - 1)];
        return boxAround(p.x, p.y, s.w, s.h);
    }

    // Every rule that involves shape K, against the others at their current sizes.
    bool ok(int shape) const {
        const Box b = board(shape);
        if (b.x0 < panelRight() + kMargin || b.x1 > 1024 - kMargin || b.y0 < kMargin || b.y1 > 768 - kMargin)
            return false;
        const double half = kCornerButtonSide / 2.0;
        const Box back{kBackX - half, kBackY - half, kBackX + half, kBackY + half};
        // Unlike the back button's box, this one is widened for the tilt the button swings to.
        const Box next = boxAround(kNextX, kNextY, kCornerButtonSide, kCornerButtonSide, 1, kNextSwing);
        if (b.overlaps(back, kMargin) || b.overlaps(next, kMargin)) return false;
        for (int other = 1; other <= level.pieceCount; ++other)
            if (other != shape && b.overlaps(board(other), kMargin)) return false;

        const int n = level.pieceCount;
        for (int rank = 1; rank <= n; ++rank) {
            // Panel places go by rank, so first find the rank that carries this shape; the others
            // are skipped.
            if (level.ranks[size_t(rank - 1)].shape != shape) continue;
            for (int other = 1; other <= n; ++other) {
                if (other == rank) continue;
                // Tests both factors of one piece against both of the other, each tilted by the
                // wiggle angle.
                for (const Box& mine : panelBoxes(rank, level.wiggleAngle))
                    for (const Box& theirs : panelBoxes(other, level.wiggleAngle))
                        if (mine.overlaps(theirs, kMargin)) return false;
            }
            // The panel's edges are checked with the piece upright, unlike the neighbours above.
            for (const Box& rest : panelBoxes(rank, 0))
                if (rest.x0 < kMargin || rest.x1 > panelRight() - kMargin || rest.y0 < kMargin ||
                    rest.y1 > panelTop() - kMargin)
                    return false;
        }
        return true;
    }

    // The piece of `rank` at home, at its resting factor and at the factor it falls in with.
    std::array<Box, 2> panelBoxes(int rank, double degrees) const {
        const content::Rank& r = level.ranks[size_t(rank - 1)];
        const content::Point home = content::homePosition(level.pieceCount, rank);
        const Size s = sizes[size_t(r.shape - 1)];
        return {boxAround(home.x, home.y, s.w, s.h, r.panelScale, degrees),
                boxAround(home.x, home.y, s.w, s.h, r.entryScale, degrees)};
    }
};

}  // namespace

// Upright box around a w by h rectangle scaled and turned about its centre. A 40 by 20 piece at 90
// degrees gives half sizes 10 and 20. The absolute values make a turn either way give the same
// box.
Box boxAround(double x, double y, double w, double h, double scale, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double hw = (w * c + h * s) * scale / 2, hh = (w * s + h * c) * scale / 2;
    return {x - hw, y - hh, x + hw, y + hh};
}

std::vector<Size> pieceSizes(const content::LevelRecord& level, const std::vector<ShapeKind>& kinds) {
    const int n = level.pieceCount;
    // The starting side; the rules are asked only about growth beyond it.
    std::vector<int> side(static_cast<size_t>(n), 24);
    std::vector<bool> growing(static_cast<size_t>(n), true);
    std::vector<Size> sizes(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) sizes[size_t(k)] = pieceSize(kinds[size_t(k)], side[size_t(k)]);

    // Grow in turns, one pixel each, so crowded spots share the room rather than the
    // first piece taking it all.
    for (bool any = true; any;) {
        // Ends because each further pass needs at least one side to have grown, and sides stop at
        // kMaxSide.
        any = false;
        for (int k = 0; k < n; ++k) {
            if (!growing[size_t(k)]) continue;
            const Size before = sizes[size_t(k)];
            // The trial goes into the list before the test, as ok() reads it from there; on
            // refusal the old size returns and the piece is retired for good, while the rest go on
            // growing.
            sizes[size_t(k)] = pieceSize(kinds[size_t(k)], side[size_t(k)] + 1);
            if (side[size_t(k)] + 1 > kMaxSide || !Fit{level, sizes}.ok(k + 1)) {
                sizes[size_t(k)] = before;
                growing[size_t(k)] = false;
            } else {
                ++side[size_t(k)];
                any = true;
            }
        }
    }
    return sizes;
}

}  // namespace assetgen::layout
