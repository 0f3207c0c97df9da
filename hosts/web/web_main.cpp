// The browser host: the page's canvas as the surface (WebGL 1 through Emscripten's EGL), the
// browser's animation frames as the clock, pointer samples (or touch and mouse events) as
// fingers, Escape, Backspace and the history's back as the Back key, page visibility and a page
// held upright as background and foreground, Web Audio for sound, and the settings file kept by
// the page's own store (page/progress.js).
//
// With ?test in the page's address the clock does not run by itself: the page's tests drive it
// with the script driver's commands (sp_run_script), one exact 1/60 s frame at a time.

#include <EGL/egl.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/entry_points.h"
#include "app/play_rules.h"
#include "content/voice_lines.h"
#include "engine/core/engine.h"
#include "engine/core/read_file.h"
#include "engine/core/sound_engine.h"
#include "engine/core/texture.h"
#include "engine/render/gl_renderer.h"
#include "hosts/common/finger_tracker.h"
#include "hosts/common/frame_step.h"
#include "hosts/common/game_start.h"
#include "hosts/common/keys.h"
#include "hosts/script/command_loop.h"
#include "web_sound_engine.h"

namespace web {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kAssets = "/assets";
constexpr const char* kSettings = "/progress/settings";  // page/pre.js mounts /progress

// The page shows no advertising and never leaves itself: a request is only written down.
// The files past the main screen's stream in after the first frame (page/pre.js).
class WebHost final : public core::HostServices {
public:
    void openURL(const std::string& request) override {
        requests.push_back(request);
        EM_ASM({ console.log('open-URL request, not opened: ' + UTF8ToString($0)); }, request.c_str());
    }
    bool assetsArrived() const override { return restIn; }
    void waitingForAssets(core::Vec2 where) override;
    std::vector<std::string> requests;
    bool restIn = false;
    bool waiting = false;  // a press waits for the rest (it goes on in sp_rest_in)
};

// Plays through Web Audio and keeps the calls, in the script driver's words, for dumps.
class TeeSound final : public audio::SoundEngine {
public:
    explicit TeeSound(audio::SoundEngine& real) : real_(real) {}
    void playEffect(const std::string& f) override { record_.playEffect(f), real_.playEffect(f); }
    void stopAllEffects() override { record_.stopAllEffects(), real_.stopAllEffects(); }
    void pauseAllEffects() override { record_.pauseAllEffects(), real_.pauseAllEffects(); }
    void resumeAllEffects() override { record_.resumeAllEffects(), real_.resumeAllEffects(); }
    void pauseMusic() override { record_.pauseMusic(), real_.pauseMusic(); }
    void resumeMusic() override { record_.resumeMusic(), real_.resumeMusic(); }
    void setMusicVolume(float v) override { record_.setMusicVolume(v), real_.setMusicVolume(v); }
    void setEffectsVolume(float v) override { record_.setEffectsVolume(v), real_.setEffectsVolume(v); }
    void speak(const std::string& line) override { record_.speak(line), real_.speak(line); }
    std::vector<std::string>& calls() { return record_.calls; }

private:
    audio::SoundEngine& real_;
    audio::RecordingSoundEngine record_;
};

// The language of the browser's list (navigator.languages), in the player's order.
int browserLanguage() {
    char list[512] = {};
    EM_ASM({
        var langs = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ""];
        stringToUTF8(Array.prototype.join.call(langs, ':'), $0, $1);
    }, list, int(sizeof list));
    const std::vector<std::string> asked{std::string(list)};
    return content::preferredLanguage(asked);
}

