#include "runtime/capture_sinks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/music.h"
#include "runtime/soundtrack.h"

bool PngShotSink::write(const FrameImage& frame) {
    if (writePng(path_, frame, error)) return true;
    error = "cannot write the picture: " + error;
    return false;
}

PngDirectorySink::PngDirectorySink(std::string dir, int firstFrame) : dir_(std::move(dir)), next_(firstFrame) {
    if (dir_.back() != '/') dir_ += '/';
}

bool PngDirectorySink::write(const FrameImage& frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06d.png", next_++);
    if (writePng(dir_ + name, frame, error)) return true;
    error = "cannot write the picture: " + error;
    return false;
}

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

namespace {

void append(std::vector<std::string>& args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
}

std::vector<std::string> ffmpegCommand(const std::string& ffmpeg) {
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
}

void appendOutput(std::vector<std::string>& args, const CaptureFormat& format, const std::string& out, bool audio) {
    if (audio) {
        append(args, splitArguments(format.audioCodec));
        args.push_back("-shortest");
    }
    // The file: prefix makes ffmpeg take OUT as a plain file name, never as
    // an option or another protocol, whatever it starts with.
    append(args, {"-f", format.muxer, "file:" + out});
}

}  // namespace

bool FfmpegSink::start(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out,
                       FrameSize size, int fps, const std::vector<unsigned char>* wav) {
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    append(args, {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
                  std::to_string(size.width) + "x" + std::to_string(size.height), "-framerate", std::to_string(fps),
                  "-i", "pipe:0"});
    if (wav != nullptr) append(args, {"-f", "wav", "-i", "pipe:3", "-map", "0:v", "-map", "1:a"});
    // GL reads the rows bottom-up.
    append(args, {"-vf", "vflip"});
    append(args, splitArguments(format.videoCodec));
    appendOutput(args, format, out, wav != nullptr);
    return spawn(ffmpeg, args, true, wav);
}

bool FfmpegSink::join(const std::string& ffmpeg, const CaptureFormat& format, const std::string& list,
                      const std::string& out, const std::vector<unsigned char>* wav) {
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    append(args, {"-f", "concat", "-safe", "0", "-i", "file:" + list});
    if (wav != nullptr) append(args, {"-f", "wav", "-i", "pipe:3", "-map", "0:v", "-map", "1:a"});
    append(args, {"-c:v", "copy"});
    appendOutput(args, format, out, wav != nullptr);
    return spawn(ffmpeg, args, false, wav);
}

bool FfmpegSink::write(const FrameImage& frame) {
    std::size_t done = 0;
    while (done < frame.rgb.size()) {
        const ssize_t n = ::write(videoFd_, frame.rgb.data() + done, frame.rgb.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "ffmpeg stopped taking frames";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool FfmpegSink::finish() {
    if (videoFd_ >= 0) close(videoFd_);
    videoFd_ = -1;
    int status = 0;
    if (pid_ > 0) {
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    if (writer_.joinable()) writer_.join();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error.empty()) error = "ffmpeg failed";
        return false;
    }
    return true;
}

FfmpegSink::~FfmpegSink() {
    if (videoFd_ >= 0 || pid_ > 0) finish();
}

bool FfmpegSink::spawn(const std::string& ffmpeg, std::vector<std::string> args, bool encodeFrames,
                       const std::vector<unsigned char>* wav) {
    int frames[2] = {-1, -1}, audio[2] = {-1, -1};
    if ((encodeFrames && pipe(frames) != 0) || (wav != nullptr && pipe(audio) != 0)) {
        error = "cannot start ffmpeg: no pipe";
        return false;
    }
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
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(audioFd);
        });
    }
    return true;
}

RenderedAudio captureSoundtrack(std::int32_t startMs, std::int32_t endMs) {
    RenderedAudio audio;
    std::string error;
    if (!renderSoundtrack(executableDirectory() + "music.xm", startMs, endMs, audio, error)) {
        std::fprintf(stderr, "nimbus-vale: %s; the capture's soundtrack is silent\n", error.c_str());
        audio.rate = kAudioRate;
        const std::int64_t frames = static_cast<std::int64_t>(endMs - startMs) * kAudioRate / 1000;
        audio.frames.assign(static_cast<std::size_t>(frames) * kAudioChannels, 0);
    }
    return audio;
}
