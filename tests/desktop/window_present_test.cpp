// The real window on a virtual X server (Xvfb), drawn by the software GL driver and presented
// area by area (hosts/desktop/sub_buffer_present.h). Resized over and over while it draws, it
// must end up showing exactly what a whole redraw of the same screen shows, and what the
// script driver draws at that size. And the wait that lets a frame pass must end for any input
// (hosts/desktop/x11_input_wait.h).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>

#include "engine/core/read_file.h"
#include "engine/render/damage.h"
#include "tests/support/child_process.h"
#include "hosts/desktop/sub_buffer_present.h"
#include "hosts/desktop/x11_input_wait.h"
#include "engine/core/texture.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing_support::runToEnd;
using testing_support::spawn;
using testing_support::stop;

// Top-down RGB rows of a picture, three bytes a pixel.
struct Rgb {
    int width = 0, height = 0;
    std::vector<unsigned char> bytes;
    bool operator==(const Rgb&) const = default;
};

// Same size, and no channel more than `tolerance` apart.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return false;
    for (size_t i = 0; i < a.bytes.size(); ++i)
        if (std::abs(int(a.bytes[i]) - int(b.bytes[i])) > tolerance) return false;
    return true;
}

std::string firstDifference(const Rgb& a, const Rgb& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) + "x" +
               std::to_string(b.height);
    for (size_t i = 0; i < a.bytes.size(); ++i)
        if (a.bytes[i] != b.bytes[i]) {
            const int p = int(i / 3);
            return "pixel (" + std::to_string(p % a.width) + ", " + std::to_string(p / a.width) + ") differs";
        }
    return "no difference";
}

class VirtualDisplay {
public:
    VirtualDisplay() : server_("1600x1200x24") {
        if (!server_.display().empty()) x_ = XOpenDisplay(server_.display().c_str());
    }
    ~VirtualDisplay() {
        if (x_) XCloseDisplay(x_);
    }
    bool ok() const { return x_ != nullptr; }
    const std::string& name() const { return server_.display(); }
    std::vector<std::string> env() const { return {"DISPLAY=" + name()}; }
    Display* x() const { return x_; }

