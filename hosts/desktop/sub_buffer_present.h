#pragma once
// Presenting only the changed part of a window, for GL drawn in software on X11.
//
// A software rasteriser presents by copying pixels in the game's own thread. Through EGL on
// X11 that is the whole window over the X socket every presented frame, a fixed cost on a
// screen where only a few confetti pieces move. Through GLX with GLX_MESA_copy_sub_buffer
// the driver copies just the areas asked for, through shared memory where the X server
// offers it, and the back buffer keeps every pixel (the extension copies, it never swaps),
// so the renderer can draw only what changed.
//
// A GPU presents without that copy and swaps in step with the display, so a hardware
// context keeps the plain swap.

#include <functional>
#include <memory>
#include <span>

#include "engine/render/damage.h"

struct SDL_Window;

namespace host {

class SubBufferPresenter {
public:
    // For the window whose context is current: null unless that context is GLX on X11, with
    // GLX_MESA_copy_sub_buffer, and drawn in software.
    static std::unique_ptr<SubBufferPresenter> make(SDL_Window* window);

    // Shows the given areas of the back buffer (rows counted from the bottom, as GL does).
    void present(std::span<const render::PixelBox> areas);

private:
    using CopyArea = std::function<void(const render::PixelBox&)>;
    explicit SubBufferPresenter(CopyArea copy) : copy_(std::move(copy)) {}

    static constexpr size_t kMostCopies = 4;

    CopyArea copy_;
    render::DamageRegion merged_{kMostCopies};
};

}  // namespace host
