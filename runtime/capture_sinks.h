// Where a capture's frames go: one PNG, a directory of numbered PNGs, or
// ffmpeg encoding a video (the format's arguments from the formats table).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/capture_formats.h"
#include "runtime/frame_image.h"

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool write(const FrameImage& frame) = 0;
    // Completes the output; false (with `error`) when it is not whole.
    virtual bool finish() = 0;
    std::string error;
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
// is one, goes to its descriptor 3 as a WAV stream, the chapters to 4 and a
// join's list of videos to 5, each written by a thread of its own.
class FfmpegSink : public FrameSink {
public:
    // Set before start or join: the chapters as an ffmpeg metadata file, and
    // the range of the whole capture a part holds (see capture_parts.h).
    std::string chapters;
    std::string partTag;

    // Encodes raw frames of `size` (and the soundtrack, when given) into `out`.
    bool start(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out, FrameSize size,
               int fps, const std::vector<unsigned char>* wav);
    // Joins finished videos, in the order of `paths`, and adds the soundtrack.
    bool join(const std::string& ffmpeg, const CaptureFormat& format, const std::vector<std::string>& paths,
              const std::string& out, const std::vector<unsigned char>* wav);
    bool write(const FrameImage& frame) override;
    bool finish() override;
    ~FfmpegSink() override;

private:
    // What goes to ffmpeg on descriptor fd, from a thread of its own.
    struct PipedInput {
        int fd;
        const unsigned char* bytes;
        std::size_t size;
    };
    // The inputs after the first (the soundtrack and the chapters, as given)
    // and what the output takes from each.
    void appendSideInputs(std::vector<std::string>& args, const std::vector<unsigned char>* wav,
                          std::vector<PipedInput>& piped) const;
    bool spawn(const std::string& ffmpeg, std::vector<std::string> args, bool encodeFrames,
               const std::vector<PipedInput>& piped);

    pid_t pid_ = -1;
    int videoFd_ = -1;
    std::string list_;  // a join's concat list, kept while ffmpeg reads it
    std::vector<std::thread> writers_;
};

// Searches PATH for an executable, as execvp would; empty when there is none.
std::string findOnPath(const char* program);

// The captured soundtrack from startMs to endMs; silent, with the reason on
// stderr, when music.xm cannot be played (as the demo itself then runs).
struct RenderedAudio;
RenderedAudio captureSoundtrack(std::int32_t startMs, std::int32_t endMs);
