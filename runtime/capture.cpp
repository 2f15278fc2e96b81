#include "runtime/capture.h"

#include <fcntl.h>
#include <poll.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/gl.h"
#include "engine/split_loop.h"
#include "runtime/driver.h"
#include "runtime/fast_forward.h"
#include "runtime/music.h"
#include "runtime/progress_report.h"
#include "runtime/sdl_platform.h"
#include "runtime/soundtrack.h"
#include "runtime/stretch_plan.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// A segment child's progress line on stderr: this prefix, then its frames done.
constexpr const char* kSegmentProgress = "nimbus-vale-segment-frames ";
// Set by a parallel capture in the environment of each segment child: the
// index, within the whole capture, of the segment's first frame.
constexpr const char* kSegmentVariable = "NIMBUS_VALE_SEGMENT_FIRST_FRAME";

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

// Where the frames go.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // rgb: 640 x 480 RGB rows, bottom row first (as GL reads them).
    virtual bool write(const std::vector<unsigned char>& rgb) = 0;
    virtual bool finish() = 0;
    std::string error;
};

// The 640 x 480 colour buffer as RGB rows, bottom row first.
void readFrame(std::vector<unsigned char>& rgb) {
    rgb.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

bool writePng(const std::string& path, const std::vector<unsigned char>& rgb) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
#ifdef PNG_IMAGE_FLAG_FAST
    // Faster compression: frames are many, and still lossless.
    image.flags = PNG_IMAGE_FLAG_FAST;
#endif
    // A negative stride writes the rows bottom-up, so the picture is upright.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), -kWidth * 3, nullptr) != 0;
}

class PngShotSink : public FrameSink {
public:
    explicit PngShotSink(std::string path) : path_(std::move(path)) {}
    bool write(const std::vector<unsigned char>& rgb) override {
        if (writePng(path_, rgb)) return true;
        error = path_ + ": cannot write the picture";
        return false;
    }
    bool finish() override { return true; }

private:
    std::string path_;
};

class PngDirectorySink : public FrameSink {
public:
    PngDirectorySink(std::string dir, int firstFrame) : dir_(std::move(dir)), count_(firstFrame) {
        if (dir_.back() != '/') dir_ += '/';
    }
    bool write(const std::vector<unsigned char>& rgb) override {
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%06d.png", count_++);
        if (writePng(dir_ + name, rgb)) return true;
        error = dir_ + name + ": cannot write the picture";
        return false;
    }
    bool finish() override { return true; }

private:
    std::string dir_;
    int count_;
};

// Searches PATH for an executable, as execvp would.
std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return "";
}

// Frames go to ffmpeg's standard input as raw RGB; the soundtrack, when there
// is one, goes to its descriptor 3 as a WAV stream written by a thread of its own.
class FfmpegSink : public FrameSink {
public:
    // Encodes raw frames (and the soundtrack, when given) into OUT.
    bool start(const std::string& ffmpeg, const std::string& out, int fps, const std::vector<unsigned char>* wav) {
        const std::vector<std::string> input = {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", "640x480",
                                                "-framerate", std::to_string(fps), "-i", "pipe:0"};
        return spawn(ffmpeg, input, out, wav, true);
    }

    // Joins finished parts, named in a concat list, and adds the soundtrack.
    bool join(const std::string& ffmpeg, const std::string& list, const std::string& out,
              const std::vector<unsigned char>* wav) {
        return spawn(ffmpeg, {"-f", "concat", "-safe", "0", "-i", "file:" + list}, out, wav, false);
    }

