// What a capture can write, chosen by the name given to --capture: the one
// table the option parser, --help and the sinks read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CaptureKind {
    None,       // play on the display
    Video,      // a video file through ffmpeg
    Shot,       // one .png of the --start moment
    Directory,  // PNG frames and a WAV of the soundtrack
};

struct CaptureFormat {
    const char* suffix;      // lower case, with its dot; matched in any letter case
    CaptureKind kind;        // Video or Shot
    const char* muxer;       // ffmpeg's name for the container (videos)
    const char* videoCodec;  // ffmpeg's arguments for the frames, split at spaces
    const char* audioCodec;  // and for the soundtrack
};

extern const CaptureFormat kCaptureFormats[];
extern const int kCaptureFormatCount;

// The row whose suffix ends `out`, in any letter case; nullptr when none does.
const CaptureFormat* captureFormatFor(const std::string& out);

// The suffixes of one kind (None: of every row) for messages and --help:
// ".mp4, .mkv or .webm".
std::string captureSuffixList(CaptureKind kind);

// An argument string of the table, split at its spaces.
std::vector<std::string> splitArguments(const char* text);

// True when s ends with the lower-case suffix, in any letter case.
bool endsWithIgnoringCase(const std::string& s, const char* suffix);

// The soundtrack of a directory capture, beside its frames.
constexpr const char* kSoundtrackFile = "soundtrack.wav";

// The name of frame n of a directory capture: frame_NNNNNN.png.
std::string frameFileName(std::int64_t n);
// True, with its number, for a name frameFileName gives; false for any other.
bool frameFileNumber(const std::string& name, std::int64_t& n);