struct Page {
    WebSoundEngine webSound{kAssets};
    TeeSound sound{webSound};
    WebHost host;
    render::GlRenderer renderer;
    std::unique_ptr<core::Engine> engine;
    bool testMode = false;
    bool tabHidden = false;
    bool upright = false;  // the page held taller than wide
    std::string scene;     // the running screen's class, as the page last heard it
    bool resting = false;  // whether the game rests, as the page last heard it
    // Level select's pictures, decoded and uploaded as they streamed in (sp_warm); held until
    // a screen past the main one has taken them.
    std::vector<std::shared_ptr<core::Texture>> warm;
    bool soundsDue = false;  // the rest's sounds are in, to be decoded after the next frame
    bool sizeChanged = false;
    bool ended = false;
    int width = 0, height = 0;  // canvas pixels
    double pixelsPerCss = 1;
    double lastFrameMs = -1;
    bool firstFrameMarked = false;
    host::FingerTracker fingers;  // browser touch identifiers -> our small ids; 0 is the mouse
    std::vector<std::array<bool, 17>> padButtons;  // each gamepad's buttons as last sampled
    // The browser shows a page no pad before one has announced itself, and its first sample
    // costs a start-up about a millisecond: pads are sampled from the first announcement on.
    bool padSeen = false;
    host::DumpLog dumps{sound.calls(), host.requests};
    // The settings file's text as last handed to the page's store: any change is a save, also
    // one that leaves its length and time as they were.
    std::string syncedSettings;
    int wordsLanguage = 0;  // the parents' words asked for last; English is in the rest
};

Page* page = nullptr;

bool live() { return page && page->engine && !page->engine->ended(); }

std::string settingsText() {
    std::string why;
    return core::readWholeFile(kSettings, &why, core::kMaxSettingsFileBytes).value_or(std::string());
}

// After a flush has replaced the settings file, the page hands it to its store at once.
void syncSettingsIfChanged() {
    if (page->testMode) return;
    std::string text = settingsText();
    if (text.empty() || text == page->syncedSettings) return;
    page->syncedSettings = std::move(text);
    EM_ASM({ Module.shapeSaveProgress(); });
}

constexpr double kEndSettle = 2.0;  // longer than the main screen's drop-in and grow

void checkEnded() {
    if (!page->engine || !page->engine->ended() || page->ended) return;
    page->ended = true;
    page->engine->settings().flush();
    syncSettingsIfChanged();
    // A page cannot quit: it keeps a calm picture, the screen whole and still (the page dims
    // it and offers to play again), never one frozen half-drawn.
    if (!page->testMode) {
        page->engine->drawStill(kEndSettle);
        emscripten_cancel_main_loop();
    }
    EM_ASM({ Module.shapeEnded(); });
}

// The parents' words in the language in use, other than English, come as a package of their
// own (page/pre.js): asked for once the rest is in (before, it would slow the rest), when the
// Language row changes the language and, with `again`, at a change of screen (the page
// fetches each once, and again after a failed try). The gate also asks for "en": the Language
// row's English pictures of the other languages, shown while a chosen one's words still come.
void askForWords(bool again = false) {
    if (!page->host.restIn || !page->engine) return;
    const auto ask = [](std::string_view code) {
        EM_ASM({ if (Module.shapeWordsWanted) Module.shapeWordsWanted(UTF8ToString($0)); }, std::string(code).c_str());
    };
    if (again && page->scene == "ParentsGate") ask(content::kLanguages[0].code);
    const int language = game::chosenLanguage(game::currentParentOptions());
    if (language == page->wordsLanguage && !again) return;
    page->wordsLanguage = language;
    if (language > 0 && language < content::kLanguageCount) ask(content::kLanguages[size_t(language)].code);
}

// The page keeps the screen awake in levels (page/awake.js): it hears each change of screen,
// and when the game starts or ends a rest (nobody plays).
void tellScene() {
    const core::Layer* screen = page->engine ? page->engine->runningScreen() : nullptr;
    const std::string name = screen ? std::string(screen->screenName()) : std::string();
    if (name != page->scene) {
        page->scene = name;
        if (page->engine) askForWords(true);
        if (page->host.restIn) page->warm.clear();  // the new screen holds what it uses
        EM_ASM({ if (Module.shapeScene) Module.shapeScene(UTF8ToString($0)); }, name.c_str());
    }
    const bool resting = page->engine && page->engine->resting();
    if (resting != page->resting) {
        page->resting = resting;
        EM_ASM({ if (window.shapePuzzle.awake) window.shapePuzzle.awake.rest($0); }, resting ? 1 : 0);
    }
}

