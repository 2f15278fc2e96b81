#include "runtime/capture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "runtime/capture_chapters.h"
#include "runtime/capture_parts.h"
#include "runtime/capture_progress.h"
#include "runtime/capture_sinks.h"
#include "runtime/capture_stretches.h"
#include "runtime/driver.h"
#include "runtime/fast_forward.h"
#include "runtime/frame_image.h"
#include "runtime/sdl_platform.h"
#include "runtime/soundtrack.h"

namespace {

// Frames k0 ... k1 of the grid round(k * 1000 / fps).
class GridClock : public Clock {
public:
    GridClock(std::int64_t first, std::int64_t last, int fps) : next_(first), last_(last), fps_(fps) {}
    std::uint32_t start() override { return 0; }
    std::uint32_t frame() override {
        current_ = next_++;
        return static_cast<std::uint32_t>(gridFrameTime(current_, fps_));
    }
    bool finished() const override { return current_ >= last_; }

private:
    std::int64_t next_, last_, current_ = -1;
    int fps_;
};

// A clock that shows one moment, once.
class ShotClock : public Clock {
public:
    explicit ShotClock(std::int32_t t) : t_(t) {}
    std::uint32_t start() override { return 0; }
    std::uint32_t frame() override { return static_cast<std::uint32_t>(t_); }
    bool finished() const override { return true; }

private:
    std::int32_t t_;
};

// The SDL platform in a hidden window, with every frame read back before the swap.
class CapturePlatform : public SdlPlatform {
public:
    CapturePlatform(FrameSink& sink, Progress& progress, const Options& o) : sink_(sink), progress_(progress) {
        fullscreen = false;
        width = o.width;
        height = o.height;
        msaa = o.msaa;
    }
    void openMusic() override {}
    void startMusic(std::int32_t) override {}
    void closeMusic() override {}
    void swapBuffers() override {
        if (!failed_) {
            readFrameImage(frame_);
            failed_ = !sink_.write(frame_);
            progress_.frameDone();
        }
        SdlPlatform::swapBuffers();
    }
    InputEvent pollEvent() override { return failed_ ? InputEvent::Quit : SdlPlatform::pollEvent(); }
    bool failed() const { return failed_; }

private:
    FrameSink& sink_;
    Progress& progress_;
    FrameImage frame_;
    bool failed_ = false;
};

}  // namespace

