#include "runtime/capture/sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runtime/capture/ffmpeg.h"
#include "runtime/capture/parts.h"
#include "runtime/sys/file_io.h"
#include "runtime/sys/process.h"
#include "runtime/sys/signals.h"
#include "runtime/audio/music.h"

namespace {

// Linux's default ceiling for an unprivileged pipe (/proc/sys/fs/pipe-max-size).
constexpr int kFramePipeBytes = 1 << 20;

// `audio`: the sound's codec arguments, empty for none. `shortest`: the
// sound ends with the pictures (an encode that a stop may cut short). A join
// is given exactly the soundtrack of its frames, which is kept whole: cut at
// the end of the copied pictures, whose last duration a container may not
// keep, it came out short.
void appendOutput(std::vector<std::string>& args, const CaptureFormat& format, const std::string& out,
                  const std::vector<std::string>& audio, const std::string& partTag, bool shortest) {
    if (!partTag.empty()) {
        appendArguments(args, splitArguments(format.muxerFlags));
        appendArguments(args, {"-metadata", std::string(kPartTagName) + "=" + partTag});
    }
    if (!audio.empty()) {
        appendArguments(args, audio);
        if (shortest) args.push_back("-shortest");
    }
    // The file: prefix makes ffmpeg take OUT as a plain file name, never as
    // an option or another protocol, whatever it starts with; the container
    // is named, as the working file's name says nothing of it.
    appendArguments(args, {"-f", format.muxer, "file:" + out});
}

}  // namespace

bool PngShotSink::write(const FrameImage& frame) {
    if (writePng(path_, frame, error)) return true;
    error = "cannot write the picture: " + error;
    return false;
}

PngDirectorySink::PngDirectorySink(std::string dir, int firstFrame) : dir_(std::move(dir)), next_(firstFrame) {
    // Needs a directory name that is not empty, as back() has no character to read otherwise.
    if (dir_.back() != '/') dir_ += '/';
}

bool PngDirectorySink::write(const FrameImage& frame) {
    const std::string name = frameFileName(next_);
    if (!writePng(dir_ + name, frame, error)) {
        // A half-written picture is removed, and next_ stays where it is, so the numbers on disk
        // follow on without a broken last file.
        unlink((dir_ + name).c_str());
        error = "cannot write the picture: " + name + error.substr(error.rfind(':'));
        return false;
    }
    ++next_;
    return true;
}


