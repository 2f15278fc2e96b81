/*
 * Writes captured frames as PNG files or pipes them to an ffmpeg child process, and mixes the
 * soundtrack of a video. An FfmpegSink is used in a fixed order: chapters and partTag are set,
 * start or join builds the command line and spawn runs it, write feeds frames after start, and
 * finish waits for the result. Side inputs are pointers into the caller's WAV bytes and the sink's
 * own strings, which must stay unchanged until finish has joined the writer threads.
 */
#include "runtime/capture_sinks.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/capture_parts.h"
#include "runtime/music.h"
#include "runtime/soundtrack.h"

bool PngShotSink::write(const FrameImage& frame) {
    if (writePng(path_, frame, error)) return true;
    error = "cannot write the picture: " + error;
    return false;
}

// The directory must not be empty, since back() needs a character. write appends names directly,
// so "shots" becomes "shots/" and frame 7 lands in shots/frame_000007.png.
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
    // An empty entry in PATH means the current directory. Running while from <= size makes an
    // empty last entry count too: "/bin:" has five characters, and the second pass starts at 5,
    // finds nothing there and tries ".".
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

// Linux's default ceiling for an unprivileged pipe (/proc/sys/fs/pipe-max-size).
constexpr int kFramePipeBytes = 1 << 20;

void append(std::vector<std::string>& args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
}

std::vector<std::string> ffmpegCommand(const std::string& ffmpeg) {
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
}

void appendOutput(std::vector<std::string>& args, const CaptureFormat& format, const std::string& out, bool audio,
                  const std::string& partTag) {
    if (!partTag.empty()) {
        // mp4 keeps a tag of its own name only when asked to.
        if (std::string(format.muxer) == "mp4") append(args, {"-movflags", "+use_metadata_tags"});
        append(args, {"-metadata", std::string(kPartTagName) + "=" + partTag});
    }
    if (audio) {
        append(args, splitArguments(format.audioCodec));
        // Ends the file with its shorter stream: after a stopped capture the soundtrack, mixed for
        // the whole range, can outlast the joined video.
        args.push_back("-shortest");
    }
    // The file: prefix makes ffmpeg take OUT as a plain file name, never as
    // an option or another protocol, whatever it starts with.
    append(args, {"-f", format.muxer, "file:" + out});
}

}  // namespace

void FfmpegSink::appendSideInputs(std::vector<std::string>& args, const std::vector<unsigned char>* wav,
                                  std::vector<PipedInput>& piped) const {
    // Input 0 is the video, so side inputs count from 1 in the order they are added. With both,
    // the sound is 1:a and the chapters come from input 2; without a soundtrack the chapters move
    // up to input 1.
    int input = 1;
    std::vector<std::string> maps = {"-map", "0:v"};
    if (wav != nullptr) {
        append(args, {"-f", "wav", "-i", "pipe:3"});
        append(maps, {"-map", std::to_string(input++) + ":a"});
        piped.push_back({3, wav->data(), wav->size()});
    }
    if (!chapters.empty()) {
        append(args, {"-f", "ffmetadata", "-i", "pipe:4"});
        append(maps, {"-map_chapters", std::to_string(input++)});
        piped.push_back({4, reinterpret_cast<const unsigned char*>(chapters.data()), chapters.size()});
    } else {
        // Without this ffmpeg would copy chapters from an input that has them, such as a video
        // being joined.
        append(maps, {"-map_chapters", "-1"});
    }
    // The mapping is an output option: it follows every input.
    append(args, maps);
}

bool FfmpegSink::start(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out,
                       FrameSize size, int fps, const std::vector<unsigned char>* wav) {
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    append(args, {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
                  std::to_string(size.width) + "x" + std::to_string(size.height), "-framerate", std::to_string(fps),
                  "-i", "pipe:0"});
    std::vector<PipedInput> piped;
    appendSideInputs(args, wav, piped);
    // GL reads the rows bottom-up.
    append(args, {"-vf", "vflip"});
    append(args, splitArguments(format.videoCodec));
    appendOutput(args, format, out, wav != nullptr, partTag);
    return spawn(ffmpeg, args, true, piped);
}

