#include "window_host.h"
#include "window_size.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string_view>
#include <memory>

#include "app/play_rules.h"
#include "engine/audio/sdl_sound_engine.h"
#include "engine/core/engine.h"
#include "engine/core/texture.h"
#include "engine/render/egl_surface.h"
#include "engine/render/gl_renderer.h"
#include "frame_pacer.h"
#include "software_gl.h"
#include "hosts/common/frame_step.h"
#include "hosts/common/game_start.h"
#include "sub_buffer_present.h"
#include "window_input.h"
#include "x11_input_wait.h"

namespace host {
namespace {

// The desktop has no advertising to show; the requests go nowhere.
class DesktopHost final : public core::HostServices {
public:
    void openURL(const std::string&) override {}
};

WindowGeometry geometryOf(SDL_Window* window) {
    WindowGeometry g;
    SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
    SDL_GL_GetDrawableSize(window, &g.drawableWidth, &g.drawableHeight);
    return g;
}

struct SdlVideo {
    ~SdlVideo() {
        close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void close() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// Null when the window and its current context are made, else what failed.
const char* openWindow(const Options& options, SdlVideo& video) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Hidden until its context is chosen: a window given up on the way never flashes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    video.window = SDL_CreateWindow("Shape Puzzle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                    options.height, flags);
    if (!video.window) return "cannot open a window";
    video.context = SDL_GL_CreateContext(video.window);
    if (!video.context) return "cannot get an OpenGL ES 2 context";
    SDL_GL_MakeCurrent(video.window, video.context);
    return nullptr;
}

// The window and its context. On X11, GLX first: for GL drawn in software it presents only
// the changed areas (see sub_buffer_present.h). Anything else takes EGL and plain swaps.
// Null when made, else what failed.
const char* openVideo(const Options& options, bool x11, SdlVideo& video,
                      std::unique_ptr<SubBufferPresenter>& presenter) {
    if (x11) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        if (!openWindow(options, video)) presenter = SubBufferPresenter::make(video.window);
        // Destroying the last GL window unloads SDL's GL library, so the next one reads the hint again.
        if (!presenter) video.close();
    }
    if (!presenter) {
        // Through GLX an ES context fails on some desktops; EGL gives one.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (const char* failed = openWindow(options, video)) return failed;
        // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then plain.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    }
    SDL_ShowWindow(video.window);
    return nullptr;
}

int fail(const char* what) {
    std::fprintf(stderr, "shape-puzzle: %s (%s); run headless with --script FILE\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int runWindow(const Options& given) {
    Options options = given;
    // The mouse is one finger and real fingers arrive as fingers: no copies either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL would minimise a fullscreen window that loses focus, and so send the game to the background.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // With no display SDL quietly falls back to an invisible window; say so instead. An
    // explicit SDL_VIDEODRIVER (a console, the offscreen driver on purpose) is taken as asked.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("shape-puzzle: no display to open a window on; run headless with --script FILE\n", stderr);
        return 1;
    }
    // Only the display we were given; a broken one is an error, not a fallback to another.
    if (!driverChosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "shape-puzzle: cannot open a window (%s); run headless with --script FILE\n",
                     SDL_GetError());
        return 1;
    }
    if (!options.sizeGiven && !options.fullscreen) {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            const WindowSize size = defaultWindowSize(usable.w, usable.h);
            options.width = size.width;
            options.height = size.height;
        }
    }
    SdlVideo video;
    // Gamepads are welcome but not needed: without the subsystem the keyboard still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        std::fputs("shape-puzzle: no display to open a window on; run headless with --script FILE\n", stderr);
        return 1;
    }
    std::unique_ptr<SubBufferPresenter> presenter;
    {
        SDL_DisplayMode desktop{};
        const bool whole = options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0;
        chooseRasterThreads(whole ? desktop.w : options.width, whole ? desktop.h : options.height);
        const char* failed = openVideo(options, driver == "x11", video, presenter);
        forgetRasterThreads();
        if (failed) return fail(failed);
    }

    const std::filesystem::path assets = assetFolder(options);
    core::checkAssetFolder(assets);
    auto sound = audio::makeSoundEngine(assets, options.mute, ownVoiceFolders(options));
    game::setDeviceLanguage(languageFromEnvironment());
    DesktopHost host;
    render::GlRenderer renderer([]() -> void* { return SDL_GL_GetCurrentContext(); });
    WindowGeometry geometry = geometryOf(video.window);
    renderer.setViewportSize(geometry.drawableWidth, geometry.drawableHeight);
    // A back buffer that keeps its pixels lets a frame draw only what changed.
    renderer.setSurfaceKeepsPixels(presenter || render::keepPixelsAcrossSwaps());
    // A window has room for a copy of the layers under what moves at any size (3 MB at the
    // design's): copied by blits, it costs a rocking board about a third of its frame.
    renderer.setBackdropAtDesignSize(true);

