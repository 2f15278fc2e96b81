#include "runtime/platform/web_platform.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cstdio>
#include <cstring>

#include "engine/frame.h"
#include "engine/gl1/gl1.h"

namespace {

// The keys pressed since the frames last took them, in a ring, so a key
// costs no allocation; far more than a frame's worth of keys fit. Escape is
// kept apart: a quit comes before any key still waiting.
struct KeyPress {
    ControlKey key;
    bool repeat;
};
constexpr int kKeyQueueSize = 1024;
KeyPress keyQueue[kKeyQueueSize];
int keyHead = 0;
int keyCount = 0;
bool quitPressed = false;

// The live controls' keys, as the native program's: the codes name the key's
// place, whatever the keyboard's layout prints on it.
bool controlFor(const char* code, ControlKey& key) {
    static const struct {
        const char* code;
        ControlKey key;
    } table[] = {
        {"Space", ControlKey::Pause},        {"ArrowLeft", ControlKey::Back1s},
        {"ArrowRight", ControlKey::Forward1s}, {"ArrowDown", ControlKey::Back10s},
        {"ArrowUp", ControlKey::Forward10s},  {"PageUp", ControlKey::PrevWindow},
        {"PageDown", ControlKey::NextWindow}, {"Home", ControlKey::Home},
        {"KeyL", ControlKey::Loop},           {"KeyT", ControlKey::Overlay},
    };
    for (const auto& row : table) {
        if (std::strcmp(code, row.code) == 0) {
            key = row.key;
            return true;
        }
    }
    return false;
}


EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    if (std::strcmp(e->code, "Escape") == 0) {
        quitPressed = true;
        return EM_TRUE;
    }
    KeyPress press{ControlKey::None, e->repeat != 0};
    if (!controlFor(e->code, press.key)) return EM_FALSE;  // the browser's own key
    if (press.repeat && !controlKeyRepeats(press.key)) return EM_TRUE;
    // A held key acts at most once a frame: a repeat waiting already is enough.
    for (int i = 0; i < keyCount && press.repeat; ++i) {
        const KeyPress& queued = keyQueue[(keyHead + i) % kKeyQueueSize];
        if (queued.repeat && queued.key == press.key) return EM_TRUE;
    }
    if (keyCount < kKeyQueueSize) {
        keyQueue[(keyHead + keyCount) % kKeyQueueSize] = press;
        ++keyCount;
    }
    return EM_TRUE;
}

bool takeKey(KeyPress& press) {
    if (keyCount == 0) return false;
    press = keyQueue[keyHead];
    keyHead = (keyHead + 1) % kKeyQueueSize;
    --keyCount;
    return true;
}

}  // namespace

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
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        nvPageNoWebGl2();
        return false;
    }
    emscripten_webgl_make_context_current(context);
    if (!gl1::init(emscripten_webgl_get_proc_address)) {
        nvPageNoWebGl2();
        return false;
    }
    const int w = nvPageCanvasWidth();
    const int h = nvPageCanvasHeight();
    frameGeometry = fitFrame(w, h);
    std::printf("nimbus-vale: frame %dx%d, picture %dx%d\n", w, h, frameGeometry.pictureWidth,
                frameGeometry.pictureHeight);
    if (!still) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKeyDown);
    return true;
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

InputEvent WebPlatform::pollEvent() {
    if (quitPressed) return InputEvent::Quit;
    KeyPress press{};
    return takeKey(press) ? InputEvent::Other : InputEvent::None;
}

InputEvent WebPlatform::pollControlEvent(ControlKey& key) {
    key = ControlKey::None;
    if (quitPressed) return InputEvent::Quit;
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