// Every handler ends here: whatever the game did may have stored progress or ended it.
void afterInput() {
    if (!page->engine) return;
    syncSettingsIfChanged();
    checkEnded();
    tellScene();
    askForWords();
}

// Hands one input to the game; the main screen's files are there from the start, and what
// leads further waits for the rest in the game itself (WebHost::assetsArrived).
void deliver(const std::function<void()>& input) {
    if (live()) input();
}

void readCanvasSize() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    page->width = std::max(1, int(std::lround(cssWidth * ratio)));
    page->height = std::max(1, int(std::lround(cssHeight * ratio)));
    page->pixelsPerCss = cssWidth > 0 ? page->width / cssWidth : ratio;
    // Setting the size, even to the same, makes the drawing buffer again.
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    if (width != page->width || height != page->height) emscripten_set_canvas_element_size(kCanvas, page->width, page->height);
}

// The window changed size or pixel density: the surface is made anew at the new size and the
// design area stretches over it (exact fit), as on the desktop.
void applySize() {
    page->sizeChanged = false;
    const int oldWidth = page->width, oldHeight = page->height;
    readCanvasSize();
    if (page->width == oldWidth && page->height == oldHeight) return;
    page->engine->setFrameSize({float(page->width), float(page->height)});
    page->renderer.setViewportSize(page->width, page->height);
}

core::Vec2 pixelOf(double cssX, double cssY) {
    return {float(cssX * page->pixelsPerCss), float(cssY * page->pixelsPerCss)};
}

// The page shows a ring filling with the rest's bytes over the pressed button (page/ring.js).
void WebHost::waitingForAssets(core::Vec2 where) {
    waiting = true;
    // Design units to the canvas's CSS pixels, through the engine's own (linear) view mapping.
    const core::Vec2 a = page->engine->viewToDesign({0, 0});
    const core::Vec2 b = page->engine->viewToDesign({float(page->width), float(page->height)});
    const double x = (where.x - a.x) / (b.x - a.x) * page->width / page->pixelsPerCss;
    const double y = (where.y - a.y) / (b.y - a.y) * page->height / page->pixelsPerCss;
    EM_ASM({ if (Module.shapeWaiting) Module.shapeWaiting($0, $1); }, x, y);
}

// Touches as the game gets them; the page's tests may keep a log of each (Module.shapeTouchLog).
void touchesToGame(core::TouchPhase phase, std::vector<core::TouchInput> fingers) {
    if (fingers.empty()) return;
    EM_ASM({
        if (Module.shapeTouchLog) Module.shapeTouchLog.push([$0, $1, $2, $3]);
    }, int(phase), fingers.front().id, fingers.front().pixel.x, fingers.front().pixel.y);
    deliver([phase, fingers = std::move(fingers)] { page->engine->touches(phase, fingers); });
}

// One sample of a finger, the pen or the mouse from page/pointer.js, in the browser's order.
void onPointer(core::TouchPhase phase, bool mouse, std::int64_t pointer, core::Vec2 pixel) {
    if (phase == core::TouchPhase::Began || phase == core::TouchPhase::Ended) unlockSound();
    if (!live()) return;
    std::optional<core::TouchInput> finger;
    if (mouse) finger = page->fingers.mouse(phase, pixel);
    else if (phase == core::TouchPhase::Began) finger = page->fingers.down(pointer, pixel);
    else if (phase == core::TouchPhase::Moved) finger = page->fingers.moved(pointer, pixel);
    else finger = page->fingers.lifted(pointer, pixel);
    if (finger) touchesToGame(phase, {*finger});
    afterInput();
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void*) {
    unlockSound();
    if (!live()) return EM_TRUE;
    core::TouchPhase phase = core::TouchPhase::Moved;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: phase = core::TouchPhase::Began; break;
        case EMSCRIPTEN_EVENT_TOUCHEND: phase = core::TouchPhase::Ended; break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL: phase = core::TouchPhase::Cancelled; break;
        default: break;
    }
    std::vector<core::TouchInput> changed;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        const core::Vec2 pixel = pixelOf(t.clientX, t.clientY);
        changed.push_back(page->fingers.down(t.identifier, pixel));
        if (phase == core::TouchPhase::Ended || phase == core::TouchPhase::Cancelled) page->fingers.forget(t.identifier);
    }
    touchesToGame(phase, std::move(changed));
    afterInput();
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) unlockSound();
    if (!live() || event->button != 0) return EM_FALSE;
    const core::TouchPhase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN   ? core::TouchPhase::Began
                                   : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? core::TouchPhase::Moved
                                                                        : core::TouchPhase::Ended;
    const auto finger = page->fingers.mouse(phase, pixelOf(event->clientX, event->clientY));
    // A second press is still ours; a move or release with the button up is the page's.
    if (!finger) return phase == core::TouchPhase::Began ? EM_TRUE : EM_FALSE;
    touchesToGame(phase, {*finger});
    afterInput();
    return EM_TRUE;
}