bool soundPrimingUs(const std::string& ffmpeg, const CaptureFormat& format, std::int64_t& us, std::string& why) {
    // A tenth of a second of silence at the capture's rate, its packets
    // listed with their timestamps as the encoder gave them.
    std::vector<std::string> args = {ffmpeg, "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                     "anullsrc=r=" + std::to_string(kCaptureAudioRate) + ":cl=stereo", "-t", "0.1"};
    appendArguments(args, splitArguments(format.audioCodec));
    appendArguments(args, {"-f", "framecrc", "-"});
    std::string text;
    if (!readCommandOutput(args, text, why)) return false;
    // "#tb 0: 1/48000", then "0, DTS, PTS, DURATION, SIZE, CRC".
    long long num = 0, den = 0, dts = 0, pts = 0;
    for (const std::string& line : outputLines(text)) {
        if (std::sscanf(line.c_str(), "#tb 0: %lld/%lld", &num, &den) == 2) continue;
        if (line[0] != '#' && std::sscanf(line.c_str(), "0, %lld, %lld,", &dts, &pts) == 2 && den > 0) {
            us = pts < 0 ? -pts * num * 1000000 / den : 0;
            return true;
        }
    }
    why = "no packet from the sound encoder";
    return false;
}

bool FfmpegSink::start(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out,
                       FrameSize size, int fps, const std::vector<unsigned char>* wav) {
    if (*format.audioCodec == '\0') wav = nullptr;
    if (!format.chapters) chapters.clear();
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    appendArguments(args, {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
                  std::to_string(size.width) + "x" + std::to_string(size.height), "-framerate", std::to_string(fps),
                  "-i", "pipe:0"});
    appendSideInputs(args, wav != nullptr);
    std::string filters = format.filters;
    if (*format.encodeFilters != '\0') filters += (filters.empty() ? "" : ",") + std::string(format.encodeFilters);
    if (!filters.empty()) appendArguments(args, {"-vf", filters});
    appendArguments(args, splitArguments(videoCodecFor(format, size.width)));
    // Every frame given, once, at the rate given: at some rates (119 fps into
    // mp4) ffmpeg's constant-rate output rounds a timestamp onto its
    // neighbour's and duplicates a frame, and left to itself ffmpeg gives the
    // encoder the rate it guesses from the input, which it rounds to a
    // common one (119 and 121 to 125 fps became 120, 238 to 250 became 240).
    appendArguments(args, {"-r", std::to_string(fps), "-fps_mode", "passthrough"});
    if (encoderThreads > 0) appendArguments(args, {"-threads", std::to_string(encoderThreads)});
    appendOutput(args, format, out, wav != nullptr ? splitArguments(format.audioCodec) : std::vector<std::string>(),
                 partTag, true);
    out_ = out;
    fps_ = fps;
    return spawn(ffmpeg, args, true, wav);
}

bool FfmpegSink::encodeSoundtrack(const std::string& ffmpeg, const CaptureFormat& format, const std::string& out,
                                  const std::vector<unsigned char>& wav) {
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    appendArguments(args, {"-f", "wav", "-i", "pipe:3", "-map", "0:a"});
    appendArguments(args, splitArguments(format.audioCodec));
    appendArguments(args, {"-f", "nut", "file:" + out});
    out_ = out;
    soundOnly_ = true;
    return spawn(ffmpeg, args, false, &wav);
}

bool FfmpegSink::join(const std::string& ffmpeg, const CaptureFormat& format, const std::string& list,
                      const std::string& out, std::int64_t frames, int fps, const std::vector<unsigned char>* wav,
                      std::int64_t leadUs) {
    if (*format.audioCodec == '\0') {
        wav = nullptr;
        soundFile.clear();
    }
    if (!format.chapters) chapters.clear();
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    // An encoded soundtrack keeps its own timestamps, the encoder's priming
    // before 0 included, so the container places sound and pictures as it
    // does when it takes them from the encoders.
    if (!soundFile.empty()) args.push_back("-copyts");
    if (leadUs != 0) appendArguments(args, {"-itsoffset", std::to_string(-leadUs) + "us"});
    // The capture's own pieces share one codec set-up, so their packets are
    // copied as they are (the reader would otherwise repeat H.264's
    // parameter sets inside every keyframe), which the check compares.
    if (!pieces.empty()) appendArguments(args, {"-auto_convert", "0"});
    appendArguments(args, {"-f", "concat", "-safe", "0", "-i", "file:" + list});
    sideOffsetUs_ = -soundPrimingUs;
    const bool sound = wav != nullptr || !soundFile.empty();
    appendSideInputs(args, sound);
    if (format.pieces == PieceJoin::Reencode) {
        // The pieces' upright pictures, encoded again as one output; one
        // encoder's arguments serve every width (formats_test holds the rows to it).
        if (*format.reencodeFilters != '\0') appendArguments(args, {"-vf", format.reencodeFilters});
        appendArguments(args, splitArguments(format.videoCodec));
        appendArguments(args, {"-r", std::to_string(fps), "-fps_mode", "passthrough"});
    } else {
        appendArguments(args, {"-c:v", "copy"});
    }
    std::vector<std::string> audio;
    if (!soundFile.empty()) audio = {"-c:a", "copy"};
    else if (wav != nullptr) audio = splitArguments(format.audioCodec);
    appendOutput(args, format, out, audio, partTag, false);
    out_ = out;
    frames_ = frames;
    fps_ = fps;
    const bool spawned = spawn(ffmpeg, args, false, wav);
    audio_ = sound;
    return spawned;
}

void FfmpegSink::appendSideInputs(std::vector<std::string>& args, bool audio) const {
    int input = 1;
    std::vector<std::string> maps = {"-map", "0:v"};
    if (audio) {
        if (soundFile.empty()) {
            appendArguments(args, {"-f", "wav", "-i", "pipe:3"});
        } else {
            if (sideOffsetUs_ != 0) appendArguments(args, {"-itsoffset", std::to_string(sideOffsetUs_) + "us"});
            appendArguments(args, {"-f", "nut", "-i", "file:" + soundFile});
        }
        appendArguments(maps, {"-map", std::to_string(input++) + ":a"});
    }
    if (!chapters.empty()) {
        appendArguments(args, {"-f", "ffmetadata", "-i", "pipe:4"});
        appendArguments(maps, {"-map_chapters", std::to_string(input++)});
    } else {
        appendArguments(maps, {"-map_chapters", "-1"});
    }
    // The mapping is an output option: it follows every input.
    appendArguments(args, maps);
}

// The pipe does not block, so one frame usually goes out in several pieces; `done` marks how far
// it got. Only a frame taken to its last byte is counted in frames_, which checkFile later holds
// against the file.
bool FfmpegSink::write(const FrameImage& frame) {
    std::size_t done = 0;
    StopGrace grace(kChildGraceMs);
    while (done < frame.rgb.size()) {
        const ssize_t n = ::write(videoFd_, frame.rgb.data() + done, frame.rgb.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A frame is given whole or not at all; an encoder that takes
            // nothing for the grace time after a stop request is given up.
            grace.stopSeen();
            if (grace.expired()) {
                kill(pid_, SIGKILL);
                error = "ffmpeg took no frame for " + std::to_string(kChildGraceMs / 1000) +
                        " s after the stop and was ended";
                writeFailed_ = true;
                return false;
            }
            pollfd p = {videoFd_, POLLOUT, 0};
            // Waits for room in the pipe, but no more than 100 ms at a time, so a stop request and
            // the end of the grace time are noticed even while ffmpeg takes nothing.
            poll(&p, 1, 100);
            continue;
        }
        error = std::string("ffmpeg stopped taking frames (") + std::strerror(n < 0 ? errno : EPIPE) + ")";
        writeFailed_ = true;
        return false;
    }
    ++frames_;
    return true;
}

bool FfmpegSink::finish() {
    if (videoFd_ >= 0) close(videoFd_);
    videoFd_ = -1;
    if (pid_ <= 0) return false;
    bool killed = false;
    // An encoder is told to end by the close of its input; a join is not told.
    int status = 0;
    if (encodes_) {
        status = waitCaptureChild(pid_, true, killed);
    } else {
        // A join holds no frame of its own to keep: a stop ends it at once.
        for (;;) {
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) break;
            if (captureSignalsSeen() > signalsAtStart_ && !stopped) {
                kill(pid_, SIGKILL);
                stopped = true;
            }
            poll(nullptr, 0, 20);
        }
        unregisterCaptureChild(pid_);
    }
    pid_ = -1;
    if (writer_.joinable()) writer_.join();
    if (chapterWriter_.joinable()) chapterWriter_.join();
    if (messages_.joinable()) messages_.join();
    const std::string line = lastMessageLine(messageText_);
    if (stopped) {
        error = "stopped";
        return false;
    }
    const bool exitedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exitedWell || writeFailed_) {
        if (error.empty()) {
            error = "ffmpeg failed (" + describeWaitStatus(status) + ")";
        } else if (!exitedWell && !killed && error.rfind("ffmpeg stopped taking frames", 0) == 0) {
            // Why it stopped: its end, not only the pipe that broke.
            error += (WIFSIGNALED(status) ? "; ffmpeg was " : "; ffmpeg ended with ") + describeWaitStatus(status);
        }
        if (killed) error += "; it did not end within " + std::to_string(kChildGraceMs / 1000) + " s of the stop";
        if (!line.empty()) error += ": " + line;
        return false;
    }
    if (!line.empty()) {
        error = "ffmpeg reported an error: " + line;
        return false;
    }
    // A soundtrack alone is checked where a join copies it into a video.
    if (soundOnly_) return true;
    std::string why;
    if (!checkFile(why)) {
        error = why;
        return false;
    }
    return true;
}

