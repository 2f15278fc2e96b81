#include "runtime/platform/web_platform.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cstdio>
#include <cstring>

#include "engine/frame.h"
#include "engine/gl1/gl1.h"
#include "runtime/play/gl_state.h"

namespace {

// The controls asked for since the frames last took them, in a ring, so a
// press costs no allocation; far more than a frame's worth fit.
struct KeyPress {
    ControlKey key;
    bool repeat;
};
constexpr int kKeyQueueSize = 1024;
KeyPress keyQueue[kKeyQueueSize];
int keyHead = 0;
int keyCount = 0;

// The live controls by the names the page's keys and buttons give them
// (page.js maps keys to these; the page acts on its own ones, such as full
// screen, itself).
bool controlFor(const char* name, ControlKey& key) {
    static const struct {
        const char* name;
        ControlKey key;
    } table[] = {
        {"pause", ControlKey::Pause},          {"back-1s", ControlKey::Back1s},
        {"forward-1s", ControlKey::Forward1s}, {"back-10s", ControlKey::Back10s},
        {"forward-10s", ControlKey::Forward10s}, {"previous-window", ControlKey::PrevWindow},
        {"next-window", ControlKey::NextWindow}, {"home", ControlKey::Home},
        {"loop", ControlKey::Loop},            {"overlay", ControlKey::Overlay},
    };
    for (const auto& row : table) {
        if (std::strcmp(name, row.name) == 0) {
            key = row.key;
            return true;
        }
    }
    return false;
}

bool takeKey(KeyPress& press) {
    if (keyCount == 0) return false;
    press = keyQueue[keyHead];
    keyHead = (keyHead + 1) % kKeyQueueSize;
    --keyCount;
    return true;
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE openContext = 0;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void nvControl(const char* name, int repeat) {
    KeyPress press{ControlKey::None, repeat != 0};
    if (!controlFor(name, press.key)) return;
    if (press.repeat && !controlKeyRepeats(press.key)) return;
    // A held key acts at most once a frame: a repeat waiting already is enough.
    for (int i = 0; i < keyCount && press.repeat; ++i) {
        const KeyPress& queued = keyQueue[(keyHead + i) % kKeyQueueSize];
        if (queued.repeat && queued.key == press.key) return;
    }
    if (keyCount < kKeyQueueSize) {
        keyQueue[(keyHead + keyCount) % kKeyQueueSize] = press;
        ++keyCount;
    }
}

bool WebPlatform::openDisplay() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // A still is read after its frame's callback, so the drawing must stay.
    attributes.preserveDrawingBuffer = still ? EM_TRUE : EM_FALSE;
    if (openContext <= 0) openContext = emscripten_webgl_create_context("#canvas", &attributes);
    if (openContext <= 0) {
        nvPageNoWebGl2();
        return false;
    }
    emscripten_webgl_make_context_current(openContext);
    if (!gl1::init(emscripten_webgl_get_proc_address)) {
        nvPageNoWebGl2();
        return false;
    }
    // The canvas's size can only be checked against the drawing buffer once
    // the context is there.
    if (!still) nvPageFitCanvas();
    const int w = nvPageCanvasWidth();
    const int h = nvPageCanvasHeight();
    frameGeometry = fitFrame(w, h);
    std::printf("nimbus-vale: frame %dx%d, picture %dx%d\n", w, h, frameGeometry.pictureWidth,
                frameGeometry.pictureHeight);
    return true;
}

void WebPlatform::followCanvas() {
    nvPageFitCanvas();
    const int w = nvPageCanvasWidth();
    const int h = nvPageCanvasHeight();
    if (w == frameGeometry.width && h == frameGeometry.height) return;
    frameGeometry = fitFrame(w, h);
    setFrameGlState();
}

void WebPlatform::cueMusic(std::int32_t ms) {
    if (!still) nvPageCueMusic(ms);
}

void WebPlatform::startMusic() {
    if (!still) nvPageStartMusic();
}

void WebPlatform::closeMusic() {
    if (!still) nvPageStopMusic();
}

void WebPlatform::swapBuffers() { gl1::flush(); }

// The page never ends a run: Escape is the browser's, for leaving full screen.
InputEvent WebPlatform::pollEvent() {
    KeyPress press{};
    return takeKey(press) ? InputEvent::Other : InputEvent::None;
}

InputEvent WebPlatform::pollControlEvent(ControlKey& key) {
    key = ControlKey::None;
    KeyPress press{};
    if (!takeKey(press)) return InputEvent::None;
    key = press.key;
    return InputEvent::Other;
}

namespace {

std::uint32_t ticks(double ms) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(ms)); }

}  // namespace

// Unsigned arithmetic, as the tick counter's: frame() - start() is the time heard.
std::uint32_t AudioClock::start() { return ticks(nvPageMusicStartMs()) - static_cast<std::uint32_t>(startMs_); }

// Until the music just started is heard, the picture waits at its start.
std::uint32_t AudioClock::frame() {
    const double started = nvPageMusicStartMs();
    const double output = nvPageClockMs();
    return ticks(started > output ? started : output);
}

std::uint32_t AudioClock::now(std::uint32_t) { return frame(); }