void pressBack() {
    if (!live()) return;
    deliver([] { page->engine->backKey(); });
    afterInput();
}

// The browser's key names to the hosts' shared ones (SDL's).
std::string_view sharedKeyName(std::string_view dom) {
    if (dom == "ArrowLeft") return "Left";
    if (dom == "ArrowRight") return "Right";
    if (dom == "ArrowUp") return "Up";
    if (dom == "ArrowDown") return "Down";
    if (dom == "Enter") return "Return";
    if (dom == " ") return "Space";
    if (dom == "Tab" || dom == "Escape" || dom == "Backspace") return dom;
    return "";
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*) {
    unlockSound();
    const std::string dom = event->key;
    const auto key = host::keyNamed(sharedKeyName(dom));
    if (!key) return EM_FALSE;
    if (key->back) {
        if (!event->repeat) pressBack();
        return EM_TRUE;  // Backspace must not go back in the history
    }
    if (!event->repeat && live()) {
        deliver([k = *key] { host::sendKey(*page->engine, k, true); });
        afterInput();
    }
    return EM_TRUE;  // the arrows and Space must not scroll, nor Tab leave the game
}

// The Gamepad API's standard layout, by button index; triggers (6, 7) play no part.
constexpr std::array<std::string_view, 17> kPadButtons{
    "A", "B", "X", "Y", "LeftShoulder", "RightShoulder", "", "", "Back", "Start",
    "LeftStick", "RightStick", "DPadUp", "DPadDown", "DPadLeft", "DPadRight", "Guide"};

// Gamepads have no events of their own for buttons: each frame compares them with the last.
void pollGamepads() {
    if (!page->padSeen || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = std::max(0, emscripten_get_num_gamepads());
    page->padButtons.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        auto& was = page->padButtons[size_t(i)];
        for (size_t b = 0; b < kPadButtons.size() && int(b) < pad.numButtons; ++b) {
            const bool down = pad.digitalButton[b];
            if (down == was[b]) continue;
            was[b] = down;
            const auto key = host::buttonNamed(kPadButtons[b]);
            if (!key) continue;
            unlockSound();
            if (key->back) {
                if (down) pressBack();
                continue;
            }
            deliver([k = *key, down] { host::sendKey(*page->engine, k, down); });
            afterInput();
        }
    }
}

// Fingers down when the page goes away never come up: they end as cancelled, as on the desktop.
void enterBackground() {
    std::vector<core::TouchInput> cancelled;
    if (!page->fingers.enterBackground(cancelled)) return;
    for (const auto& finger : cancelled)
        deliver([finger] { page->engine->touches(core::TouchPhase::Cancelled, {&finger, 1}); });
    deliver([] { page->engine->enterBackground(); });
}

void enterForeground() {
    if (!page->fingers.enterForeground()) return;
    deliver([] { page->engine->enterForeground(); });
    page->lastFrameMs = -1;  // the time away is not game time
}

// A hidden tab and a page held upright both send the game to the background; it comes back
// only when neither holds, and goes on where it was.
void followPause() {
    if (page->tabHidden || page->upright) enterBackground();
    else enterForeground();
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    page->tabHidden = event->hidden;
    followPause();
    afterInput();
    return EM_FALSE;
}

