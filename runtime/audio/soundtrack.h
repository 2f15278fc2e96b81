// The soundtrack rendered offline, through the same mixer that plays it live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/audio/music.h"

struct RenderedAudio {
    int rate = 0;                      // sample frames per second
    std::vector<std::int16_t> frames;  // interleaved stereo, host byte order
};

// Mixes the module at `path` from its start, as the demo plays it, at `rate`
// (the rate the mixer gives for it is out.rate), and keeps the stereo frames
// from startMs to endMs. It opens no audio device: it sets up the module
// player itself, as the mixer would, and mixes the frames as fast as it can.
// Returns false with a reason when the module cannot be played, or when the
// mixer is open (it drives the same player).
bool renderSoundtrack(const std::string& path, std::int32_t startMs, std::int32_t endMs, RenderedAudio& out,
                      std::string& error, int rate = kCaptureAudioRate);
// The same from a module already read and checked (readModuleFile).
bool renderSoundtrackOf(const std::vector<std::uint8_t>& module, std::int32_t startMs, std::int32_t endMs,
                        RenderedAudio& out, std::string& error, int rate = kCaptureAudioRate);

// The sample frames a soundtrack from startMs to endMs holds at `rate`.
std::size_t soundtrackFrames(std::int32_t startMs, std::int32_t endMs, int rate);

// Cuts the soundtrack to its first `ms` milliseconds; a shorter one stays as it is.
void keepSoundtrackMs(RenderedAudio& audio, std::int64_t ms);

// 16-bit stereo PCM as the bytes of a WAV file (for a pipe or a file).
std::vector<unsigned char> wavBytes(const RenderedAudio& audio);
// Writes those bytes as a file; false with "PATH: <reason>".
bool writeWav(const std::string& path, const RenderedAudio& audio, std::string& error);
// Reads a stereo 16-bit WAV such as writeWav writes; false with a reason.
bool readWav(const std::string& path, RenderedAudio& audio, std::string& error);
