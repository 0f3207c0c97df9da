#pragma once
// Colour differences as the eye sees them: CIE L*a*b* from sRGB and the distance in it.

#include <array>
#include <cstdint>

namespace asset_test {

using Lab = std::array<double, 3>;

Lab labOf(double r, double g, double b);  // sRGB channels 0 … 1
inline Lab labOf(const uint8_t* rgb) { return labOf(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0); }
double deltaE(const Lab& a, const Lab& b);  // CIE 1976: about 2.3 is just noticeable

}  // namespace asset_test