// A lost context (the browser took the GPU back, say in the background) is a lost surface:
// no frames are drawn until it is restored, then every graphics resource is made again, as
// after the repeated surface initialisation of a mobile host.
EM_BOOL onContextLost(int, const void*, void*) {
    page->renderer.setContextAvailable(false);
    return EM_TRUE;  // the browser may restore it
}

EM_BOOL onContextRestored(int, const void*, void*) {
    page->renderer.setContextAvailable(true);
    if (page->engine && !page->engine->ended()) game::onSurfaceCreated(page->width, page->height);
    afterInput();
    return EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    page->sizeChanged = true;
    return EM_FALSE;
}

void markFirstFrame() {
    if (page->firstFrameMarked || page->renderer.framesDrawn() == 0) return;
    page->firstFrameMarked = true;
    EM_ASM({ Module.shapeFirstFrame(); });
}

void preloadSounds();
void tick();

// A press waited for the rest, which is in: its screen opens and is drawn now, in this task,
// not a frame or two later. The wait's timer runs in one frame and the screen it asks for
// comes in the next, so a second frame follows at once, taking no game time.
void goOnAfterWait() {
    page->host.waiting = false;
    if (!live() || page->fingers.inBackground() || page->lastFrameMs < 0) return;
    tick();
    if (live()) page->engine->frame(0);
    afterInput();
}

void tick() {
    if (!live() || page->fingers.inBackground()) return;
    pollGamepads();
    if (!live()) return;
    if (page->sizeChanged) applySize();
    const double now = emscripten_get_now();
    const double dt = page->lastFrameMs < 0 ? page->engine->frameInterval()
                                            : host::frameStep((now - page->lastFrameMs) / 1000, page->engine->frameInterval());
    page->lastFrameMs = now;
    page->engine->frame(dt);
    markFirstFrame();
    afterInput();
    if (page->soundsDue) {
        // In a task of their own, after this frame has gone to the screen.
        page->soundsDue = false;
        emscripten_async_call([](void*) { preloadSounds(); }, nullptr, 0);
    }
}

bool makeContext() {
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    const EGLint configAttributes[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return false;
    EGLSurface surface = eglCreateWindowSurface(display, config, 0, nullptr);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
           eglMakeCurrent(display, surface, surface, context);
}

std::string dumpNow() { return page->dumps.dump(*page->engine, page->engine->time()); }

// The script driver's commands, run at once on the exact 1/60 s clock (test mode).
std::string runScript(const std::string& text) {
    auto parsed = host::parseScript(text, {});
    if (auto* error = std::get_if<host::ScriptError>(&parsed))
        return "script:" + std::to_string(error->line) + ": " + error->message + "\n";
    std::ostringstream out;
    host::CommandHooks hooks;
    hooks.time = [] { return page->engine->time(); };
    // The page's canvas keeps the size the browser gives it, and a new size follows the
    // picture and the touches together, so the surface is made again at that size.
    hooks.surface = [](const host::ScriptCommand&) { game::onSurfaceCreated(page->width, page->height); };
    hooks.printEnd = false;
    host::CommandLoop(*page->engine, page->dumps, out, std::move(hooks))
        .run(std::get<std::vector<host::ScriptCommand>>(parsed));
    markFirstFrame();
    afterInput();
    return out.str();
}

// Decodes the sound files while the first screens run, so no effect waits for its file.
void preloadSounds() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets, error)) {
        const auto ext = entry.path().extension();
        if (ext == ".mp3" || ext == ".wav") page->webSound.preload(entry.path().filename().string());
    }
}