int runCapture(const Options& o) {
    // Headless, at exactly the frame size, never heard. The sinks are told
    // the size before the display opens.
    frameGeometry = fitFrame(o.width, o.height);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
    // A pipe whose reader has gone reports an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);

    const std::int32_t endMs = o.capture == CaptureKind::Shot ? o.startMs : (o.endMs < 0 ? kRunEndMs : o.endMs);
    std::int64_t first = firstGridFrameAtOrAfter(o.startMs, o.fps);
    std::int64_t last = firstGridFrameAtOrAfter(endMs, o.fps);
    if (gridFrameTime(last, o.fps) > endMs) --last;
    std::int64_t total = o.capture == CaptureKind::Shot ? 1 : std::max<std::int64_t>(last - first + 1, 0);
    if (total == 0) {
        std::fprintf(stderr, "nimbus-vale: no frame of the %d fps grid lies between --start and --end\n", o.fps);
        return 2;
    }

    // A stretch of a parallel capture: no soundtrack of its own, frames
    // numbered from its place in the whole.
    int firstFrame = 0;
    const bool stretch = isStretch(firstFrame);
    // One part of the capture: its frames alone, numbered from their place
    // in the whole, and (in a video) a tag that says which they are.
    std::string partTag;
    if (o.partCount > 0 && !stretch) {
        PartRange part;
        if (!partOfCapture(first, last, o.fps, o.partIndex, o.partCount, part)) {
            std::fprintf(stderr, "nimbus-vale: --part %d/%d: the capture has only %lld frames, fewer than its parts\n",
                         o.partIndex, o.partCount, static_cast<long long>(total));
            return 2;
        }
        firstFrame = static_cast<int>(part.first - first);
        first = part.first;
        last = part.last;
        total = last - first + 1;
        if (o.capture == CaptureKind::Video) partTag = partTagText(part);
    }
    // The soundtrack of exactly the captured frames, from the first one on.
    const std::int32_t audioStart = gridFrameTime(first, o.fps);
    const std::int32_t audioEnd = gridFrameTime(last + 1, o.fps);

    std::string ffmpeg;
    if (o.capture == CaptureKind::Video) {
        ffmpeg = findOnPath("ffmpeg");
        if (ffmpeg.empty()) {
            std::fprintf(stderr, "nimbus-vale: ffmpeg not found on PATH; install it (Debian: apt install ffmpeg) "
                                 "or capture to a directory of PNG frames\n");
            return 2;
        }
    }
    if (o.capture == CaptureKind::Directory && !stretch) {
        if (mkdir(o.captureOut.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "nimbus-vale: --capture %s: cannot create the directory\n", o.captureOut.c_str());
            return 2;
        }
        std::string dir = o.captureOut;
        if (dir.back() != '/') dir += '/';
        std::string error;
        if (!writeWav(dir + "soundtrack.wav", captureSoundtrack(audioStart, audioEnd), error)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
            return 1;
        }
    }
    if (o.capture != CaptureKind::Shot && !stretch) {
        const StretchShape shape = chooseStretches(o, first, last);
        if (shape.stretches > 1) return runStretches(o, first, last, shape, firstFrame, partTag, ffmpeg);
        // One process: its raster threads still follow the cores it may use.
        if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(shape.glThreads).c_str(), 1);
        const std::string glThreads = std::getenv("LP_NUM_THREADS");
        std::fprintf(stderr, "nimbus-vale: rendering %lld frames in one process, %s GL thread%s\n",
                     static_cast<long long>(total), glThreads.c_str(), glThreads == "1" ? "" : "s");
    }

    std::unique_ptr<FrameSink> sink;
    std::vector<unsigned char> wav;
    if (o.capture == CaptureKind::Shot) {
        sink = std::make_unique<PngShotSink>(o.captureOut);
    } else if (o.capture == CaptureKind::Directory) {
        sink = std::make_unique<PngDirectorySink>(o.captureOut, firstFrame);
    } else {
        auto video = std::make_unique<FfmpegSink>();
        if (!stretch) {
            wav = wavBytes(captureSoundtrack(audioStart, audioEnd));
            video->chapters = chapterMetadata(captureChapters(audioStart, audioEnd));
            video->partTag = partTag;
        }
        if (!video->start(ffmpeg, *captureFormatFor(o.captureOut), o.captureOut, captureFrameSize(), o.fps,
                          stretch ? nullptr : &wav)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", video->error.c_str());
            return 1;
        }
        sink = std::move(video);
    }

    Progress progress(total, o.captureOut, stretch);
    CapturePlatform platform(*sink, progress, o);
    RunStart start;
    start.historyFps = o.fps;
    int status = 0;
    if (o.capture == CaptureKind::Shot) {
        ShotClock clock(o.startMs);
        start.startMs = o.startMs;
        status = runDemo(platform, clock, kDemoProgram, start);
    } else {
        GridClock clock(first, last, o.fps);
        start.startMs = gridFrameTime(first, o.fps);
        status = runDemo(platform, clock, kDemoProgram, start);
    }
    // A size the GL cannot draw was said on stderr already; nothing was captured.
    if (status == 1 && platform.displayFailureStatus() == 2) return 2;
    const bool finished = sink->finish();
    progress.finish(platform.interrupted());
    if (!finished || platform.failed()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", sink->error.empty() ? "capture failed" : sink->error.c_str());
        return 1;
    }
    // An interrupted capture leaves a valid file of what was done, and says it is incomplete.
    return platform.interrupted() ? 130 : status;
}
