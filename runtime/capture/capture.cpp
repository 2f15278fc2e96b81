#include "runtime/capture/capture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame.h"
#include "engine/gl.h"
#include "runtime/capture/capture_music.h"
#include "runtime/capture/chapters.h"
#include "runtime/capture/ffmpeg.h"
#include "runtime/capture/finish.h"
#include "runtime/capture/output.h"
#include "runtime/capture/parts.h"
#include "runtime/capture/progress.h"
#include "runtime/sys/file_io.h"
#include "runtime/sys/process.h"
#include "runtime/sys/signals.h"
#include "runtime/capture/sinks.h"
#include "runtime/capture/stretches.h"
#include "runtime/play/driver.h"
#include "runtime/play/frame_timing.h"
#include "runtime/platform/frame_image.h"
#include "runtime/audio/music.h"
#include "runtime/platform/sdl_platform.h"
#include "runtime/audio/soundtrack.h"

namespace {


// The frames of `timing`, each at its demo time.
class GridClock : public Clock {
public:
    explicit GridClock(const FrameTiming& timing) : timing_(timing), next_(timing.first()) {}
    std::uint32_t start() override { return 0; }
    std::uint32_t frame() override {
        current_ = next_++;
        return static_cast<std::uint32_t>(timing_.demoMs(current_));
    }
    bool finished() const override { return current_ >= timing_.last(); }

private:
    FrameTiming timing_;
    std::int64_t next_, current_ = -1;
};

// The SDL platform in a hidden window, with every frame read back before the
// swap. After a stop request no frame is taken: the loop ends with the next one.
class CapturePlatform : public SdlPlatform {
public:
    CapturePlatform(FrameSink& sink, Progress& progress, const Options& o) : sink_(sink), progress_(progress) {
        fullscreen = false;
        width = o.width;
        height = o.height;
        msaa = o.msaa;
        quitSignals = false;
    }
    void openMusic() override {}
    void cueMusic(std::int32_t) override {}
    void startMusic() override {}
    void closeMusic() override {}
    void swapBuffers() override {
        if (!failed_ && !stopped()) {
            readFrameImage(frame_);
            if (sink_.write(frame_)) {
                ++kept_;
                progress_.frameDone();
            } else if (!sink_.stopped) {
                failed_ = true;
            }
        } else {
            // The frame is not read back, which would have drawn it: draw it
            // now, so no GL work (and no shader compile) is left for the exit.
            glFinish();
        }
        SdlPlatform::swapBuffers();
    }
    InputEvent pollEvent() override {
        // With no window, a quit event comes only from a signal.
        if (SdlPlatform::pollEvent() == InputEvent::Quit) quit_ = true;
        return failed_ || stopped() ? InputEvent::Quit : InputEvent::None;
    }
    bool failed() const { return failed_; }
    bool stopped() const { return quit_ || captureStopRequested(); }
    std::int64_t kept() const { return kept_; }

private:
    FrameSink& sink_;
    Progress& progress_;
    FrameImage frame_;
    std::int64_t kept_ = 0;
    bool failed_ = false;
    bool quit_ = false;
};

// The soundtrack of a capture in one process, mixed on a thread of its own
// while the display opens, the scenes build, the quick seek runs and the
// frames draw: the mixer plays the song from its start, so the sound of a
// late second takes half a second to mix.
class SoundtrackMix {
public:
    SoundtrackMix() = default;
    SoundtrackMix(const SoundtrackMix&) = delete;
    SoundtrackMix& operator=(const SoundtrackMix&) = delete;
    ~SoundtrackMix() {
        if (thread_.joinable()) thread_.join();
    }
    void start(const CaptureMusic& music, const FrameTiming& timing) {
        thread_ = std::thread([this, &music, timing] { ok_ = captureSoundtrack(music, timing, audio_, error_); });
    }
    // Waits for the mix: the soundtrack, or nullptr with the reason.
    RenderedAudio* wait(std::string& error) {
        if (thread_.joinable()) thread_.join();
        if (ok_) return &audio_;
        error = error_;
        return nullptr;
    }

private:
    std::thread thread_;
    RenderedAudio audio_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace

int runCapture(const Options& asked) {
    // A stop is seen from the very start, before anything else can take the signals.
    installCaptureSignals();
    // The rate the format keeps (the frame grid's): a stretch is handed that
    // one, so only the capture the user started says so.
    Options o = asked;
    o.fps = frameGrid(asked).fps();
    const CaptureFormat* format = o.capture == CaptureKind::Video ? captureFormatFor(o.captureOut) : nullptr;
    if (o.fps != asked.fps) std::fprintf(stderr, "nimbus-vale: %s\n", rateChangeNote(*format, asked.fps, o.fps).c_str());
    // A video without sound needs no music and no soundtrack.
    const bool sound = o.capture != CaptureKind::Shot && (format == nullptr || hasSound(*format));
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    // Headless, at exactly the frame size, never heard (the soundtrack is
    // mixed offline, and SDL's audio starts with the display on its silent
    // driver, never reaching a sound server). The sinks are told the size
    // before the display opens.
    frameGeometry = fitFrame(o.width, o.height);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
    // A pipe whose reader has gone reports an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);

    const std::int32_t endMs = o.capture == CaptureKind::Shot ? o.startMs : (o.endMs < 0 ? kRunEndMs : o.endMs);
    FrameTiming timing = frameGrid(o).over(o.startMs, endMs);
    if (o.capture == CaptureKind::Shot) timing = timing.holding(timing.first(), timing.first());
    if (timing.frames() == 0) {
        std::fprintf(stderr, "nimbus-vale: no frame of the %d fps grid lies between --start and --end\n", timing.fps());
        return 2;
    }

    // A stretch of a parallel capture writes where its parent says, with no
    // soundtrack of its own, frames numbered from its place in the whole.
    int firstFrame = 0;
    int encoderThreads = 0;
    const bool stretch = takeStretchRole(firstFrame, encoderThreads);
    // One part of the capture: its frames alone, numbered from their place
    // in the whole, and (in a video) a tag that says which they are.
    std::string partTag;
    PartRange partRange;
    if (o.partCount > 0 && !stretch) {
        PartRange part;
        if (!partOfCapture(timing, o.partIndex, o.partCount, part)) {
            std::fprintf(stderr, "nimbus-vale: --part %d/%d: the capture has only %lld frames, fewer than its parts\n",
                         o.partIndex, o.partCount, static_cast<long long>(timing.frames()));
            return 2;
        }
        firstFrame = static_cast<int>(part.first - timing.first());
        timing = timing.holding(part.first, part.last);
        part.look = partLook(o);
        partRange = part;
    }
    const std::int64_t total = timing.frames();

    std::string ffmpeg;
    if (o.capture == CaptureKind::Video) {
        ffmpeg = findOnPath("ffmpeg");
        if (ffmpeg.empty()) {
            std::fprintf(stderr, "nimbus-vale: ffmpeg not found on PATH; install it (Debian: apt install ffmpeg) "
                                 "or capture to a directory of PNG frames\n");
            return 2;
        }
        if (findFfprobe(ffmpeg).empty()) {
            std::fprintf(stderr, "nimbus-vale: ffprobe not found beside ffmpeg or on PATH (it checks the video "
                                 "written); install ffmpeg (Debian: apt install ffmpeg) or capture to a directory\n");
            return 2;
        }
    }
    // The music before anything is claimed or drawn: a capture without it
    // would be silent where the demo is not.
    CaptureMusic music;
    if (sound && !stretch) {
        std::string why;
        if (!loadCaptureMusic(o.music, music, why)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", why.c_str());
            return 1;
        }
        if (soundtrackNeedsFfmpeg(music, timing)) {
            music.ffmpeg = ffmpeg.empty() ? findOnPath("ffmpeg") : ffmpeg;
            if (music.ffmpeg.empty()) {
                std::fprintf(stderr, "nimbus-vale: ffmpeg not found on PATH; at --speed %s it time-stretches the "
                                     "soundtrack (Debian: apt install ffmpeg), or give --no-music\n",
                             speedText(timing.speed()).c_str());
                return 2;
            }
        }
        if (o.partCount > 0) {
            partRange.music = music.id;
            partTag = partTagText(partRange);
        }
    }
    // The plan, before anything is claimed or drawn: a size the memory cannot
    // hold even in one process is refused here.
    StretchShape shape;
    if (!stretch) {
        shape = chooseStretches(o, timing);
        if (!shape.fitsMemory) return 2;
    }
    CaptureOutput output;
    std::string error;
    if (!stretch && !output.claim(o.captureOut, o.capture, error)) {
        std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
        return 1;
    }
    const std::string target = stretch ? o.captureOut : output.work();
    if (o.capture != CaptureKind::Shot && !stretch) {
        if (shape.stretches > 1) {
            return runStretches(o, timing, shape, firstFrame, partTag.empty() ? nullptr : &partRange, music, ffmpeg,
                                output);
        }
        // One process: its raster threads still follow the cores it may use.
        if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(shape.glThreads).c_str(), 1);
        const std::string glThreads = std::getenv("LP_NUM_THREADS");
        const std::string threads = glThreads == "0" ? "one thread"
                                                     : glThreads + " GL thread" + (glThreads == "1" ? "" : "s");
        std::fprintf(stderr, "nimbus-vale: rendering %lld frame%s in one process, %s\n", static_cast<long long>(total),
                     total == 1 ? "" : "s", threads.c_str());
    }

