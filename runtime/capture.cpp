#include "runtime/capture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL/SDL.h>
#include <cerrno>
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
#include "runtime/driver.h"
#include "runtime/fast_forward.h"
#include "runtime/music.h"
#include "runtime/sdl_platform.h"
#include "runtime/soundtrack.h"

namespace {

constexpr std::int32_t kRunEndMs = 300000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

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
    explicit PngDirectorySink(std::string dir) : dir_(std::move(dir)) {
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
    int count_ = 0;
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

// Frames go to ffmpeg's standard input as raw RGB; the soundtrack goes to its
// descriptor 3 as a WAV stream written by a thread of its own.
class FfmpegSink : public FrameSink {
public:
    bool start(const std::string& ffmpeg, const std::string& out, int fps, std::vector<unsigned char> wav) {
        int video[2], audio[2];
        if (pipe(video) != 0 || pipe(audio) != 0) {
            error = "cannot start ffmpeg: no pipe";
            return false;
        }
        const std::string rate = std::to_string(fps);
        std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                         "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", "640x480",
                                         "-framerate", rate, "-i", "pipe:0", "-f", "wav", "-i", "pipe:3",
                                         "-map", "0:v", "-map", "1:a", "-vf", "vflip"};
        const bool webm = out.size() >= 5 && (out.compare(out.size() - 5, 5, ".webm") == 0 ||
                                              out.compare(out.size() - 5, 5, ".WEBM") == 0);
        const std::vector<std::string> codecs =
            webm ? std::vector<std::string>{"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "realtime",
                                            "-cpu-used", "8", "-row-mt", "1", "-pix_fmt", "yuv420p", "-c:a",
                                            "libopus", "-b:a", "128k"}
                 : std::vector<std::string>{"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                                            "yuv420p", "-c:a", "aac", "-b:a", "192k"};
        args.insert(args.end(), codecs.begin(), codecs.end());
        // The file: prefix makes ffmpeg take OUT as a plain file name, never as
        // an option or another protocol, whatever it starts with.
        args.insert(args.end(), {"-shortest", "file:" + out});

        pid_ = fork();
        if (pid_ < 0) {
            error = "cannot start ffmpeg";
            return false;
        }
        if (pid_ == 0) {
            // The child: its own process group, so Ctrl-C reaches only the demo,
            // which then closes the pipe and lets ffmpeg finish the file.
            setpgid(0, 0);
            dup2(video[0], 0);
            dup2(audio[0], 3);
            for (int fd : {video[0], video[1], audio[0], audio[1]}) {
                if (fd != 0 && fd != 3) close(fd);
            }
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(ffmpeg.c_str(), argv.data());
            _exit(127);
        }
        close(video[0]);
        close(audio[0]);
        videoFd_ = video[1];
        const int audioFd = audio[1];
        writer_ = std::thread([audioFd, bytes = std::move(wav)] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(audioFd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(audioFd);
        });
        return true;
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
    pid_t pid_ = -1;
    int videoFd_ = -1;
    std::thread writer_;
};

// Progress on stderr: a bar on a terminal, one summary line otherwise.
class Progress {
public:
    Progress(std::int64_t total, std::string out) : total_(total), out_(std::move(out)), tty_(isatty(2) != 0) {}
    void frameDone() {
        ++done_;
        if (!tty_) return;
        const double now = seconds();
        if (now - lastDraw_ < 0.1 && done_ != total_) return;
        lastDraw_ = now;
        const double fps = now > 0 ? static_cast<double>(done_) / now : 0;
        const double left = fps > 0 ? static_cast<double>(total_ - done_) / fps : 0;
        const int width = 30;
        const int filled = static_cast<int>(width * done_ / std::max<std::int64_t>(total_, 1));
        std::fprintf(stderr, "\r[%.*s%*s] %lld/%lld frames  %.1f fps  %d:%02d left ", filled,
                     "##############################", width - filled, "", static_cast<long long>(done_),
                     static_cast<long long>(total_), fps, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    }
    void finish(bool interrupted) {
        const double t = seconds();
        if (tty_) std::fputc('\n', stderr);
        std::fprintf(stderr, "nimbus-vale: %s %lld of %lld frames in %.1f s (%.1f fps) to %s\n",
                     interrupted ? "stopped after" : "captured", static_cast<long long>(done_),
                     static_cast<long long>(total_), t, t > 0 ? static_cast<double>(done_) / t : 0.0, out_.c_str());
    }

private:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
    }
    std::int64_t total_, done_ = 0;
    std::string out_;
    bool tty_;
    double lastDraw_ = -1;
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
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb_.data());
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
        audio.rate = 22050;
        audio.frames.assign(static_cast<std::size_t>(static_cast<std::int64_t>(endMs - startMs) * 22050 / 1000) * 2, 0);
    }
    return audio;
}

}  // namespace

bool saveFramePng(const std::string& path) {
    std::vector<unsigned char> rgb(kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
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

    std::unique_ptr<FrameSink> sink;
    if (o.capture == CaptureKind::Shot) {
        sink = std::make_unique<PngShotSink>(o.captureOut);
    } else if (o.capture == CaptureKind::Directory) {
        if (mkdir(o.captureOut.c_str(), 0777) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "nimbus-vale: --capture %s: cannot create the directory\n", o.captureOut.c_str());
            return 2;
        }
        std::string dir = o.captureOut;
        if (dir.back() != '/') dir += '/';
        std::string error;
        if (!writeWav(dir + "soundtrack.wav", soundtrackFor(o.startMs, endMs), error)) {
            std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
            return 1;
        }
        sink = std::make_unique<PngDirectorySink>(o.captureOut);
    } else {
        const std::string ffmpeg = findOnPath("ffmpeg");
        if (ffmpeg.empty()) {
            std::fprintf(stderr, "nimbus-vale: ffmpeg not found on PATH; install it (Debian: apt install ffmpeg) "
                                 "or capture to a directory of PNG frames\n");
            return 2;
        }
        auto video = std::make_unique<FfmpegSink>();
        // The soundtrack of exactly the captured frames, from the first one on.
        const std::int32_t audioEnd = gridFrameTime(last + 1, o.fps);
        if (!video->start(ffmpeg, o.captureOut, o.fps, wavBytes(soundtrackFor(gridFrameTime(first, o.fps), audioEnd)))) {
            std::fprintf(stderr, "nimbus-vale: %s\n", video->error.c_str());
            return 1;
        }
        sink = std::move(video);
    }

    Progress progress(total, o.captureOut);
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
