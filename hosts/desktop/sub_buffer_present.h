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
// it holds is an X error that ends the program. So the presenter checks the window's real
// size before copying, swaps instead when it changed, and tells the host the new size.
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
    // `drawn` size. When the window has another size now, or a copy failed, the window is
    // swapped whole instead and its size is returned: the host draws the next frame whole at
    // that size.
    std::optional<PixelSize> present(std::span<const render::PixelBox> areas, PixelSize drawn);
    // After the host heard of a new window size: a swap, so the driver takes that size.
    void windowResized() const;

private:
    struct X11;
    SubBufferPresenter(SDL_Window* window, std::unique_ptr<X11> x11);

    static constexpr size_t kMostCopies = 4;

    SDL_Window* window_;
    std::unique_ptr<X11> x11_;
    render::DamageRegion merged_{kMostCopies};
};

}  // namespace host