// The page's events, once the first frame is shown (begin): registered in main, they cost the
// start a millisecond or two, and until the first frame the canvas is hidden, with nothing to
// press. What changed meanwhile (the tab hidden, a new size, the context lost) is taken in here.
void listenToThePage() {
    // Pointer Events where the browser has them (page/pointer.js), else touch and mouse events.
    if (!EM_ASM_INT({ return Module.shapePointers ? 1 : 0; })) {
        emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
        emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
        emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
        emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
        emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
        // Moves and the release count wherever the pointer is, as with a held finger.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouse);
    }
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, [](int, const EmscriptenGamepadEvent*, void*) {
        page->padSeen = true;
        return EM_FALSE;
    });
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, onContextRestored);

    page->sizeChanged = true;  // the next frame compares
    if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) page->renderer.setContextAvailable(false);
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS &&
        bool(visibility.hidden) != page->tabHidden) {
        page->tabHidden = visibility.hidden;
        followPause();
        afterInput();
    }
}

// The game's first frame, at the end of main: the page shows the game as soon as it can.
void begin() {
    // A page held upright pauses after the first frame: the picture that says to turn the
    // phone lies over the board (page/upright.js).
    auto pauseIfUpright = [] {
        page->upright = EM_ASM_INT({ return Module.shapeUpright ? 1 : 0; });
        followPause();
    };
    if (page->testMode) {
        listenToThePage();
        pauseIfUpright();
        EM_ASM({ Module.shapeReady(); });
        return;
    }
    // The first frame now, so the page shows the game as soon as it can; the sounds in so far
    // (the main screen's clicks) are decoded once the browser has shown it, long before a child
    // can press anything.
    tick();
    pauseIfUpright();
    emscripten_request_animation_frame([](double, void*) {
        emscripten_async_call([](void*) { preloadSounds(); }, nullptr, 0);
        return EM_FALSE;
    }, nullptr);
    EM_ASM({ Module.shapeReady(); });
    // The frames after it from the next animation frame on: begun at once, the loop's first
    // frame would be drawn over this one before the browser had shown it, and the browser would
    // wait for both.
    emscripten_request_animation_frame([](double, void*) {
        listenToThePage();
        emscripten_set_main_loop(tick, 0, EM_FALSE);
        return EM_FALSE;
    }, nullptr);
}

}  // namespace
}  // namespace web

extern "C" {

// The running game as the script driver's dump prints it; audio and URLs since the last call.
EMSCRIPTEN_KEEPALIVE const char* sp_dump() {
    static std::string text;
    text = web::page && web::page->engine ? web::dumpNow() : "null";
    return text.c_str();
}

// Test mode only: runs script commands, returns their output lines.
EMSCRIPTEN_KEEPALIVE const char* sp_run_script(const char* script) {
    static std::string text;
    if (!web::page || !web::page->testMode) return "sp_run_script: not in test mode\n";
    text = web::runScript(script);
    return text.c_str();
}

// The second data package is in the file system (page/pre.js): screens past the main one
// may open (a Play pressed meanwhile opens level select at the next frame).
// One of level select's pictures is in /assets while the rest still comes (page/pre.js):
// decoded and uploaded now, so opening level select at the last byte costs about a frame.
// Returns whether it did.
EMSCRIPTEN_KEEPALIVE int sp_warm(const char* name) {
    if (!web::page || !web::page->engine || web::page->host.restIn || !name) return 0;
    auto texture = web::page->engine->textures().get(name);
    web::page->renderer.upload(*texture);
    web::page->warm.push_back(std::move(texture));
    return 1;
}

EMSCRIPTEN_KEEPALIVE void sp_rest_in() {
    if (!web::page || web::page->host.restIn) return;
    web::page->host.restIn = true;
    if (web::page->host.waiting) web::goOnAfterWait();
    web::page->soundsDue = true;  // after the frame that opens level select
    web::askForWords(true);
}

// A language's package is written in (page/pre.js): the running screen shows what it brings.
EMSCRIPTEN_KEEPALIVE void sp_assets_added() {
    if (web::live()) game::onAssetsAdded();
}

// A pointer sample (page/pointer.js): phase 0 down, 1 move, 2 up, 3 cancelled; CSS pixels.
EMSCRIPTEN_KEEPALIVE void sp_pointer(int phase, int mouse, double pointer, double cssX, double cssY) {
    if (!web::page || phase < 0 || phase > 3) return;
    web::onPointer(core::TouchPhase(phase), mouse != 0, std::int64_t(pointer), web::pixelOf(cssX, cssY));
}

// The page is held taller than wide (page/upright.js): the game pauses until it is turned.
EMSCRIPTEN_KEEPALIVE void sp_set_upright(int upright) {
    if (!web::page || !web::page->engine) return;
    web::page->upright = upright != 0;
    web::followPause();
    web::afterInput();
}

// IndexedDB could not take the settings file: the game says progress cannot be saved.
EMSCRIPTEN_KEEPALIVE void sp_save_failed(int full) {
    if (web::page && web::page->engine) web::page->engine->settings().reportSaveFailure(full ? ENOSPC : EIO);
}

// Another tab's save, or the page's other store (page/progress.js): a whole settings file, folded
// into this tab's by the store's rule. 0: nothing came of it (or it is damaged); 1: it brought
// something; 3: this tab's file also has more than `text`, and wants saving.
EMSCRIPTEN_KEEPALIVE int sp_take_in(const char* text, int newer) {
    if (!web::page || !web::page->engine || !text) return 0;
    const bool took = web::page->engine->settings().takeIn(text, newer != 0);
    // The page saves what it needs itself: the next input need not save it again.
    web::page->syncedSettings = web::settingsText();
    return (took ? 1 : 0) | (web::page->syncedSettings != text ? 2 : 0);
}

// The history's back (page/pre.js): the Back key. Returns whether the game still runs.
EMSCRIPTEN_KEEPALIVE int sp_back() {
    if (web::page) web::pressBack();
    return web::live() ? 1 : 0;
}

}

