#include "runtime/sdl_platform.h"

#include <SDL/SDL.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "runtime/music.h"

namespace {

volatile std::sig_atomic_t quitSignalled = 0;

void onQuitSignal(int) { quitSignalled = 1; }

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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "nimbus-vale: cannot open the display: %s\n", SDL_GetError());
        return false;
    }
    // SDL installs its own SIGINT/SIGTERM handlers; ours replace them so a
    // signal is seen in the very next frame, whatever is queued.
    installQuitSignals();
    SDL_ShowCursor(SDL_DISABLE);
    if (SDL_SetVideoMode(640, 480, 0, fullscreen ? SDL_OPENGL | SDL_FULLSCREEN : SDL_OPENGL) == nullptr) {
        std::fprintf(stderr, "nimbus-vale: cannot open the display: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_WM_SetCaption("Nimbus Vale", nullptr);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return true;
}

void SdlPlatform::openMusic() { ::openMusic(executableDirectory() + "music.xm"); }

void SdlPlatform::registerShutdown() { std::atexit(SDL_Quit); }

void SdlPlatform::startMusic(std::int32_t startMs) { ::startMusic(startMs); }

bool SdlPlatform::interrupted() const { return quitSignalled != 0; }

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

void SdlPlatform::trace(const char* what) {
    static const bool enabled = [] {
        const char* v = std::getenv("NIMBUS_VALE_TRACE");
        return v != nullptr && *v != '\0' && *v != '0';
    }();
    if (enabled) std::fprintf(stderr, "nimbus-vale: %s\n", what);
}

void SdlPlatform::swapBuffers() { SDL_GL_SwapBuffers(); }

void SdlPlatform::warpMouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

// Unsigned arithmetic: frame() - start() is the elapsed time plus startMs.
std::uint32_t SdlClock::start() { return SDL_GetTicks() - static_cast<std::uint32_t>(startMs_); }

std::uint32_t SdlClock::frame() { return SDL_GetTicks(); }
