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
// The driver learns a window's new size only at a swap, and a copy outside the back buffer
// it holds is an X error that ends the program. So before copying the presenter looks for a
// new size among the events the X server has sent and SDL has not taken yet (no round trip:
// a frame's copies are its only ones), swaps instead when there is one, and tells the host.
//
// A GPU presents without that copy and swaps in step with the display, so a hardware
// context keeps the plain swap.

#include <memory>
#include <optional>
#include <span>

#include "engine/render/damage.h"

struct SDL_Window;

namespace host {

struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class SubBufferPresenter {
public:
    // For the window whose context is current: null unless that context is GLX on X11, with
    // GLX_MESA_copy_sub_buffer, and drawn in software.
    static std::unique_ptr<SubBufferPresenter> make(SDL_Window* window);
    ~SubBufferPresenter();

    // Shows the given areas (rows counted from the bottom, as GL does) of a frame drawn at
    // `drawn` size. When an event that arrived since SDL last read the queue gives the window
    // another size, or a copy failed, the window is swapped whole instead and its latest size
    // is returned: the host draws the next frame whole at that size.
    std::optional<PixelSize> present(std::span<const render::PixelBox> areas, PixelSize drawn);
    // After the host heard of a new window size: a swap, so the driver takes that size.
    void windowResized() const;

private:
    struct X11;
    SubBufferPresenter(SDL_Window* window, std::unique_ptr<X11> x11);

    static constexpr size_t kMostCopies = 4;
    static constexpr int64_t kCopySlack = 256 * 256;

    SDL_Window* window_;
    std::unique_ptr<X11> x11_;
    render::DamageRegion merged_{kMostCopies, kCopySlack};
};

}  // namespace host
