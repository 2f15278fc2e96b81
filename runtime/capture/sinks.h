// Where a capture's frames go: one PNG, a directory of numbered PNGs, or
// ffmpeg encoding a video (the format's arguments from the formats table).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/capture/formats.h"
#include "runtime/capture/parts.h"
#include "runtime/capture/piece_check.h"
#include "runtime/platform/frame_image.h"

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // False when the frame was not taken: `error` says why, unless a stop
    // was asked for and the sink gave up waiting (`stopped`).
    virtual bool write(const FrameImage& frame) = 0;
    // Completes the output; false (with `error`) when it is not whole and
    // as long as the frames taken.
    virtual bool finish() = 0;
    std::string error;
    bool stopped = false;
};

// The one picture of a screenshot.
class PngShotSink : public FrameSink {
public:
    explicit PngShotSink(std::string path) : path_(std::move(path)) {}
    bool write(const FrameImage& frame) override;
    bool finish() override { return true; }

private:
    std::string path_;
};

// frame_NNNNNN.png in a directory, numbered from `firstFrame`.
class PngDirectorySink : public FrameSink {
public:
    PngDirectorySink(std::string dir, int firstFrame);
    bool write(const FrameImage& frame) override;
    bool finish() override { return true; }

private:
    std::string dir_;
    int next_;
};

// Frames go to ffmpeg's standard input as raw RGB; the soundtrack, when there
// is one, goes to its descriptor 3 as a WAV stream and the chapters to 4, each
// written by a thread of its own. ffmpeg's messages are collected: the last
// one explains a failure.
class FfmpegSink : public FrameSink {
public:
    // Set before start or join: the chapters as an ffmpeg metadata file (to
    // descriptor 4), and the frames of the whole capture a part holds (a tag,
    // see parts.h).
    std::string chapters;
    std::string partTag;
    // The encoder's threads; 0 leaves the choice to ffmpeg.
    int encoderThreads = 0;
    // For a join: the soundtrack already encoded (encodeSoundtrack), copied
    // in as it is in place of a WAV to encode, and its encoder's priming
    // (soundPrimingUs), which the file had to drop from its timestamps.
    std::string soundFile;
    std::int64_t soundPrimingUs = 0;
    // For a join of a capture's own pieces, each decoded whole by its own
    // check: their packets, which the joined video is checked against in
    // place of a decode of every frame (piece_check.h).
    std::vector<VideoPackets> pieces;

    // Encodes raw frames of `size` (and the soundtrack, when given) into `out`.
    bool start(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out, FrameSize size,
               int fps, const std::vector<unsigned char>* wav);
    // Joins `frames` frames of videos, named in a concat list (concatList),
    // and adds the soundtrack. `leadUs` is how far the first video's first
    // frame lies after the start of its file (a container moves the pictures
    // that far when its sound starts early); the join takes it back, so the
    // frames keep their times when the output's own sound moves them again.
    // The pieces are copied as they are, or encoded again where the format's
    // row says so; the output is checked for `frames` frames at `fps`.
    bool join(const std::string& ffmpeg, const CaptureFormat& format, const std::string& list,
              const std::string& out, std::int64_t frames, int fps, const std::vector<unsigned char>* wav,
              std::int64_t leadUs = 0);
    // Encodes the soundtrack alone, in the format's sound codec, into `out`
    // (a NUT file, which keeps every codec's timestamps exactly), for a join
    // to copy: a capture in pieces encodes it while the pieces draw.
    bool encodeSoundtrack(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out,
                          const std::vector<unsigned char>& wav);
    // True while ffmpeg was started and finish() has not yet waited for it.
    bool pending() const { return pid_ > 0; }
    bool write(const FrameImage& frame) override;
    // Counts as written when ffmpeg ends with status 0, reports no error, and
    // the file holds the frames (and the soundtrack) it was given.
    bool finish() override;
    ~FfmpegSink() override;

private:
    bool spawn(const std::string& ffmpeg, const std::vector<std::string>& args, bool encodeFrames,
               const std::vector<unsigned char>* wav);
    bool checkFile(std::string& why) const;
    // The frames' times (`times`, in ticks of num/den seconds, in any order) on the fps grid.
    bool checkFrameTimes(std::vector<std::int64_t> times, std::int64_t num, std::int64_t den, std::string& why) const;
    // The inputs after the first (soundtrack, chapters) and what the output takes.
    void appendSideInputs(std::vector<std::string>& args, bool audio) const;

    std::string ffmpeg_, out_;
    pid_t pid_ = -1;
    int videoFd_ = -1;
    bool audio_ = false;
    bool encodes_ = false;  // frames through the pipe, not a join
    bool soundOnly_ = false;  // encodeSoundtrack: no pictures to check
    std::int64_t sideOffsetUs_ = 0;  // where the encoded soundtrack's timestamps move to
    bool writeFailed_ = false;
    std::int64_t frames_ = 0;  // frames the file must hold
    int fps_ = 0;              // and their rate
    int signalsAtStart_ = 0;   // a join ends at a stop signal after these
    std::thread writer_, chapterWriter_, messages_;
    std::string messageText_;
};

// How far before 0 the first packet of the format's sound encoder lies, in
// microseconds (the samples it primes with: 1024 for AAC, 312 for Opus, none
// for PCM), asked of the encoder itself; false with a reason.
bool soundPrimingUs(const std::string& ffmpeg, const CaptureFormat& format, std::int64_t& us, std::string& why);
