#pragma once
// How alike two outlines look: the turning function of each shape's outer contour (the
// direction of the edge against the distance travelled round it), compared at the best
// starting point and turn. Tips and corners are steps in that function, so a pointed shape
// and a round one differ however much their areas overlap.

#include <vector>

#include "asset_support.h"

namespace asset_test {

struct Point2 {
    double x, y;
};

// The outer contour of the opaque part (alpha > 128) of a picture, pixel centres in tracing
// order; empty when nothing is opaque.
std::vector<Point2> outerContour(const Picture& p);

// Edge direction (radians, unwrapped) at `samples` even steps round the contour, after the
// pixel steps are smoothed away.
std::vector<double> turningFunction(const std::vector<Point2>& contour, int samples = 256);

// Root-mean-square difference of two turning functions of the same length, at the best shift
// and constant turn: 0 for the same outline, about 0.1 to 0.3 for shapes told apart at a glance.
double turningDistance(const std::vector<double>& a, const std::vector<double>& b);

double outlineDistance(const Picture& a, const Picture& b);

}  // namespace asset_test
