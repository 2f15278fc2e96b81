// The music a capture's soundtrack is made from: music.xm beside the program,
// read and checked once before anything is drawn, and named in a part's tag
// by its checksum, so parts made from other music never join.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/audio/soundtrack.h"

struct CaptureMusic {
    std::vector<std::uint8_t> module;  // the checked module; empty without music
    std::string id;                    // SHA-256 of the module, or kNoMusic (parts.h)
};

// Reads the music beside the program; with `wanted` false (--no-music) none.
// False with "PATH: <reason>" when it is wanted and cannot be loaded.
bool loadCaptureMusic(bool wanted, CaptureMusic& music, std::string& error);

// The soundtrack from startMs to endMs: the music's, or silence without music.
// False with a reason when the music cannot be mixed.
bool captureSoundtrack(const CaptureMusic& music, std::int32_t startMs, std::int32_t endMs, RenderedAudio& audio,
                       std::string& error);
