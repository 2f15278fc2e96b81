#include "runtime/platform/sdl_platform.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/gl.h"
#include "runtime/platform/display_lost.h"
#include "runtime/platform/frame_image.h"
#include "runtime/platform/wayland_seat.h"
#include "runtime/audio/music.h"
#include "runtime/play/keys.h"
#include "runtime/sys/executable.h"

namespace {

volatile std::sig_atomic_t quitSignalled = 0;

void onQuitSignal(int) { quitSignalled = 1; }

// NIMBUS_VALE_TRACE set (and not 0): the run's steps on stderr.
bool traceRequested() {
    static const bool enabled = [] {
        const char* v = std::getenv("NIMBUS_VALE_TRACE");
        return v != nullptr && *v != '\0' && *v != '0';
    }();
    return enabled;
}

// The key SDL names, as the key table knows it.
Key keyOf(SDLKey sym) {
    switch (sym) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_DOWN: return Key::Down;
        case SDLK_UP: return Key::Up;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_HOME: return Key::Home;
        case SDLK_l: return Key::L;
        case SDLK_t: return Key::T;
        case SDLK_h: return Key::H;
        case SDLK_F12: return Key::F12;
        default: return Key::Other;
    }
}

// The key presses and releases of the live controls, in the order they came.
// SDL 1.2's own queue holds 128 events and drops what comes past them: a burst
// of keys typed during a jump's replay (a second or more) overflowed it, and
// the Escape or F12 at the burst's end was the one lost. The event filter
// takes every key into this queue instead, as SDL reads them from the display.
KeyQueue controlKeys(KeyPlace::Native);

// Takes a quit request or a key into the queue; false for any other event.
bool storeControlEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
        controlKeys.requestQuit();
        return true;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    controlKeys.push(KeyEvent{keyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN});
    return true;
}

// SDL calls it for each event before queueing it; 0 keeps it out of the queue.
int filterControlEvent(const SDL_Event* e) { return storeControlEvent(*e) ? 0 : 1; }

// Mesa's renderers that draw on the CPU: llvmpipe, softpipe and the old swrast.
bool softwareRenderer(const char* renderer) {
    return std::strstr(renderer, "llvmpipe") != nullptr || std::strstr(renderer, "softpipe") != nullptr ||
           std::strstr(renderer, "Software Rasterizer") != nullptr;
}

// The GL attributes asked of the next mode: samples per pixel (0: none), and a
// 24-bit depth buffer wherever the demo runs: drivers differ in what they give
// by default (16 bits headless, often 24 on a desktop), and the scenes
// depth-test over a range of 0.5 to 14 000.
void setGlAttributes(int samples) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

}  // namespace

