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

// What a frame size must be for a format's encoder to take it.
enum class SizeRule {
    Any,   // every size
    Even,  // an even width and height (4:2:0 chroma takes 2x2 pixels)
};

// The frame rates a format keeps exactly.
enum class RateRule {
    Any,              // every rate --fps takes
    WholeHundredths,  // a frame lasts whole hundredths of a second (GIF's delays), 2 at the least
};

// How a capture in several processes makes one output of their pieces.
enum class PieceJoin {
    None,        // it does not: the format is written by one process
    StreamCopy,  // the pieces' packets copied one after the other, as they are
    Reencode,    // the pieces decoded and encoded again, as one
};

// One row per format: everything that differs between formats is here, so a
// new container is one row. The argument strings are split at spaces.
struct CaptureFormat {
    const char* suffix;      // lower case, with its dot; matched in any letter case
    CaptureKind kind;        // Video or Shot
    const char* muxer;       // ffmpeg's name for the container (videos)
    const char* videoCodec;  // ffmpeg's arguments for the frames
    const char* audioCodec;  // and for the soundtrack; empty: the video has none
    const char* filters;     // the -vf chain from GL's bottom-up rows to the picture
    // What the encoder needs done to the upright picture (after `filters`),
    // and what a join that encodes the pieces again runs on their pictures.
    const char* encodeFilters;
    const char* reencodeFilters;
    const char* muxerFlags;  // what the container needs to keep the part tag (see parts.h)
    SizeRule size;
    RateRule rate;
    bool chapters;           // the scenes as chapters
    PieceJoin pieces;        // whether a capture may run in pieces, and how they join
    // --part makes parts of it and --join joins them: each part carries its
    // tag in the container, and the join copies them (StreamCopy only).
    bool parts;
    // What ffprobe reads from such a video's content, whatever its name: the
    // container's format_name and the codec_name of its picture and sound.
    // A join takes only parts whose content is its own row's.
    const char* probedFormat;
    const char* probedCodecs;  // "VIDEO AUDIO", or "VIDEO" for a format without sound
    // The frames' arguments at an odd width, where the encoder gets the
    // right edge wrong with videoCodec; empty: videoCodec serves every width.
    const char* videoCodecOddWidth;
    // The memory its encoder (ffmpeg) holds per pixel of a frame: whatever
    // its threads, and for each frame thread (bench/encoder_memory.sh).
    double encoderBytesPerPixel;
    double encoderBytesPerPixelPerThread;
};

extern const CaptureFormat kCaptureFormats[];
extern const int kCaptureFormatCount;

// The row whose suffix ends `out`, in any letter case; nullptr when none does.
const CaptureFormat* captureFormatFor(const std::string& out);

// True when the format's videos carry the soundtrack.
bool hasSound(const CaptureFormat& format);

// The rate a capture asked for `fps` frames per second is made at in
// `format`: `fps` itself when the format keeps it exactly, else the fastest
// rate below it that the format keeps.
int captureRate(const CaptureFormat& format, int fps);

// The rates of `format`'s rule for messages ("1, 2, 4, 5, 10, 20, 25 or 50
// fps"); empty for a format that keeps every rate.
std::string rateRuleRates(const CaptureFormat& format);

// The line that says why a capture asked for `asked` fps runs at `made`.
std::string rateChangeNote(const CaptureFormat& format, int asked, int made);

// The frames' arguments of `format` at `width`.
const char* videoCodecFor(const CaptureFormat& format, int width);

// The video row whose content ffprobe reads as `probedFormat` with `codecs`
// ("VIDEO AUDIO", or "VIDEO"); nullptr when none.
const CaptureFormat* captureFormatOfContent(const std::string& probedFormat, const std::string& codecs);

// Why `format` cannot hold frames of width x height; empty when it can.
std::string sizeRuleError(const CaptureFormat& format, int width, int height);

// Items as the messages list them: "a, b or c".
std::string listed(const std::vector<std::string>& items);
// The suffixes of one kind (None: of every row) for messages and --help:
// ".mp4, .mkv or .webm".
std::string captureSuffixList(CaptureKind kind);
// The suffixes of the videos --part and --join take.
std::string partSuffixList();

// A name as a message shows it: a line break as \n, so the message stays one line.
std::string shownName(const std::string& name);

// An argument string of the table, split at its spaces.
std::vector<std::string> splitArguments(const char* text);

// True when s ends with the lower-case suffix, in any letter case.
bool endsWithIgnoringCase(const std::string& s, const char* suffix);

// The soundtrack of a directory capture, beside its frames.
constexpr const char* kSoundtrackFile = "soundtrack.wav";
// A directory that is one part of a capture holds its part tag (see parts.h) here.
constexpr const char* kPartTagFile = "nimbus-vale-part.txt";

// The name of frame n of a directory capture: frame_NNNNNN.png.
std::string frameFileName(std::int64_t n);
// True, with its number, for a name frameFileName gives; false for any other.
bool frameFileNumber(const std::string& name, std::int64_t& n);