    // The mapped top-level window of process `pid`, waiting for it up to `patience`.
    std::optional<Window> windowOf(pid_t pid, std::chrono::milliseconds patience = 10s) {
        const Atom wmPid = XInternAtom(x_, "_NET_WM_PID", False);
        for (auto end = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < end;) {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count);
            std::optional<Window> found;
            for (unsigned i = 0; i < count && !found; ++i) {
                Atom type;
                int format;
                unsigned long items, left;
                unsigned char* value = nullptr;
                XWindowAttributes a;
                if (XGetWindowProperty(x_, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left,
                                       &value) == Success &&
                    value && items == 1 && pid_t(*reinterpret_cast<unsigned long*>(value)) == pid &&
                    XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
                if (value) XFree(value);
            }
            if (children) XFree(children);
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    Rgb capture(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(x_, w, &a);
        XImage* image = XGetImage(x_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        Rgb out{a.width, a.height, {}};
        if (!image) return out;
        out.bytes.reserve(size_t(a.width) * size_t(a.height) * 3);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.bytes.insert(out.bytes.end(), {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
            }
        XDestroyImage(image);
        return out;
    }

    // The window's picture once it has stayed the same for a while.
    Rgb settled(Window w) {
        Rgb last = capture(w);
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(200ms);
            Rgb now = capture(w);
            if (now == last) return now;
            last = std::move(now);
        }
        return last;
    }

    // Covers the window and uncovers it again: what it showed is gone, the game hears of it
    // and draws the whole window afresh.
    void expose(Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(x_, w, &a);
        XSetWindowAttributes s{};
        s.override_redirect = True;
        s.background_pixel = BlackPixel(x_, DefaultScreen(x_));
        const Window cover = XCreateWindow(x_, DefaultRootWindow(x_), a.x, a.y, unsigned(a.width), unsigned(a.height), 0,
                                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &s);
        XMapRaised(x_, cover);
        XSync(x_, False);
        std::this_thread::sleep_for(100ms);
        XDestroyWindow(x_, cover);
        XSync(x_, False);
    }

    void resize(Window w, int width, int height) {
        XResizeWindow(x_, w, unsigned(width), unsigned(height));
        XSync(x_, False);
    }

private:
    testing_support::Xvfb server_;
    Display* x_ = nullptr;
};

Rgb rgbOf(const core::Image& image) {
    Rgb out{image.width, image.height, {}};
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        out.bytes.insert(out.bytes.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
    return out;
}

bool haveTools() { return runToEnd({"sh", "-c", "command -v Xvfb && command -v xdotool"}) == 0; }

// The wait a frame with nothing new passes in: whatever input waits for the game ends it, on
// the socket or already read into a queue; with nothing there it lasts its time.
TEST(WindowInputWait, AnyInputWaitingForTheGameEndsTheWaitAndNothingElse) {
    if (!haveTools()) GTEST_SKIP() << "needs Xvfb (tools/bootstrap.sh installs it)";
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("wait", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    {
        const auto wait = host::X11InputWait::make(window);
        ASSERT_TRUE(wait);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        Display* game = info.info.x11.display;
        const Window target = info.info.x11.window;
        // An event from another client, as the X server delivers a key or a pointer's motion.
        auto send = [&] {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target;
            e.xclient.message_type = XInternAtom(display.x(), "WAIT_TEST", False);
            e.xclient.format = 32;
            XSendEvent(display.x(), target, False, 0, &e);
            XSync(display.x(), False);
        };
        auto takeAll = [&] {
            XSync(game, False);  // what the window's own requests bring has come
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        };
        struct Case {
            const char* name;
            std::function<void()> before;
            double seconds;
            bool ended;
        };
        const Case cases[] = {
            {"nothing waits", [] {}, 0.03, false},
            {"an event on the socket", send, 5, true},
            {"an event read into Xlib's queue, the socket empty", [&] { send(), XSync(game, False); }, 0.03, true},
            {"an event in SDL's queue", [] {
                 SDL_Event e{};
                 e.type = SDL_USEREVENT;
                 SDL_PushEvent(&e);
             }, 0.03, true},
            {"all taken again", [] {}, 0.03, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            takeAll();
            c.before();
            EXPECT_EQ(wait->waitForInput(c.seconds), c.ended);
        }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The presenter on its own, in a GLX window as the host makes it: a frame drawn at a size the
// window no longer has goes out whole, and the host hears the size of now, as soon as its
// event has reached the game (before SDL takes it from the queue).
TEST(WindowPresent, AFrameDrawnAtAnotherSizeIsSwappedWholeAndTheNewSizeReturned) {
    if (!haveTools()) GTEST_SKIP() << "needs Xvfb (tools/bootstrap.sh installs it)";
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_TRUE(context) << SDL_GetError();
    SDL_GL_MakeCurrent(window, context);
    {
        auto presenter = host::SubBufferPresenter::make(window);
        ASSERT_TRUE(presenter) << "GLX with GLX_MESA_copy_sub_buffer, drawn in software, is what Xvfb offers";
        const std::optional<Window> xWindow = display.windowOf(getpid());
        ASSERT_TRUE(xWindow);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        Display* game = info.info.x11.display;
        const render::PixelBox areas[] = {{10, 10, 100, 80}, {500, 400, 640, 480}};
        using Size = host::PixelSize;
        struct Step {
            const char* name;
            std::vector<Size> sizes;  // the X window's sizes before the frame is presented (the host not told)
            Size drawn;               // the size the host drew the frame at
            std::optional<Size> returned;
        };
        const Step steps[] = {
            {"drawn at the window's size", {{640, 480}}, {640, 480}, std::nullopt},
            {"the window grew", {{800, 600}}, {640, 480}, Size{800, 600}},
            {"drawn at its new size", {{800, 600}}, {800, 600}, std::nullopt},
            {"the window shrank", {{320, 240}}, {800, 600}, Size{320, 240}},
            {"drawn at that size", {{320, 240}}, {320, 240}, std::nullopt},
            {"it grew and shrank back", {{500, 400}, {320, 240}}, {320, 240}, Size{320, 240}},
            {"drawn after the host heard", {}, {320, 240}, std::nullopt},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            SDL_PumpEvents();  // the host reads its events before each frame
            for (const Size& size : s.sizes) display.resize(*xWindow, size.width, size.height);
            XSync(game, False);  // the events of those resizes have reached the game
            EXPECT_EQ(presenter->present(areas, s.drawn), s.returned);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowPresent, ResizedWhileItDrawsTheWindowShowsWhatAWholeRedrawShows) {
    if (!haveTools()) GTEST_SKIP() << "needs Xvfb and xdotool (tools/bootstrap.sh installs them)";
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    char folder[] = "/tmp/window-present-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const fs::path dir = folder;

    const pid_t game = spawn({SHAPE_WINDOW_EXE, "--mute", "--settings", (dir / "settings").string()}, display.env());
    const std::optional<Window> window = display.windowOf(game);
    ASSERT_TRUE(window) << "no window";
    // The main screen draws its confetti every frame: sizes change under frames in flight,
    // some faster than the game hears of them.
    std::this_thread::sleep_for(1500ms);
    const int sizes[][2] = {{800, 600}, {1200, 900}, {640, 480}, {1100, 700}, {700, 500}, {900, 650}};
    for (int round = 0; round < 3; ++round)
        for (const auto& s : sizes) {
            display.resize(*window, s[0], s[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(7 + 13 * round));
        }
    std::this_thread::sleep_for(300ms);
    // Play, at design (730, 195) of 900 x 650: the level select, where nothing moves.
    const std::string id = std::to_string(*window);
    EXPECT_EQ(runToEnd({"xdotool", "mousemove", "--window", id, "643", "485", "click", "1"}, display.env()), 0);
    std::this_thread::sleep_for(1500ms);

    const Rgb shown = display.settled(*window);
    EXPECT_EQ(shown.width, 900);
    EXPECT_EQ(shown.height, 650);
    display.expose(*window);
    const Rgb whole = display.settled(*window);
    EXPECT_TRUE(shown == whole) << "after the resizes against a whole redraw: " << firstDifference(shown, whole);
    stop(game);

    // The script driver draws the same screen at that size off-screen.
    const fs::path shot = dir / "shot.png";
    const fs::path script = dir / "script";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f, "wait 1.5\ntap 730 195\nwait 3\nscreenshot %s\n", shot.c_str());
    std::fclose(f);
    ASSERT_EQ(runToEnd({SHAPE_PUZZLE_EXE, "--render", "--size", "900x650", "--script", script.string()}), 0);
    const auto bytes = core::readWholeFile(shot, nullptr, 64 << 20);
    ASSERT_TRUE(bytes);
    const auto drawn = core::decodePng({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    ASSERT_TRUE(drawn);
    // Off-screen the surface has an alpha channel, the window none: a blend may round a
    // channel one step apart, never more.
    EXPECT_TRUE(near(rgbOf(*drawn), whole, 1)) << "the window against the script driver: " << firstDifference(rgbOf(*drawn), whole);
    fs::remove_all(dir);
}

}  // namespace
