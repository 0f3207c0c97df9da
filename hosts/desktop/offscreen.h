#pragma once
// Drawing without a window, for --render and screenshots.

#include <filesystem>
#include <memory>

#include "engine/core/renderer.h"

namespace host {

class OffscreenTarget {
public:
    virtual ~OffscreenTarget() = default;
    virtual core::Renderer& renderer() = 0;
    // The host made its surface anew at another size: draw at that size from now on.
    virtual bool resize(int width, int height) = 0;
    // Writes the last drawn frame as a PNG; false if it could not.
    virtual bool screenshot(const std::filesystem::path& path) = 0;
};

// Nullptr (after one line on stderr) when no off-screen context can be made.
std::unique_ptr<OffscreenTarget> makeOffscreenTarget(int width, int height);

}  // namespace host