bool FfmpegSink::join(const std::string& ffmpeg, const CaptureFormat& format, const std::vector<std::string>& paths,
                      const std::string& out, const std::vector<unsigned char>* wav) {
    // The concat list comes through a pipe; each entry names its protocol,
    // so it is read as a plain file whatever the name holds.
    list_.clear();
    // Inside single quotes the list format has no escape, so a quote in a name closes the string,
    // adds an escaped quote and opens it again: it's.mp4 is written as it'\''s.mp4.
    for (const std::string& path : paths) {
        list_ += "file 'file:";
        for (char c : path) list_ += c == '\'' ? std::string("'\\''") : std::string(1, c);
        list_ += "'\n";
    }
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    // -safe 0 lets the list hold absolute paths and the file: prefix, which concat otherwise
    // refuses; the whitelist needs pipe for the list and file for the videos.
    append(args, {"-f", "concat", "-safe", "0", "-protocol_whitelist", "file,pipe", "-i", "pipe:5"});
    std::vector<PipedInput> piped = {{5, reinterpret_cast<const unsigned char*>(list_.data()), list_.size()}};
    appendSideInputs(args, wav, piped);
    append(args, {"-c:v", "copy"});
    appendOutput(args, format, out, wav != nullptr, partTag);
    return spawn(ffmpeg, args, false, piped);
}

bool FfmpegSink::write(const FrameImage& frame) {
    std::size_t done = 0;
    // A pipe may take only part of a frame, so the loop continues from done. A full pipe blocks
    // here, which holds drawing to the encoder's pace.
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
    // Closing the pipe is how ffmpeg learns that the frames have ended; waiting first would block
    // forever.
    if (videoFd_ >= 0) close(videoFd_);
    videoFd_ = -1;
    int status = 0;
    if (pid_ > 0) {
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    // ffmpeg has exited, and its read ends went with it, so a writer with bytes left over is no
    // longer stuck on a full pipe.
    for (std::thread& writer : writers_) writer.join();
    writers_.clear();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error.empty()) error = "ffmpeg failed";
        return false;
    }
    return true;
}

// An abandoned sink still has to be finished: destroying a joinable std::thread ends the program,
// and a child nobody waits for stays a zombie.
FfmpegSink::~FfmpegSink() {
    if (videoFd_ >= 0 || pid_ > 0) finish();
}

bool FfmpegSink::spawn(const std::string& ffmpeg, std::vector<std::string> args, bool encodeFrames,
                       const std::vector<PipedInput>& piped) {
    // pipes[0] carries the frames; pipes[1 + i] the piped input i.
    std::vector<std::array<int, 2>> pipes(1 + piped.size(), {-1, -1});
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        if ((i > 0 || encodeFrames) && pipe(pipes[i].data()) != 0) {
            for (const auto& p : pipes) {
                for (int fd : p) {
                    if (fd >= 0) close(fd);
                }
            }
            error = "cannot start ffmpeg: no pipe";
            return false;
        }
    }
    pid_ = fork();
    if (pid_ < 0) {
        error = "cannot start ffmpeg";
        return false;
    }
    if (pid_ == 0) {
        // The child: its own process group, so Ctrl-C reaches only the demo,
        // which then closes the pipe and lets ffmpeg finish the file. Each
        // read end goes to its descriptor, moved above them all first so
        // that no dup2 overwrites another's.
        setpgid(0, 0);
        std::vector<int> wanted = {0};
        for (const PipedInput& p : piped) wanted.push_back(p.fd);
        std::vector<int> moved(pipes.size(), -1);
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (pipes[i][0] >= 0) moved[i] = fcntl(pipes[i][0], F_DUPFD, 16);
        }
        // The child must drop its copies of the write ends: ffmpeg would otherwise hold its own
        // inputs open and never see them end.
        for (const auto& p : pipes) {
            for (int fd : p) {
                if (fd >= 0) close(fd);
            }
        }
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (moved[i] >= 0) {
                dup2(moved[i], wanted[i]);
                close(moved[i]);
            }
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(ffmpeg.c_str(), argv.data());
        _exit(127);
    }
    if (encodeFrames) {
        close(pipes[0][0]);
        videoFd_ = pipes[0][1];
        // Room for a whole frame or more in the pipe (the system's limit allowing),
        // so the next frame draws while ffmpeg takes this one, in one write.
        fcntl(videoFd_, F_SETPIPE_SZ, kFramePipeBytes);
    }
    // The threads start after the fork, so none of them exists in the child. Each takes fd and
    // input by value, since piped is gone once start or join returns.
    for (std::size_t i = 0; i < piped.size(); ++i) {
        close(pipes[1 + i][0]);
        const int fd = pipes[1 + i][1];
        const PipedInput input = piped[i];
        writers_.emplace_back([fd, input] {
            std::size_t done = 0;
            while (done < input.size) {
                const ssize_t n = ::write(fd, input.bytes + done, input.size - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(fd);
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
        // Widened before multiplying: at a rate of 48000, 60000 ms would reach 2880000000, too
        // much for a signed 32-bit integer. Dividing by 1000 gives 2880000 frames, each with one
        // sample per channel.
        const std::int64_t frames = static_cast<std::int64_t>(endMs - startMs) * kAudioRate / 1000;
        audio.frames.assign(static_cast<std::size_t>(frames) * kAudioChannels, 0);
    }
    return audio;
}
