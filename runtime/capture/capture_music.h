// The music a capture's soundtrack is made from: music.xm beside the program,
// read and checked once before anything is drawn, and named in a part's tag
// by its checksum, so parts made from other music never join.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/audio/soundtrack.h"
#include "runtime/play/frame_timing.h"

struct CaptureMusic {
    std::vector<std::uint8_t> module;  // the checked module; empty without music
    std::string id;                    // SHA-256 of the module, or kNoMusic (parts.h)
    // The ffmpeg that time-stretches the soundtrack of a capture at another
    // speed than the demo's own (its atempo filter keeps the pitch).
    std::string ffmpeg;
};

// Whether a capture of `timing` needs ffmpeg for its soundtrack: music at
// another speed than the demo's own.
bool soundtrackNeedsFfmpeg(const CaptureMusic& music, const FrameTiming& timing);

// Reads the music beside the program; with `wanted` false (--no-music) none.
// False with "PATH: <reason>" when it is wanted and cannot be loaded.
bool loadCaptureMusic(bool wanted, CaptureMusic& music, std::string& error);

// The soundtrack of the frames of `timing`, from the first one's demo time to
// where the frame after the last would be: the music's, or silence without
// music. At another speed the music of that span is time-stretched to the
// frames' time in the output, to the sample. False with a reason when the
// music cannot be mixed or stretched.
bool captureSoundtrack(const CaptureMusic& music, const FrameTiming& timing, RenderedAudio& audio, std::string& error);

// The sample frames that soundtrack holds at `rate`: the frames' time in the output.
std::size_t captureSoundtrackFrames(const FrameTiming& timing, int rate);
