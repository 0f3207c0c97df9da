#pragma once
// The window's size when no --size asks for one: the largest 4:3 picture that fits the
// display's usable area (the screen less its panels) with the title bar above it, never
// larger than the 1024 × 768 board.

#include <algorithm>

namespace host {

struct WindowSize {
    int width = 0, height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The frame a window manager adds: a title bar above, thin edges at the sides and below.
inline constexpr int kTitleBarAllowance = 40, kEdgeAllowance = 4;

// For a usable area of `usableWidth` × `usableHeight` pixels; a width that is a multiple of 4,
// so the height is exactly three quarters of it.
constexpr WindowSize defaultWindowSize(int usableWidth, int usableHeight) {
    const int byHeight = (usableHeight - kTitleBarAllowance - kEdgeAllowance) / 3;
    const int byWidth = (usableWidth - 2 * kEdgeAllowance) / 4;
    const int unit = std::clamp(std::min(byHeight, byWidth), 40, 256);  // 160 × 120 at the least
    return {4 * unit, 3 * unit};
}

}  // namespace host
