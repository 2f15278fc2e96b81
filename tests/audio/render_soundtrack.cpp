// Writes the whole soundtrack as a capture mixes it, for the soundtrack's checks.
//   nv_render_soundtrack MUSIC.xm OUT.wav
#include <cstdio>
#include <string>

#include "runtime/audio/soundtrack.h"
#include "runtime/play/timeline.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nv_render_soundtrack MUSIC.xm OUT.wav\n");
        return 2;
    }
    RenderedAudio audio;
    std::string error;
    if (!renderSoundtrack(argv[1], 0, kRunEndMs, audio, error) || !writeWav(argv[2], audio, error)) {
        std::fprintf(stderr, "nv_render_soundtrack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
