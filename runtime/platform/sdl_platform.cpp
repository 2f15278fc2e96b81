#include "runtime/platform/sdl_platform.h"

#include <SDL/SDL.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gl.h"
#include "runtime/platform/display_lost.h"
#include "runtime/platform/frame_image.h"
#include "runtime/audio/music.h"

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

ControlKey controlFor(SDLKey sym) {
    switch (sym) {
        case SDLK_SPACE: return ControlKey::Pause;
        case SDLK_LEFT: return ControlKey::Back1s;
        case SDLK_RIGHT: return ControlKey::Forward1s;
        case SDLK_DOWN: return ControlKey::Back10s;
        case SDLK_UP: return ControlKey::Forward10s;
        case SDLK_PAGEUP: return ControlKey::PrevWindow;
        case SDLK_PAGEDOWN: return ControlKey::NextWindow;
        case SDLK_HOME: return ControlKey::Home;
        case SDLK_l: return ControlKey::Loop;
        case SDLK_t: return ControlKey::Overlay;
        case SDLK_F12: return ControlKey::Screenshot;
        default: return ControlKey::None;
    }
}

// Keys whose repeats act: the steps and window jumps. A held toggle acts once.
bool repeats(ControlKey key) {
    switch (key) {
        case ControlKey::Back1s:
        case ControlKey::Forward1s:
        case ControlKey::Back10s:
        case ControlKey::Forward10s:
        case ControlKey::PrevWindow:
        case ControlKey::NextWindow: return true;
        default: return false;
    }
}

// Removes from the queue the repeats of `sym` that wait behind the one just
// taken (up to its release), so a held key acts at most once a frame and a
// slow frame leaves no backlog of steps.
void dropQueuedRepeats(SDLKey sym) {
    SDL_Event queued[64];
    const int n = SDL_PeepEvents(queued, 64, SDL_GETEVENT, SDL_ALLEVENTS);
    if (n <= 0) return;
    SDL_Event kept[64];
    int keptCount = 0;
    bool released = false;
    for (int i = 0; i < n; ++i) {
        const SDL_Event& e = queued[i];
        const bool same = (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.keysym.sym == sym;
        if (same && e.type == SDL_KEYUP) released = true;
        if (same && e.type == SDL_KEYDOWN && !released) continue;
        kept[keptCount++] = e;
    }
    if (keptCount > 0) SDL_PeepEvents(kept, keptCount, SDL_ADDEVENT, 0);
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
    if (controls) SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return true;
}

void SdlPlatform::openMusic() { ::openMusic(executableDirectory() + "music.xm"); }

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
    SDL_Event event;
    InputEvent result = InputEvent::None;
    if (SDL_PollEvent(&event) != 0) {
        result = InputEvent::Other;
        if (event.type == SDL_QUIT) result = InputEvent::Quit;
        if (event.type == SDL_KEYDOWN) {
            const SDLKey sym = event.key.keysym.sym;
            const bool repeat = sym < SDLK_LAST && held_[sym];
            if (sym < SDLK_LAST) held_[sym] = true;
            if (sym == SDLK_ESCAPE) {
                result = InputEvent::Quit;
            } else {
                const ControlKey k = controlFor(sym);
                if (!repeat || repeats(k)) key = k;
                if (repeat) dropQueuedRepeats(sym);
            }
        } else if (event.type == SDL_KEYUP && event.key.keysym.sym < SDLK_LAST) {
            held_[event.key.keysym.sym] = false;
        }
    }
    if (quitSignalled != 0) result = InputEvent::Quit;
    return result;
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

void SdlPlatform::swapBuffers() { SDL_GL_SwapBuffers(); }

void SdlPlatform::warpMouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

// Unsigned arithmetic: frame() - start() is the elapsed time plus startMs.
std::uint32_t SdlClock::start() { return SDL_GetTicks() - static_cast<std::uint32_t>(startMs_); }

std::uint32_t SdlClock::frame() { return SDL_GetTicks(); }

std::uint32_t SdlClock::now(std::uint32_t) { return SDL_GetTicks(); }
