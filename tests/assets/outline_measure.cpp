/*
 * Turns the opaque area of a picture into an ordered ring of border pixels, that ring into edge
 * direction against distance travelled, and two such curves into one number. outlineDistance runs
 * the whole chain for a pair; a caller comparing many shapes can keep the curves and call
 * turningDistance itself. No state is shared between the steps, but both curves need the same
 * sample count, or the distance is infinite.
 */
#include "outline_measure.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace asset_test {

std::vector<Point2> outerContour(const Picture& p) {
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height && p.alpha(x, y) > 128; };
    // The row-by-row scan ends at the leftmost opaque pixel of the topmost occupied row, so its
    // left neighbour is known to be outside and can serve as the first backtrack point.
    int sx = -1, sy = -1;
    for (int y = 0; y < p.height && sx < 0; ++y)
        for (int x = 0; x < p.width; ++x)
            if (inside(x, y)) {
                sx = x, sy = y;
                break;
            }
    if (sx < 0) return {};
    // Moore neighbour tracing, clockwise on screen, stopping when the start pixel is entered
    // the way it was first left.
    static constexpr int dx[8] = {-1, -1, 0, 1, 1, 1, 0, -1}, dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    // Index of a neighbour offset in the ring, which starts at west (0) and runs through north
    // (2), east (4) and south (6).
    auto dirOf = [](int ex, int ey) {
        for (int i = 0; i < 8; ++i)
            if (dx[i] == ex && dy[i] == ey) return i;
        return 0;
    };
    std::vector<Point2> out;
    int px = sx, py = sy, bx = sx - 1, by = sy;
    const int startBx = bx, startBy = by;
    const size_t cap = size_t(p.width) * size_t(p.height) * 4;
    do {
        out.push_back({double(px), double(py)});
        // The search resumes just past the last outside pixel. From the start, west is 0; if east
        // (4) is the first hit, north-east becomes the backtrack point, which is north (2) of the
        // new pixel.
        const int from = dirOf(bx - px, by - py);
        int lastX = bx, lastY = by, nx = px, ny = py;
        bool found = false;
        for (int k = 1; k <= 8; ++k) {
            const int j = (from + k) % 8, qx = px + dx[j], qy = py + dy[j];
            if (inside(qx, qy)) {
                nx = qx, ny = qy, found = true;
                break;
            }
            lastX = qx, lastY = qy;
        }
        if (!found) break;  // a single pixel
        bx = lastX, by = lastY, px = nx, py = ny;
    } while (!(px == sx && py == sy && bx == startBx && by == startBy) && out.size() < cap);
    return out;
}

std::vector<double> turningFunction(const std::vector<Point2>& contour, int samples) {
    const size_t n = contour.size();
    if (n < 3) return std::vector<double>(size_t(samples), 0.0);
    // along[i] is the distance to point i, and the extra last entry closes the ring: a 2 × 2 block
    // gives 0, 1, 2, 3, 4.
    std::vector<double> along(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const Point2 a = contour[i], b = contour[(i + 1) % n];
        along[i + 1] = along[i] + std::hypot(b.x - a.x, b.y - a.y);
    }
    const double perimeter = along[n];
    // Even steps round the outline.
    std::vector<Point2> even(static_cast<size_t>(samples));
    // The distance s only grows and stays below the perimeter, so seg moves forward only and one
    // pass serves all samples.
    size_t seg = 0;
    for (int i = 0; i < samples; ++i) {
        const double s = perimeter * i / samples;
        while (seg + 1 < n && along[seg + 1] < s) ++seg;
        const Point2 a = contour[seg], b = contour[(seg + 1) % n];
        const double len = along[seg + 1] - along[seg], t = len > 0 ? (s - along[seg]) / len : 0;
        even[size_t(i)] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // A small Gaussian along the outline takes out the pixel staircase, not the corners.
    const double sigma = 1.5;
    const int reach = 5;
    std::vector<Point2> smooth(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        double wx = 0, wy = 0, ws = 0;
        for (int k = -reach; k <= reach; ++k) {
            const double w = std::exp(-k * k / (2 * sigma * sigma));
            const Point2 q = even[size_t((i + k + samples) % samples)];
            wx += w * q.x, wy += w * q.y, ws += w;
        }
        smooth[size_t(i)] = {wx / ws, wy / ws};
    }
    std::vector<double> theta(static_cast<size_t>(samples));
    double previous = 0;
    for (int i = 0; i < samples; ++i) {
        const Point2 a = smooth[size_t(i)], b = smooth[size_t((i + 1) % samples)];
        double t = std::atan2(b.y - a.y, b.x - a.x);
        // Keeps the angle continuous across the ±pi cut: after 3.1, a raw -3.1 becomes about 3.18.
        if (i > 0) {
            while (t - previous > std::numbers::pi) t -= 2 * std::numbers::pi;
            while (t - previous < -std::numbers::pi) t += 2 * std::numbers::pi;
        }
        theta[size_t(i)] = previous = t;
    }
    return theta;
}

double turningDistance(const std::vector<double>& a, const std::vector<double>& b) {
    const size_t n = a.size();
    if (n == 0 || b.size() != n) return std::numeric_limits<double>::infinity();
    // One full turn over the whole outline, in whichever sense it was traced.
    const double turnB = b.back() - b.front() + (b[1] - b[0]);
    const double wrap = turnB >= 0 ? 2 * std::numbers::pi : -2 * std::numbers::pi;
    double best = std::numeric_limits<double>::infinity();
    std::vector<double> diff(n);
    for (size_t shift = 0; shift < n; ++shift) {
        double mean = 0;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = i + shift;
            // Samples past the end carry the full turn, so the shifted curve has no false jump:
            // with n 256 and shift 10, i 250 reads b[4] + wrap.
            const double bj = j < n ? b[j] : b[j - n] + wrap;
            diff[i] = a[i] - bj;
            mean += diff[i];
        }
        // Subtracting the mean difference cancels a constant rotation between the shapes.
        mean /= double(n);
        double sq = 0;
        for (double d : diff) sq += (d - mean) * (d - mean);
        best = std::min(best, std::sqrt(sq / double(n)));
    }
    return best;
}

// A contour of fewer than three points becomes an all-zero curve, so two blank pictures measure 0.
double outlineDistance(const Picture& a, const Picture& b) {
    return turningDistance(turningFunction(outerContour(a)), turningFunction(outerContour(b)));
}

}  // namespace asset_test
