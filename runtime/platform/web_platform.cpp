#include "runtime/platform/web_platform.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cstdio>
#include <cstring>

#include "engine/frame.h"
#include "engine/gl1/gl1.h"
#include "runtime/play/gl_state.h"
#include "runtime/play/keys.h"

namespace {

// The page's keys, as the one key table reads them, in the order they came.
KeyQueue pageKeys(KeyPlace::Page);

// The key a browser names by its code (KeyboardEvent.code: where it sits,
// whatever the layout prints on it); Other for the rest.
Key keyOfCode(const char* code, bool shift) {
    static const struct {
        const char* code;
        Key key;
    } table[] = {
        {"Escape", Key::Escape},       {"Space", Key::Space},
        {"ArrowLeft", Key::Left},      {"ArrowRight", Key::Right},
        {"ArrowDown", Key::Down},      {"ArrowUp", Key::Up},
        {"PageUp", Key::PageUp},       {"PageDown", Key::PageDown},
        {"Home", Key::Home},           {"KeyL", Key::L},
        {"KeyT", Key::T},              {"F12", Key::F12},
        {"KeyK", Key::K},              {"KeyJ", Key::J},
        {"MediaPlayPause", Key::MediaPlayPause}, {"MediaTrackPrevious", Key::MediaPrevious},
        {"MediaTrackNext", Key::MediaNext},
    };
    for (const auto& row : table) {
        if (std::strcmp(code, row.code) != 0) continue;
        return row.key == Key::L && shift ? Key::ShiftL : row.key;
    }
    return Key::Other;
}

// The live controls by the names the page's buttons give them.
const struct {
    const char* name;
    ControlKey control;
} kControlNames[] = {
    {"pause", ControlKey::Pause},          {"back-1s", ControlKey::Back1s},
    {"forward-1s", ControlKey::Forward1s}, {"back-10s", ControlKey::Back10s},
    {"forward-10s", ControlKey::Forward10s}, {"previous-window", ControlKey::PrevWindow},
    {"next-window", ControlKey::NextWindow}, {"home", ControlKey::Home},
    {"loop", ControlKey::Loop},            {"overlay", ControlKey::Overlay},
};

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE openContext = 0;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* nvKeyControl(const char* code, int shift) {
    const ControlKey control = controlOf(keyOfCode(code, shift != 0), KeyPlace::Page);
    for (const auto& row : kControlNames) {
        if (row.control == control) return row.name;
    }
    return "";
}

extern "C" EMSCRIPTEN_KEEPALIVE void nvKey(const char* code, int down, int shift) {
    const Key key = keyOfCode(code, shift != 0);
    if (down != 0) {
        if (key != Key::Other) pageKeys.push({key, true});
        return;
    }
    // A release lets go of the key whatever Shift did meanwhile: L pressed
    // with Shift may come up without it.
    if (key == Key::L || key == Key::ShiftL) {
        pageKeys.push({Key::L, false});
        pageKeys.push({Key::ShiftL, false});
    } else if (key != Key::Other) {
        pageKeys.push({key, false});
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void nvControl(const char* name) {
    for (const auto& row : kControlNames) {
        if (std::strcmp(name, row.name) != 0) continue;
        // A button is its control's key pressed and let go, in order with the keys.
        for (int i = 0; i < kKeyRowCount; ++i) {
            const KeyRow& key = kKeyRows[i];
            if (key.control != row.control || !keyActsOn(key.place, KeyPlace::Page)) continue;
            pageKeys.push({key.key, true});
            pageKeys.push({key.key, false});
            return;
        }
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
    ControlKey ignored = ControlKey::None;
    return pageKeys.take(ignored);
}

InputEvent WebPlatform::pollControlEvent(ControlKey& key) { return pageKeys.take(key); }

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