int main() {
    using namespace web;
    page = new Page;  // lives as long as the page
    // Marks for the start-up figures of ./bench (hosts/web/bench/start.mjs).
    EM_ASM({ performance.mark('main'); });
    page->testMode = EM_ASM_INT({ return Module.shapeTestMode ? 1 : 0; });
    page->host.restIn = EM_ASM_INT({ return Module.shapeRestIn ? 1 : 0; });
    if (!makeContext()) {
        EM_ASM({ Module.shapeNoWebGL(); });
        return 0;
    }
    // The context may have been lost before the game started (the page made it): nothing is
    // drawn until the browser restores it, then everything is made again (onContextRestored).
    if (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context())) page->renderer.setContextAvailable(false);
    EM_ASM({ performance.mark('context'); });
    readCanvasSize();
    page->renderer.setViewportSize(page->width, page->height);
    // The browser's GPU process compiles while the game builds its first screen.
    page->renderer.prepare();
    EM_ASM({ performance.mark('prepared'); });

    host::GameStart start;
    start.config.assetRoot = kAssets;
    if (!page->testMode) start.config.settingsFile = kSettings;  // tests of drawing never touch the player's progress
    start.services.sound = &page->sound;
    start.services.host = &page->host;
    start.services.renderer = &page->renderer;
    const int seed = EM_ASM_INT({ return Module.shapeSeed | 0; });
    if (seed) start.services.random = core::seededRandom(uint64_t(seed));
    start.width = page->width;
    start.height = page->height;
    start.level = EM_ASM_INT({ return Module.shapeLevel | 0; });
    game::setDeviceLanguage(browserLanguage());
    page->engine = host::startGame(std::move(start));
    EM_ASM({ performance.mark('launched'); });
    // With Voice on, its language's lines start on their way at once, behind the game.
    if (const game::ParentOptions options = game::currentParentOptions(); options.voice) {
        const std::string code(content::kLanguages[size_t(game::chosenLanguage(options))].code);
        EM_ASM({ if (Module.shapeVoiceWanted) Module.shapeVoiceWanted(UTF8ToString($0)); }, code.c_str());
    }
    // The page's store read the file in before main; its other copies go in now (and what
    // that changes is saved by the page). What is on disk then is what the store holds.
    if (!page->testMode) {
        EM_ASM({ Module.shapeProgressStarted(); });
        page->syncedSettings = settingsText();
    }

    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) page->tabHidden = visibility.hidden;
    followPause();
    tellScene();

    begin();
    return 0;
}