bool FfmpegSink::checkFile(std::string& why) const {
    const std::string ffprobe = findFfprobe(ffmpeg_);
    if (ffprobe.empty()) {
        why = "ffprobe is missing: the video cannot be checked";
        return false;
    }
    // A copy joined from pieces has its packets listed (for the check
    // against the pieces, below) while it is counted: each reads the file on
    // a core of its own, at the capture's end when the others are idle.
    VideoPackets joined;
    std::string listWhy;
    bool listed = false;
    std::thread lister;
    if (!pieces.empty()) lister = std::thread([&] { listed = listVideoPackets(ffprobe, out_, joined, listWhy); });
    std::string output;
    const bool counted = readCommandOutput({ffprobe, "-v", "error", "-count_packets", "-show_entries",
                                            "stream=codec_type,nb_read_packets", "-of", "csv=p=0", "file:" + out_},
                                           output, why);
    if (lister.joinable()) lister.join();
    if (!counted) {
        why = "the video ffmpeg wrote cannot be read: " + why;
        return false;
    }
    long long videoFrames = -1;
    bool audio = false;
    for (const std::string& row : outputLines(output)) {
        if (row.compare(0, 6, "video,") == 0) videoFrames = std::atoll(row.c_str() + 6);
        if (row.compare(0, 5, "audio") == 0) audio = true;
    }
    if (videoFrames != frames_) {
        why = "the video ffmpeg wrote holds " + std::to_string(videoFrames < 0 ? 0 : videoFrames) + " of the " +
              std::to_string(frames_) + " frames it was given";
        const std::string line = lastMessageLine(output);
        if (videoFrames < 0 && !line.empty()) why += ": " + line;
        return false;
    }
    if (audio_ && !audio) {
        why = "the video ffmpeg wrote has no soundtrack";
        return false;
    }
    if (!audio_ && audio) {
        why = "the video ffmpeg wrote has a soundtrack it was not given";
        return false;
    }
    if (!pieces.empty()) {
        if (!listed) {
            why = "the joined video's packets cannot be listed: " + listWhy;
            return false;
        }
        return checkJoinedVideo(ffprobe, out_, joined, pieces, why) &&
               checkFrameTimes(joined.pts, joined.timeBaseNum, joined.timeBaseDen, why);
    }
    // Packets are not pictures: every frame must decode, without a word from
    // the decoder (a packet of another codec, a cut frame), at its time on
    // the frame grid (a container whose clock cannot keep the rate moves it).
    // A line a frame, so the whole answer is kept.
    std::string decoded;
    if (!readCommandOutput({ffprobe, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames,time_base:frame=pts", "-of", "compact", "file:" + out_},
                           decoded, why, kWholeAnswer)) {
        why = "the video ffmpeg wrote does not decode: " + why;
        return false;
    }
    long long pictures = -1, num = 0, den = 0;
    std::vector<std::int64_t> times;
    std::string complaint;
    for (const std::string& row : outputLines(decoded)) {
        if (row.empty()) continue;
        long long pts = 0;
        if (row.compare(0, 6, "frame|") == 0) {
            if (std::sscanf(row.c_str(), "frame|pts=%lld", &pts) == 1) times.push_back(pts);
        } else if (row.compare(0, 7, "stream|") == 0) {
            const std::size_t base = row.find("time_base="), count = row.find("nb_read_frames=");
            if (base != std::string::npos) std::sscanf(row.c_str() + base, "time_base=%lld/%lld", &num, &den);
            if (count != std::string::npos) pictures = std::atoll(row.c_str() + count + 15);
        } else if (complaint.empty()) {
            complaint = row;
        }
    }
    if (!complaint.empty()) {
        why = "the video ffmpeg wrote does not decode cleanly: " + complaint;
        return false;
    }
    if (pictures != frames_) {
        why = "the video ffmpeg wrote decodes to " + std::to_string(pictures < 0 ? 0 : pictures) + " of its " +
              std::to_string(frames_) + " frames";
        return false;
    }
    return checkFrameTimes(times, num, den, why);
}

bool FfmpegSink::checkFrameTimes(std::vector<std::int64_t> times, std::int64_t num, std::int64_t den,
                                 std::string& why) const {
    if (fps_ <= 0) return true;
    if (num <= 0 || den <= 0 || static_cast<std::int64_t>(times.size()) != frames_) {
        why = "the video ffmpeg wrote gives its frames no times to check";
        return false;
    }
    // Frame k lies k / fps after the first, to the container's tick (and
    // the millisecond a join's piece boundaries may round to). A rate the
    // container cannot keep drifts off the grid within a few frames.
    std::sort(times.begin(), times.end());
    const double tick = static_cast<double>(num) / static_cast<double>(den);
    const double allowed = tick + 0.001;
    for (std::size_t k = 0; k < times.size(); ++k) {
        const double at = static_cast<double>(times[k] - times[0]) * tick;
        const double due = static_cast<double>(k) / fps_;
        if (std::fabs(at - due) > allowed) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "the video ffmpeg wrote shows frame %zu at %.1f ms, where %d frames a second put it at %.1f ms",
                          k, at * 1000, fps_, due * 1000);
            why = text;
            return false;
        }
    }
    return true;
}