    bool write(const std::vector<unsigned char>& rgb) override {
        std::size_t done = 0;
        while (done < rgb.size()) {
            const ssize_t n = ::write(videoFd_, rgb.data() + done, rgb.size() - done);
            if (n <= 0) {
                error = "ffmpeg stopped taking frames";
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool finish() override {
        if (videoFd_ >= 0) close(videoFd_);
        videoFd_ = -1;
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        if (writer_.joinable()) writer_.join();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (error.empty()) error = "ffmpeg failed";
            return false;
        }
        return true;
    }

    ~FfmpegSink() override {
        if (videoFd_ >= 0 || pid_ > 0) finish();
    }

private:
    bool spawn(const std::string& ffmpeg, const std::vector<std::string>& input, const std::string& out,
               const std::vector<unsigned char>* wav, bool encodeFrames) {
        int frames[2] = {-1, -1}, audio[2] = {-1, -1};
        if ((encodeFrames && pipe(frames) != 0) || (wav != nullptr && pipe(audio) != 0)) {
            error = "cannot start ffmpeg: no pipe";
            return false;
        }
        const bool webm = endsWithIgnoringCase(out, ".webm");
        std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
        args.insert(args.end(), input.begin(), input.end());
        if (wav != nullptr) args.insert(args.end(), {"-f", "wav", "-i", "pipe:3", "-map", "0:v", "-map", "1:a"});
        if (encodeFrames) {
            const std::vector<std::string> codec =
                webm ? std::vector<std::string>{"-vf", "vflip", "-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0",
                                                "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
                                                "-pix_fmt", "yuv420p"}
                     : std::vector<std::string>{"-vf", "vflip", "-c:v", "libx264", "-preset", "veryfast", "-crf",
                                                "18", "-pix_fmt", "yuv420p"};
            args.insert(args.end(), codec.begin(), codec.end());
        } else {
            args.insert(args.end(), {"-c:v", "copy"});
        }
        if (wav != nullptr) {
            const std::vector<std::string> codec = webm ? std::vector<std::string>{"-c:a", "libopus", "-b:a", "128k"}
                                                        : std::vector<std::string>{"-c:a", "aac", "-b:a", "192k"};
            args.insert(args.end(), codec.begin(), codec.end());
            args.push_back("-shortest");
        }
        // The file: prefix makes ffmpeg take OUT as a plain file name, never as
        // an option or another protocol, whatever it starts with.
        args.push_back("file:" + out);

        pid_ = fork();
        if (pid_ < 0) {
            error = "cannot start ffmpeg";
            return false;
        }
        if (pid_ == 0) {
            // The child: its own process group, so Ctrl-C reaches only the demo,
            // which then closes the pipe and lets ffmpeg finish the file.
            setpgid(0, 0);
            if (encodeFrames) dup2(frames[0], 0);
            if (wav != nullptr) dup2(audio[0], 3);
            for (int fd : {frames[0], frames[1], audio[0], audio[1]}) {
                if (fd >= 0 && fd != 0 && fd != 3) close(fd);
            }
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(ffmpeg.c_str(), argv.data());
            _exit(127);
        }
        if (encodeFrames) {
            close(frames[0]);
            videoFd_ = frames[1];
        }
        if (wav != nullptr) {
            close(audio[0]);
            const int audioFd = audio[1];
            writer_ = std::thread([audioFd, wav] {
                std::size_t done = 0;
                while (done < wav->size()) {
                    const ssize_t n = ::write(audioFd, wav->data() + done, wav->size() - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                close(audioFd);
            });
        }
        return true;
    }

    pid_t pid_ = -1;
    int videoFd_ = -1;
    std::thread writer_;
};

// Progress on stderr (see ProgressReport); a stretch of a parallel capture
// reports each frame to its parent instead.
class Progress {
public:
    Progress(std::int64_t total, std::string out, bool segment = false)
        : report_(total, isatty(2) != 0), out_(std::move(out)), segment_(segment) {}
    void frameDone() { framesDone(1); }
    void framesDone(std::int64_t n) {
        done_ += n;
        if (segment_) {
            std::fprintf(stderr, "%s%lld\n", kSegmentProgress, static_cast<long long>(done_));
            return;
        }
        const std::string text = report_.update(done_, seconds());
        if (!text.empty()) std::fputs(text.c_str(), stderr);
    }
    void finish(bool interrupted) {
        if (segment_) return;
        std::fputs(report_.summary(done_, seconds(), interrupted, out_).c_str(), stderr);
    }

private:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
    }
    ProgressReport report_;
    std::int64_t done_ = 0;
    std::string out_;
    bool segment_;
    std::chrono::steady_clock::time_point begin_ = std::chrono::steady_clock::now();
};

// The SDL platform in a hidden window, with every frame read back before the swap.
class CapturePlatform : public SdlPlatform {
public:
    CapturePlatform(FrameSink& sink, Progress& progress) : sink_(sink), progress_(progress) {
        fullscreen = false;
    }
    void openMusic() override {}
    void startMusic(std::int32_t) override {}
    void closeMusic() override {}
    void swapBuffers() override {
        if (!failed_) {
            readFrame(rgb_);
            failed_ = !sink_.write(rgb_);
            progress_.frameDone();
        }
        SdlPlatform::swapBuffers();
    }
    InputEvent pollEvent() override { return failed_ ? InputEvent::Quit : SdlPlatform::pollEvent(); }
    bool failed() const { return failed_; }

private:
    FrameSink& sink_;
    Progress& progress_;
    std::vector<unsigned char> rgb_ = std::vector<unsigned char>(kWidth * kHeight * 3);
    bool failed_ = false;
};

RenderedAudio soundtrackFor(std::int32_t startMs, std::int32_t endMs) {
    RenderedAudio audio;
    std::string error;
    if (!renderSoundtrack(executableDirectory() + "music.xm", startMs, endMs, audio, error)) {
        // The demo itself runs silent without its music; so does the capture.
        std::fprintf(stderr, "nimbus-vale: %s; the capture's soundtrack is silent\n", error.c_str());
        audio.rate = kAudioRate;
        const std::int64_t frames = static_cast<std::int64_t>(endMs - startMs) * kAudioRate / 1000;
        audio.frames.assign(static_cast<std::size_t>(frames) * kAudioChannels, 0);
    }
    return audio;
}

// ------------------------------------------------------------ parallel capture

volatile std::sig_atomic_t captureInterrupted = 0;

void onCaptureSignal(int) { captureInterrupted = 1; }

struct Segment {
    std::int64_t first = 0, last = 0;  // grid frames
    std::string out;                   // what this stretch writes
    pid_t pid = -1;
    int errFd = -1;                    // the child's stderr
    std::string pending;               // a partial line read from it
    std::int64_t done = 0;
    int status = -1;
};

// Starts this program again on one stretch, its stderr piped back to us.
bool startSegment(const Options& o, std::int64_t offset, Segment& seg, int lpThreads) {
    int err[2];
    if (pipe(err) != 0) return false;
    std::vector<std::string> args = {"nimbus-vale",  "--capture", seg.out,
                                     "--start",      std::to_string(gridFrameTime(seg.first, o.fps)),
                                     "--end",        std::to_string(gridFrameTime(seg.last, o.fps)),
                                     "--fps",        std::to_string(o.fps),
                                     "--jobs",       "1"};
    if (!o.smoothing) args.push_back("--no-smooth");
    seg.pid = fork();
    if (seg.pid < 0) return false;
    if (seg.pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        setenv(kSegmentVariable, std::to_string(offset).c_str(), 1);
        if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(lpThreads).c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(err[1]);
    seg.errFd = err[0];
    return true;
}

// Reads what a child wrote on stderr: progress lines count its frames, the
// rest is passed on.
void readSegment(Segment& seg, Progress& progress) {
    char buffer[4096];
    const ssize_t n = read(seg.errFd, buffer, sizeof(buffer));
    if (n <= 0) {
        close(seg.errFd);
        seg.errFd = -1;
        return;
    }
    seg.pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = seg.pending.find('\n')) != std::string::npos) {
        const std::string line = seg.pending.substr(0, end);
        seg.pending.erase(0, end + 1);
        if (line.rfind(kSegmentProgress, 0) == 0) {
            const std::int64_t done = std::atoll(line.c_str() + std::strlen(kSegmentProgress));
            progress.framesDone(done - seg.done);
            seg.done = done;
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
}

// Renders frames [first, last] as `jobs` stretches side by side, then joins them.
int runSegmented(const Options& o, std::int64_t first, std::int64_t last, const StretchShape& shape,
                 const std::string& ffmpeg) {
    const std::int64_t total = last - first + 1;
    const bool video = o.capture == CaptureKind::Video;
    std::string partsDir;
    std::string ext;
    if (video) {
        ext = o.captureOut.substr(o.captureOut.rfind('.'));
        // The finished stretches wait beside the output until they are joined.
        const std::size_t slash = o.captureOut.rfind('/');
        const std::string parent = slash == std::string::npos ? "." : o.captureOut.substr(0, std::max<std::size_t>(slash, 1));
        std::string pattern = parent + "/.nimbus-vale-parts-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "nimbus-vale: cannot make a working directory beside %s\n", o.captureOut.c_str());
            return 1;
        }
        partsDir = pattern;
    }

    const std::vector<std::int64_t> starts = splitByCost(first, last, o.fps, shape.stretches);
    const int jobs = static_cast<int>(starts.size());
    std::vector<Segment> segments(starts.size());
    std::fprintf(stderr, "nimbus-vale: rendering %lld frames as %d stretches side by side, %d GL threads each\n",
                 static_cast<long long>(total), jobs, shape.glThreads);
    struct sigaction action = {};
    action.sa_handler = onCaptureSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    Progress progress(total, o.captureOut);
    bool started = true;
    for (int i = 0; i < jobs; ++i) {
        Segment& seg = segments[static_cast<std::size_t>(i)];
        seg.first = starts[static_cast<std::size_t>(i)];
        seg.last = i + 1 < jobs ? starts[static_cast<std::size_t>(i) + 1] - 1 : last;
        seg.out = video ? partsDir + "/part" + std::to_string(i) + ext : o.captureOut;
        started = started && startSegment(o, seg.first - first, seg, shape.glThreads);
    }
    // The soundtrack of the whole range, mixed while the children draw.
    std::vector<unsigned char> wav;
    if (video && started) {
        wav = wavBytes(soundtrackFor(gridFrameTime(first, o.fps), gridFrameTime(last + 1, o.fps)));
    }

    bool forwarded = false;
    for (;;) {
        if (captureInterrupted != 0 && !forwarded) {
            for (const Segment& seg : segments) {
                if (seg.pid > 0) kill(seg.pid, SIGINT);
            }
            forwarded = true;
        }
        std::vector<pollfd> fds;
        for (const Segment& seg : segments) {
            if (seg.errFd >= 0) fds.push_back({seg.errFd, POLLIN, 0});
        }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), 200) <= 0) continue;
        for (Segment& seg : segments) {
            for (const pollfd& p : fds) {
                if (p.fd == seg.errFd && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) readSegment(seg, progress);
            }
        }
    }
    bool ok = started;
    for (Segment& seg : segments) {
        int status = 0;
        if (seg.pid > 0 && waitpid(seg.pid, &status, 0) == seg.pid) {
            seg.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        ok = ok && (seg.status == 0 || seg.status == 130);
    }
    const bool interrupted = captureInterrupted != 0 ||
                             std::any_of(segments.begin(), segments.end(), [](const Segment& s) { return s.status == 130; });

    if (video) {
        // Join the stretches that follow on from the start without a gap.
        const std::string list = partsDir + "/parts.txt";
        std::FILE* f = std::fopen(list.c_str(), "w");
        int joined = 0;
        for (const Segment& seg : segments) {
            struct stat st = {};
            if (f == nullptr || stat(seg.out.c_str(), &st) != 0 || st.st_size == 0) break;
            std::fprintf(f, "file '%s'\n", seg.out.substr(partsDir.size() + 1).c_str());
            ++joined;
            if (seg.status != 0) break;
        }
        if (f != nullptr) std::fclose(f);
        FfmpegSink sink;
        const bool joinedOk = joined > 0 && sink.join(ffmpeg, list, o.captureOut, &wav) && sink.finish();
        if (!joinedOk) {
            std::fprintf(stderr, "nimbus-vale: %s\n", sink.error.empty() ? "cannot join the stretches" : sink.error.c_str());
            ok = false;
        }
        for (const Segment& seg : segments) unlink(seg.out.c_str());
        unlink(list.c_str());
        rmdir(partsDir.c_str());
    }
    progress.finish(interrupted);
    if (!ok) return 1;
    return interrupted ? 130 : 0;
}

}  // namespace