void installQuitSignals() {
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool SdlPlatform::openDisplay() {
    // Without a usable audio device SDL refuses the combined start; the
    // display alone is enough, and the music then reports the audio failure.
    std::string seatless;
    if (waylandWithoutSeat(seatless)) {
        std::fprintf(stderr, "nimbus-vale: cannot open the display: %s\n", seatless.c_str());
        return false;
    }
    bool started;
    {
        const QuietAlsa quiet;
        started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0 || SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        std::fprintf(stderr, "nimbus-vale: cannot open the display: %s\n", SDL_GetError());
        return false;
    }
    // SDL installs its own SIGINT/SIGTERM handlers; ours replace them so a
    // signal is seen in the very next frame, whatever is queued.
    if (quitSignals) installQuitSignals();
    SDL_ShowCursor(SDL_DISABLE);
    std::int32_t w = width, h = height;
    if (nativeSize) {
        // Before the first mode is set, the current mode is the desktop's.
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (info != nullptr && info->current_w > 0 && info->current_h > 0) {
            w = info->current_w;
            h = info->current_h;
        }
    }
    const Uint32 flags = fullscreen ? SDL_OPENGL | SDL_FULLSCREEN : SDL_OPENGL;
    setGlAttributes(msaa);
    SDL_Surface* screen = SDL_SetVideoMode(w, h, 0, flags);
    if (screen == nullptr && msaa > 0) {
        // Fewer samples, down to none. A failed mode leaves the video
        // subsystem unable to open another (the GL config it chose sticks),
        // so each try starts it afresh.
        int samples = msaa / 2;
        for (; screen == nullptr && samples >= 0; samples = samples > 2 ? samples / 2 : samples - 2) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) break;
            SDL_ShowCursor(SDL_DISABLE);
            setGlAttributes(samples);
            screen = SDL_SetVideoMode(w, h, 0, flags);
            if (screen != nullptr) break;
        }
        if (screen != nullptr && samples > 0) {
            std::fprintf(stderr, "nimbus-vale: no %d-sample display here; playing with %d samples per pixel\n", msaa,
                         samples);
        } else if (screen != nullptr) {
            std::fprintf(stderr, "nimbus-vale: no %d-sample display here; playing without multisampling\n", msaa);
        }
    }
    // The GL is known only once a mode is open.
    if (screen != nullptr && designSizeOnSoftwareGl && (w != kPictureDesignWidth || h != kPictureDesignHeight)) {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (renderer != nullptr && softwareRenderer(renderer)) {
            std::fprintf(stderr,
                         "nimbus-vale: software GL (%s): playing 640x480 scaled up, to keep the frame rate; "
                         "--size native draws %dx%d\n",
                         renderer, w, h);
            w = kPictureDesignWidth;
            h = kPictureDesignHeight;
            screen = SDL_SetVideoMode(w, h, 0, flags);
        }
    }
    if (screen == nullptr) {
        std::fprintf(stderr, "nimbus-vale: cannot open the display: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    if (w != kPictureDesignWidth || h != kPictureDesignHeight) {
        // The GL's own limits, known only now that it is open.
        GLint viewport[2] = {0, 0};
        GLint renderbuffer = 0;
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        while (glGetError() != GL_NO_ERROR) {
        }
        const GLint limitW = renderbuffer > 0 ? std::min(viewport[0], renderbuffer) : viewport[0];
        const GLint limitH = renderbuffer > 0 ? std::min(viewport[1], renderbuffer) : viewport[1];
        if (w > limitW || h > limitH) {
            std::fprintf(stderr, "nimbus-vale: --size %dx%d: this GL draws at most %dx%d pixels\n", w, h, limitW,
                         limitH);
            sizeRejected_ = true;
            SDL_Quit();
            return false;
        }
    }
    // After the mode is set, so that it replaces any handler SDL set on the way.
    endRunWhenDisplayLost();
    frameGeometry = fitFrame(w, h);
    char note[96];
    std::snprintf(note, sizeof note, "frame %dx%d, picture %dx%d at %d,%d", w, h, frameGeometry.pictureWidth,
                  frameGeometry.pictureHeight, frameGeometry.pictureX, frameGeometry.pictureY);
    if (traceRequested()) std::fprintf(stderr, "nimbus-vale: %s\n", note);
    SDL_WM_SetCaption("Nimbus Vale", nullptr);
    if (controls) {
        SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
        SDL_SetEventFilter(filterControlEvent);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return true;
}

void SdlPlatform::openMusic() {
    if (music) ::openMusic(executableDirectory() + "music.xm");
}

void SdlPlatform::registerShutdown() { std::atexit(SDL_Quit); }

void SdlPlatform::cueMusic(std::int32_t ms) { ::cueMusic(ms); }

void SdlPlatform::startMusic() { ::startMusic(); }

void SdlPlatform::closeMusic() { ::closeMusic(); }

InputEvent SdlPlatform::pollEvent() {
    SDL_Event event;
    InputEvent result = InputEvent::None;
    if (SDL_PollEvent(&event) != 0) {
        const bool escape = event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
        result = escape || event.type == SDL_QUIT ? InputEvent::Quit : InputEvent::Other;
    }
    if (quitSignalled != 0) result = InputEvent::Quit;
    return result;
}

InputEvent SdlPlatform::pollControlEvent(ControlKey& key) {
    key = ControlKey::None;
    // Reads what the display has (the filter stores the keys as they come)
    // and empties SDL's queue of the rest: events pushed past the filter are
    // stored here, the others are of no use to the controls.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) storeControlEvent(event);
    if (quitSignalled != 0) return InputEvent::Quit;
    return controlKeys.take(key);
}

void SdlPlatform::saveScreenshot(std::int32_t timeMs) {
    char name[48];
    std::snprintf(name, sizeof(name), "nimbus-vale-%06d.png", static_cast<int>(timeMs));
    std::string error;
    if (saveFramePng(name, error)) {
        std::fprintf(stderr, "nimbus-vale: saved %s\n", name);
    } else {
        std::fprintf(stderr, "nimbus-vale: cannot write the picture: %s\n", error.c_str());
    }
}

void SdlPlatform::trace(const char* what) {
    if (traceRequested()) std::fprintf(stderr, "nimbus-vale: %s\n", what);
}

void SdlPlatform::swapBuffers() {
    // The program's GL entry points hold the last blocks until a GL call
    // (engine/gl_arrays); the swap is SDL's, so it gets one first.
    glFlush();
    SDL_GL_SwapBuffers();
}

void SdlPlatform::warpMouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

// Unsigned arithmetic: frame() - start() is the elapsed time plus startMs.
std::uint32_t SdlClock::start() { return SDL_GetTicks() - static_cast<std::uint32_t>(startMs_); }

std::uint32_t SdlClock::frame() { return SDL_GetTicks(); }

std::uint32_t SdlClock::now(std::uint32_t) { return SDL_GetTicks(); }