FfmpegSink::~FfmpegSink() {
    // Covers a sink dropped without finish: the child must be reaped, and destroying a thread that
    // is still joinable would end the program.
    if (videoFd_ >= 0 || pid_ > 0) finish();
}

bool FfmpegSink::spawn(const std::string& ffmpeg, const std::vector<std::string>& args, bool encodeFrames,
                       const std::vector<unsigned char>* wav) {
    ffmpeg_ = ffmpeg;
    signalsAtStart_ = captureSignalsSeen();
    audio_ = wav != nullptr;
    encodes_ = encodeFrames;
    // -1 marks a pipe that was not made, so the clean-up can go through all of them whichever step
    // failed.
    int frames[2] = {-1, -1}, audio[2] = {-1, -1}, marks[2] = {-1, -1}, messages[2] = {-1, -1};
    if ((encodeFrames && pipe2(frames, O_CLOEXEC) != 0) || (wav != nullptr && pipe2(audio, O_CLOEXEC) != 0) ||
        (!chapters.empty() && pipe2(marks, O_CLOEXEC) != 0) || pipe2(messages, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: no pipe: ") + std::strerror(errno);
        for (int fd : {frames[0], frames[1], audio[0], audio[1], marks[0], marks[1], messages[0], messages[1]}) {
            if (fd >= 0) close(fd);
        }
        return false;
    }
    // The numbers on the right are what the command line names: 0 for frames, 3 for sound and 4
    // for chapters, while 2 collects the messages.
    std::vector<std::pair<int, int>> moves = {{messages[1], 2}};
    if (encodeFrames) moves.push_back({frames[0], 0});
    if (wav != nullptr) moves.push_back({audio[0], 3});
    if (!chapters.empty()) moves.push_back({marks[0], 4});
    pid_ = spawnCaptureChild(args, moves, {}, error);
    // The child has its own copies. Kept open here, the write end of the messages would stop their
    // reader from ever seeing the end.
    for (int fd : {frames[0], audio[0], marks[0], messages[1]}) {
        if (fd >= 0) close(fd);
    }
    if (pid_ < 0) {
        for (int fd : {frames[1], audio[1], marks[1], messages[0]}) {
            if (fd >= 0) close(fd);
        }
        return false;
    }
    if (!chapters.empty()) {
        const int marksFd = marks[1];
        // Sound and chapters are written by threads of their own: ffmpeg reads its inputs in its
        // own order, and a full pipe here would hold up the frames it is waiting for. The chapters
        // must not change until finish has joined the thread.
        chapterWriter_ = std::thread([this, marksFd] {
            writeAll(marksFd, chapters.data(), chapters.size());
            close(marksFd);
        });
    }
    const int messageFd = messages[0];
    messages_ = std::thread([this, messageFd] { readMessages(messageFd, messageText_); });
    if (encodeFrames) {
        videoFd_ = frames[1];
        // Non-blocking, so that write can look for a stop instead of hanging in the call. A
        // 640x480 frame is 921600 bytes and fits whole into the 1048576 asked for below.
        fcntl(videoFd_, F_SETFL, fcntl(videoFd_, F_GETFL) | O_NONBLOCK);
        // Room for a whole frame or more in the pipe (the system's limit allowing),
        // so the next frame draws while ffmpeg takes this one.
        fcntl(videoFd_, F_SETPIPE_SZ, kFramePipeBytes);
    }
    if (wav != nullptr) {
        const int audioFd = audio[1];
        writer_ = std::thread([audioFd, wav] {
            writeAll(audioFd, wav->data(), wav->size());
            close(audioFd);
        });
    }
    return true;
}
