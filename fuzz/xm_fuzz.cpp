// libFuzzer target: the music check, then the mixer's load of whatever passes it,
// through the very code the demo uses (ModuleMusic::loadBytes).
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/audio/music.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16MSB, 2, 4096) != 0) {
        std::fprintf(stderr, "xm_fuzz: no audio: %s\n", SDL_GetError());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ModuleMusic module;
    std::string error;
    module.loadBytes(std::vector<std::uint8_t>(data, data + size), "fuzz.xm", error);
    module.release();
    return 0;
}