    GameStart start;
    start.config = {assets, options.settings ? *options.settings : core::SettingsStore::defaultPath()};
    start.services.sound = sound.get();
    start.services.host = &host;
    start.services.renderer = &renderer;
    if (options.seed) start.services.random = core::seededRandom(*options.seed);
    start.width = geometry.drawableWidth;
    start.height = geometry.drawableHeight;
    start.level = options.level;
    start.settleLevel = false;
    {
        auto running = startGame(std::move(start));
        core::Engine& engine = *running;
        if (options.restAfter) engine.setRestAfter(*options.restAfter);
        // Rocking and confetti are drawn at half rate, beside a drag too; a finger's piece at full.
        engine.setIdleMotionHalfRate(!options.everyFrame);

        WindowInput input(engine);
        auto present = [&] {
            if (!presenter) {
                SDL_GL_SwapWindow(video.window);
            } else if (auto size = presenter->present(renderer.drawnAreas(),
                                                      {geometry.drawableWidth, geometry.drawableHeight})) {
                // The window has another size than SDL last told us: X11 counts in pixels.
                geometry = {size->width, size->height, size->width, size->height};
                engine.setFrameSize({float(size->width), float(size->height)});
                renderer.setViewportSize(size->width, size->height);
            }
        };
        bool fullscreen = options.fullscreen;
        bool quit = false;
        const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        const std::unique_ptr<X11InputWait> inputWait = X11InputWait::make(video.window);
        FramePacer pacer([&] { return double(SDL_GetPerformanceCounter()) / ticksPerSecond; },
                         [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
        while (!quit && !engine.ended()) {
            SDL_Event event;
            // In the background nothing draws, nor while the game rests: sleep until the window
            // comes back or the next input.
            const bool asleep = input.inBackground() || engine.resting();
            bool have = asleep ? SDL_WaitEvent(&event) : SDL_PollEvent(&event);
            const bool anyEvent = have;
            while (have && !quit) {
                // Uncovered: what the window showed may be gone, and a still screen would
                // never draw it again.
                if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    renderer.forgetFrame();
                    // Resting, no frame would come to put the picture back: draw the last one again.
                    if (engine.resting() && engine.drawAgain()) present();
                }
                switch (input.handle(event, geometry)) {
                    case WindowRequest::Quit: quit = true; break;
                    case WindowRequest::ToggleFullscreen:
                        fullscreen = !fullscreen;
                        SDL_SetWindowFullscreen(video.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                        break;
                    case WindowRequest::Resized:
                        engine.wake();  // the picture must follow the new size
                        // Exact fit: the design area stretches over the new surface.
                        geometry = geometryOf(video.window);
                        engine.setFrameSize({float(geometry.drawableWidth), float(geometry.drawableHeight)});
                        renderer.setViewportSize(geometry.drawableWidth, geometry.drawableHeight);
                        if (presenter) presenter->windowResized();
                        break;
                    case WindowRequest::None: break;
                }
                if (engine.ended()) break;
                have = SDL_PollEvent(&event);
            }
            if (quit || engine.ended() || input.inBackground() || engine.resting()) {
                last = SDL_GetPerformanceCounter();  // the time away is not game time
                pacer.restart();
                continue;
            }

            const Uint64 now = SDL_GetPerformanceCounter();
            // Off the idle motions' grid, with nothing else moving, there is nothing to draw; the
            // game still steps every frame, and an event (a touch, an uncovered window) is drawn
            // in the frame it arrives.
            const bool draw = anyEvent || !engine.nothingNewToShow();
            // A frame that looks like the last one draws nothing and is not presented.
            if (engine.frame(frameStep(double(now - last) / ticksPerSecond, engine.frameInterval()), draw)) present();
            last = now;
            // Frames fall due on a grid of the frame interval, presented or not. A next frame
            // that would show nothing new unless input comes is waited through and stepped,
            // undrawn, when the one after it falls due: the game steps every frame as before,
            // the picture is the same, and the thread wakes once for the two.
            const double interval = engine.frameInterval();
            const bool passOver = inputWait && !engine.ended() && !engine.resting() && !input.inBackground() &&
                                  engine.nothingNewToShow();
            if (!passOver) {
                pacer.waitForNextFrame(interval);
            } else if (pacer.waitPastNextFrame(interval, [&](double s) { return inputWait->waitForInput(s); })) {
                last += Uint64(interval * ticksPerSecond);  // its own time, as a frame of its own measures it
                if (engine.frame(interval, false)) present();  // a rest that begins is drawn
            }
        }
        // Closing the window is a clean end: what the player won is on disk.
        engine.settings().flush();
    }
    return 0;
}

}  // namespace host
