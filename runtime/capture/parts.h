// A capture in parts that other processes or machines render: --part K/N
// renders one part of the same split the stretches use, --join puts the
// parts together again. A video part carries its tag and the checksums of
// its packets in its container, sealed there once it is whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/capture/formats.h"
#include "runtime/options/options.h"

// The metadata tag of a video part: which frames of the grid it holds, and
// everything that shapes its pictures and sound.
constexpr const char* kPartTagName = "NIMBUS_VALE_PART";
// The checksums of a video part's picture and sound packets, as ffmpeg's
// streamhash gives them; a join recomputes and compares them.
constexpr const char* kPartSumTagName = "NIMBUS_VALE_PART_SUM";

struct PartRange {
    std::int64_t first = 0, last = 0;  // grid frames, both included
    int fps = 0;
    // The options that change a frame or the sound, and the program's
    // version: "640x480 smooth msaa0 v1.0.0". Parts join only when equal.
    std::string look;
    // The music the soundtrack was made from: the SHA-256 of music.xm, or
    // "none" for a capture made with --no-music.
    std::string music;
    int speed = kNormalSpeed;  // --speed, in demo ms per second
};

// The music field of a capture made without music.
constexpr const char* kNoMusic = "none";

// The look of a capture made with `options` by this program.
std::string partLook(const Options& options);

// "FIRST LAST FPS LOOK music:MUSIC", with "speed:X " before LOOK at another
// speed than the demo's own, and back; false when the text is not one.
std::string partTagText(const PartRange& range);
bool parsePartTag(const std::string& text, PartRange& range);

// A directory part's tag file: the tag on its first line, then a line
// "NAME SHA256" for its soundtrack and for each of its frames.
using FileSums = std::vector<std::pair<std::string, std::string>>;
std::string directoryPartText(const PartRange& range, const FileSums& sums);
// Back from that text; false when it is not one.
bool parseDirectoryPart(const std::string& text, PartRange& range, FileSums& sums);

// Sorts parts by their first frame and checks that they follow on without a
// gap or an overlap, on one frame grid; the reason when they do not.
std::string orderParts(std::vector<PartRange>& parts, std::vector<std::string>& paths);

// Part `index` (1 ... count) of the frames of `timing`, split as the
// stretches are (by estimated work); false when there are fewer frames than parts.
bool partOfCapture(const FrameTiming& timing, int index, int count, PartRange& part);

// The frame grid a part's frames lie on, holding them.
FrameTiming partTiming(const PartRange& part);

// One video of a join and the frames it holds.
struct JoinPiece {
    std::string path;
    std::int64_t frames = 0;
};

// ffmpeg's concat list of the videos, one after the other. Each is named with
// the file: protocol and quoted, so it is read as a plain file whatever its
// name holds, and given its length on the fps grid: left to itself, the
// concat reader starts the next video where the longest stream of this one
// ends, and a part's sound runs past its last frame.
std::string concatList(const std::vector<JoinPiece>& pieces, int fps);

// Runs --join OUT PART...: reads each part's tag, checks that together they
// hold one run of frames, and joins them by stream copy with the soundtrack
// and chapters of their whole range. Returns the exit status.
int runJoin(const Options& options);

// The checksums of the picture and sound packets of the video at `path`
// ("0,v,SHA256=... 1,a,SHA256=..."); false with a reason.
bool streamChecksum(const std::string& ffmpeg, const std::string& path, std::string& sum, std::string& why);

// Gives a finished video part the checksum tag of its packets and its part
// tag (of the frames it holds, fewer than asked when a stop cut it short):
// copied (not encoded again) to a file beside it with the tags set, checked,
// and renamed over it. False with a reason.
bool sealVideoPart(const std::string& ffmpeg, const CaptureFormat& format, const std::string& path,
                   const std::string& partTag, std::string& why);
