/*
 * Takes sRGB through linear light and XYZ to L*a*b*, where colour difference is plain
 * straight-line distance.
 */
#include "colour_measure.h"

#include <cmath>

namespace asset_test {

Lab labOf(double r, double g, double b) {
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double R = linear(r), G = linear(g), B = linear(b);
    // D65 white.
    const double X = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
    const double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    const double Z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
    // The straight piece serves values near zero: black gives f = 16/116, hence L* = 0, and white
    // f = 1, hence 100.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}

double deltaE(const Lab& a, const Lab& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

}  // namespace asset_test