    SoundtrackMix mix;
    if (sound && !stretch) mix.start(music, timing);
    RenderedAudio* audio = nullptr;
    std::vector<unsigned char> wav;
    if (o.capture == CaptureKind::Video && sound && !stretch) {
        audio = mix.wait(error);
        if (audio == nullptr) {
            std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
            return 1;
        }
    }
    std::unique_ptr<FrameSink> sink;
    if (o.capture == CaptureKind::Shot) {
        sink = std::make_unique<PngShotSink>(target);
    } else if (o.capture == CaptureKind::Directory) {
        sink = std::make_unique<PngDirectorySink>(target, firstFrame);
    } else {
        auto video = std::make_unique<FfmpegSink>();
        if (!stretch) {
            if (sound) wav = wavBytes(*audio);
            video->chapters = chapterMetadata(captureChapters(timing));
            video->partTag = partTag;
        }
        video->encoderThreads = encoderThreads;
        if (!video->start(ffmpeg, *format, target, captureFrameSize(), timing.fps(), stretch || !sound ? nullptr : &wav)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", video->error.c_str());
            return 1;
        }
        sink = std::move(video);
    }

    Progress progress(total, o.captureOut, stretch);
    CapturePlatform platform(*sink, progress, o);
    RunStart start;
    start.grid = timing;
    start.startMs = timing.startDemoMs();
    int status = 0;
    // A stop before the first frame: none is drawn.
    if (!captureStopRequested()) {
        if (o.capture == CaptureKind::Shot) {
            StillClock clock(o.startMs);
            start.startMs = o.startMs;
            status = runDemo(platform, clock, kDemoProgram, start);
        } else {
            GridClock clock(timing);
            status = runDemo(platform, clock, kDemoProgram, start);
        }
    }
    // A size the GL cannot draw was said on stderr already; nothing was captured.
    if (status == 1 && platform.displayFailureStatus() == 2) return 2;
    OutputEnd end;
    end.sink = sink.get();
    end.kept = platform.kept();
    end.total = total;
    end.stopped = platform.stopped() && !platform.failed() && status == 0 && end.kept < total;
    end.failed = platform.failed() || status != 0;
    // The driver has said why a run that did not end well failed.
    end.said = status != 0;
    if (o.capture == CaptureKind::Video && !stretch && !partTag.empty()) {
        PartRange held = partRange;
        held.last = held.first + end.kept - 1;
        end.seal = [&ffmpeg, format, held](const std::string& work, std::string& why) {
            return sealVideoPart(ffmpeg, *format, work, partTagText(held), why);
        };
    }
    if (o.capture == CaptureKind::Directory && !stretch) {
        if (!partTag.empty()) end.part = &partRange;
        // A directory's soundtrack is written last: the frames did not wait for it.
        end.soundtrack = mix.wait(end.error);
        if (end.soundtrack == nullptr) end.failed = true;
        end.timing = timing;
    }
    return finishOutput(stretch ? nullptr : &output, end, progressSummary(progress, stretch ? nullptr : &output, o.captureOut));
}