bool saveFramePng(const std::string& path) {
    std::vector<unsigned char> rgb;
    readFrame(rgb);
    return writePng(path, rgb);
}

int runCapture(const Options& o) {
    // Headless, at exactly 640 x 480, never heard.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
    // A pipe whose reader has gone reports an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);

    const std::int32_t endMs = o.capture == CaptureKind::Shot ? o.startMs : (o.endMs < 0 ? kRunEndMs : o.endMs);
    const std::int64_t first = firstGridFrameAtOrAfter(o.startMs, o.fps);
    std::int64_t last = firstGridFrameAtOrAfter(endMs, o.fps);
    if (gridFrameTime(last, o.fps) > endMs) --last;
    const std::int64_t total = o.capture == CaptureKind::Shot ? 1 : std::max<std::int64_t>(last - first + 1, 0);
    if (total == 0) {
        std::fprintf(stderr, "nimbus-vale: no frame of the %d fps grid lies between --start and --end\n", o.fps);
        return 2;
    }

    // A segment child renders one stretch of a parallel capture: no
    // soundtrack of its own, frames numbered from its place in the whole.
    const char* segmentVariable = std::getenv(kSegmentVariable);
    const bool segment = segmentVariable != nullptr;
    const int firstFrame = segment ? std::atoi(segmentVariable) : 0;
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
    if (o.capture == CaptureKind::Directory && !segment) {
        if (mkdir(o.captureOut.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "nimbus-vale: --capture %s: cannot create the directory\n", o.captureOut.c_str());
            return 2;
        }
        std::string dir = o.captureOut;
        if (dir.back() != '/') dir += '/';
        std::string error;
        if (!writeWav(dir + "soundtrack.wav", soundtrackFor(audioStart, audioEnd), error)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
            return 1;
        }
    }
    if (o.capture != CaptureKind::Shot && !segment) {
        const StretchShape shape =
            chooseStretchShape(usableCores(), estimatedWorkMs(first, last, o.fps), total, o.jobs);
        if (shape.stretches > 1) return runSegmented(o, first, last, shape, ffmpeg);
        // One process: its raster threads still follow the cores it may use.
        if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(shape.glThreads).c_str(), 1);
    }

    std::unique_ptr<FrameSink> sink;
    std::vector<unsigned char> wav;
    if (o.capture == CaptureKind::Shot) {
        sink = std::make_unique<PngShotSink>(o.captureOut);
    } else if (o.capture == CaptureKind::Directory) {
        sink = std::make_unique<PngDirectorySink>(o.captureOut, firstFrame);
    } else {
        auto video = std::make_unique<FfmpegSink>();
        if (!segment) wav = wavBytes(soundtrackFor(audioStart, audioEnd));
        if (!video->start(ffmpeg, o.captureOut, o.fps, segment ? nullptr : &wav)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", video->error.c_str());
            return 1;
        }
        sink = std::move(video);
    }

    Progress progress(total, o.captureOut, segment);
    CapturePlatform platform(*sink, progress);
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
    const bool finished = sink->finish();
    progress.finish(platform.interrupted());
    if (!finished || platform.failed()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", sink->error.empty() ? "capture failed" : sink->error.c_str());
        return 1;
    }
    // An interrupted capture leaves a valid file of what was done, and says it is incomplete.
    return platform.interrupted() ? 130 : status;
}
