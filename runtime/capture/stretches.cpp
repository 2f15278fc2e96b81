#include "runtime/capture/stretches.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/split_loop.h"
#include "runtime/capture/chapters.h"
#include "runtime/capture/ffmpeg.h"
#include "runtime/capture/finish.h"
#include "runtime/capture/progress.h"
#include "runtime/sys/file_io.h"
#include "runtime/sys/memory.h"
#include "runtime/sys/signals.h"
#include "runtime/capture/sinks.h"
#include "runtime/audio/music.h"
#include "runtime/audio/soundtrack.h"

namespace {

double gigabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e9; }

std::string gigabyteText(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", gigabytes(bytes));
    return text;
}

// Set by a parallel capture in the environment of each stretch: the index,
// within the whole capture, of the stretch's first frame, the parent's
// process id, and the threads of the stretch's encoder. A value that some other process left is not taken: the parent
// must be that process and this same program.
constexpr const char* kStretchVariable = "NIMBUS_VALE_STRETCH";

// The -1 defaults mean "not yet" and steer the loops in runStretches: no pid was started, no pipe
// is open, no kept count was reported, no wait status was taken. A stretch that was never started
// therefore drops out of polling, killing and waiting without a special case.
struct Stretch {
    std::int64_t first = 0, last = 0;  // grid frames
    std::string out;                   // what this stretch writes
    pid_t pid = -1;
    int errFd = -1;                    // the stretch's stderr
    std::string pending;               // a partial line read from it
    std::int64_t done = 0;             // frames it has drawn
    std::int64_t kept = -1;            // frames its output holds, as it reported at its end
    int status = -1;                   // its wait status
    // Both ends are inclusive: frames 10 to 19 are 10 frames.
    std::int64_t size() const { return last - first + 1; }
};

// Starts this program again on one stretch, its stderr piped back to us.
bool startStretch(const Options& o, const FrameTiming& timing, std::int64_t offset, Stretch& s, const StretchShape& shape,
                  std::string& error) {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) {
        error = std::string("cannot start a stretch: no pipe: ") + std::strerror(errno);
        return false;
    }
    Options own = o;
    own.captureOut = s.out;
    own.startMs = timing.demoMs(s.first);
    own.endMs = timing.demoMs(s.last);
    own.jobs = 1;
    own.partIndex = own.partCount = 0;  // the stretch is already this process's share
    std::vector<std::string> args = optionArguments(own);
    args.insert(args.begin(), "/proc/self/exe");
    std::vector<std::string> env = {std::string(kStretchVariable) + "=" + std::to_string(offset) + ":" +
                                    std::to_string(getpid()) + ":" + std::to_string(shape.encoderThreads)};
    if (std::getenv("LP_NUM_THREADS") == nullptr) env.push_back("LP_NUM_THREADS=" + std::to_string(shape.glThreads));
    s.pid = spawnCaptureChild(args, {{err[1], 2}}, env, error);
    close(err[1]);
    if (s.pid < 0) {
        close(err[0]);
        return false;
    }
    s.errFd = err[0];
    return true;
}

// Reads what a stretch wrote on stderr: progress lines count its frames, the
// last one says what it kept, the rest is passed on. False at its end.
bool readStretch(Stretch& s, Progress& progress) {
    char buffer[4096];
    const ssize_t n = read(s.errFd, buffer, sizeof(buffer));
    // An interrupted read says nothing about the pipe, so the stretch stays open and the next poll
    // asks again.
    if (n < 0 && errno == EINTR) return true;
    // End of file and a read error are treated alike; errFd at -1 takes the stretch out of the
    // next poll set.
    if (n <= 0) {
        close(s.errFd);
        s.errFd = -1;
        return false;
    }
    s.pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    // A read can stop in the middle of a line, so only text up to a newline is handled and the
    // rest waits in `pending` for the next read.
    while ((end = s.pending.find('\n')) != std::string::npos) {
        const std::string line = s.pending.substr(0, end);
        s.pending.erase(0, end + 1);
        if (line.rfind(kStretchProgress, 0) == 0) {
            const std::int64_t done = std::atoll(line.c_str() + std::strlen(kStretchProgress));
            // The child reports a running total while Progress is given increments: a line of 55
            // after one of 40 adds 15.
            progress.framesDone(done - s.done);
            s.done = done;
        } else if (line.rfind(kStretchKept, 0) == 0) {
            s.kept = std::atoll(line.c_str() + std::strlen(kStretchKept));
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    return true;
}

bool exitedWith(int status, int code) { return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Removes the frames numbered `from` on from a directory of frames.
void dropFramesFrom(const std::string& dir, std::int64_t from) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    // Names are collected first and removed after closedir, so the directory does not change while
    // readdir walks it.
    std::vector<std::string> drop;
    while (const dirent* e = readdir(d)) {
        std::int64_t index = -1;
        if (frameFileNumber(e->d_name, index) && index >= from) drop.push_back(e->d_name);
    }
    closedir(d);
    // The name is appended as it is, so `dir` must end in a slash.
    for (const std::string& name : drop) unlink((dir + name).c_str());
}

// Writes the concat list of the piece videos to join.
bool writeJoinList(const std::string& list, const std::vector<JoinPiece>& pieces, int fps, std::string& error) {
    const std::string text = concatList(pieces, fps);
    if (writeWholeFile(list, std::vector<unsigned char>(text.begin(), text.end()), error)) return true;
    error = "cannot write the list of pieces to join: " + error;
    return false;
}

}  // namespace

// The two results are written only when the role is accepted; on false the caller's values stay as
// they were.
bool takeStretchRole(int& firstFrame, int& encoderThreads) {
    const char* v = std::getenv(kStretchVariable);
    if (v == nullptr) return false;
    long long offset = -1, parent = -1;
    int threads = 0;
    const bool parsed = std::sscanf(v, "%lld:%lld:%d", &offset, &parent, &threads) == 3;
    // Removed even when the value is refused, so programs started from here do not inherit it. It
    // comes after the scan because `v` points into the environment.
    unsetenv(kStretchVariable);
    // A process whose parent has died gets another parent id, so an orphaned stretch does not take
    // the role either.
    if (!parsed || offset < 0 || parent != static_cast<long long>(getppid())) return false;
    // The parent is this same program, not a shell that happened to set the variable.
    struct stat self = {}, started = {};
    const std::string parentExe = "/proc/" + std::to_string(parent) + "/exe";
    // stat follows the links to the executables; inode and device together identify a file, while
    // an inode number alone can repeat on another device.
    if (stat("/proc/self/exe", &self) != 0 || stat(parentExe.c_str(), &started) != 0 || self.st_ino != started.st_ino ||
        self.st_dev != started.st_dev) {
        return false;
    }
    firstFrame = static_cast<int>(offset);
    encoderThreads = std::max(threads, 0);
    return true;
}

StretchShape chooseStretches(const Options& o, const FrameTiming& timing) {
    const std::int64_t total = timing.frames();
    FrameMemory memory;
    memory.width = o.width;
    memory.height = o.height;
    memory.samples = o.msaa;
    const CaptureFormat* format = captureFormatFor(o.captureOut);
    int jobs = o.jobs;
    if (o.capture == CaptureKind::Video && format != nullptr) {
        memory.encoderBytesPerPixel = format->encoderBytesPerPixel;
        memory.encoderBytesPerPixelPerThread = format->encoderBytesPerPixelPerThread;
        // A format whose pieces nothing joins is written by one process.
        if (format->pieces == PieceJoin::None) jobs = 1;
    }
    const StretchShape shape = chooseStretchShape(usableCores(), estimatedWorkMs(timing), total, jobs,
                                                  memory, availableMemoryBytes());
    if (!shape.fitsMemory) {
        std::fprintf(stderr,
                     "nimbus-vale: a %dx%d capture needs about %.1f GB of memory even in one process, and %.1f GB "
                     "is available; choose a smaller --size\n",
                     o.width, o.height, gigabytes(shape.memoryEach), gigabytes(shape.memoryAvailable));
    } else if (jobs > shape.stretches && o.capture != CaptureKind::Shot) {
        std::fprintf(stderr, "nimbus-vale: %d of the %d stretches asked for: %s\n", shape.stretches, o.jobs,
                     shape.memoryBound ? "the memory holds no more"
                            : ("the capture has " + std::to_string(total) + " frames").c_str());
    }
    return shape;
}

int runStretches(const Options& o, const FrameTiming& timing, const StretchShape& shape, std::int64_t frameBase,
                 const PartRange* part, const CaptureMusic& music, const std::string& ffmpeg, CaptureOutput& output) {
    const std::int64_t first = timing.first(), last = timing.last();
    const std::int64_t total = timing.frames();
    const bool video = o.capture == CaptureKind::Video;
    const CaptureFormat* format = captureFormatFor(o.captureOut);
    const bool withSound = !video || hasSound(*format);
    Progress progress(total, o.captureOut);
    std::string error;
    std::string stretchDir;
    if (video && !output.makeScratchDirectory(stretchDir, error)) {
        std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
        progress.finish(CaptureEnd::Failed, 0, o.captureOut, output.existed());
        return 1;
    }

    // The pieces, in the order of the timeline: each process takes the next
    // one when it is done with its own, so those that draw cheap frames take
    // more of them, and a stop keeps everything before the first gap.
    const std::vector<std::int64_t> starts = queuePieces(timing, shape.stretches);
    const int count = static_cast<int>(starts.size());
    std::vector<Stretch> pieces(starts.size());
    for (int i = 0; i < count; ++i) {
        Stretch& s = pieces[static_cast<std::size_t>(i)];
        s.first = starts[static_cast<std::size_t>(i)];
        s.last = i + 1 < count ? starts[static_cast<std::size_t>(i) + 1] - 1 : last;
        s.out = video ? stretchDir + "/piece" + std::to_string(i) + format->suffix : output.work();
    }
    const int sideBySide = std::min(shape.stretches, count);
    const char* userThreads = std::getenv("LP_NUM_THREADS");
    const std::string glThreads = userThreads != nullptr ? userThreads : std::to_string(shape.glThreads);
    const std::string threads = glThreads == "0" ? "no raster thread"
                                                 : glThreads + " GL thread" + (glThreads == "1" ? "" : "s");
    // Say so when the memory, not the cores, set the number.
    const bool memoryBound = shape.memoryBound && o.jobs == 0;
    const std::string memory = memoryBound ? " (as many as a third of the " + gigabyteText(shape.memoryAvailable) +
                                                 " GB of memory available holds)"
                                           : "";
    std::fprintf(stderr,
                 "nimbus-vale: rendering %lld frames in %d pieces, %d processes side by side, %s and "
                 "about %s GB of memory each%s\n",
                 static_cast<long long>(total), count, sideBySide, threads.c_str(),
                 gigabyteText(shape.memoryEach).c_str(), memory.c_str());

    // The soundtrack of the whole range, mixed on a thread of its own while
    // the pieces draw; a video's is then encoded beside them too, so that
    // the end is only the copy of every piece and the sound into the output.
    RenderedAudio audio;
    std::string mixError;
    bool mixedWell = false;
    std::atomic<bool> mixed{false};
    std::thread mixer([&] {
        if (withSound) {
            mixedWell = captureSoundtrack(music, timing, audio, mixError);
        } else {
            mixedWell = true;
        }
        mixed = true;
    });
    std::vector<unsigned char> wav;
    FfmpegSink sound;
    bool soundStarted = false;
    bool primingAsked = false, primed = false;
    std::int64_t primingUs = 0;
    std::string primingError;
    const std::string soundFile = stretchDir + "/soundtrack.nut";

    // Until every piece has ended: a stop is passed on to those running and
    // no further piece starts; those that do not end within the grace time
    // are killed, as are the others once one fails.
    StopGrace grace(kStretchGraceMs);
    bool ok = true;
    bool told = false;
    bool killedAll = false;
    int next = 0;          // the next piece to start
    // The packets of each video piece that ended well, listed while the
    // others draw: the joined copy is checked against them. Pieces encoded
    // again in the join give it other packets; it decodes every frame instead.
    const bool copied = video && format->pieces == PieceJoin::StreamCopy;
    const std::string ffprobe = copied ? findFfprobe(ffmpeg) : "";
    std::vector<VideoPackets> packets(pieces.size());
    std::vector<std::size_t> toList;
    bool pieceStopped = false;  // a piece ended early (130): the output ends there, so no later one starts
    auto running = [&] {
        return static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](const Stretch& s) {
            return s.pid > 0 && s.errFd >= 0;
        }));
    };
    auto killAll = [&] {
        for (const Stretch& s : pieces) {
            if (s.pid > 0 && s.status == -1) kill(s.pid, SIGKILL);
        }
        killedAll = true;
    };
    for (;;) {
        const bool stopping = grace.stopSeen();
        if (stopping && !told) {
            for (const Stretch& s : pieces) {
                if (s.pid > 0 && s.status == -1) kill(s.pid, SIGINT);
            }
            told = true;
        }
        if (!killedAll && grace.expired()) killAll();
        while (ok && !stopping && !pieceStopped && next < count && running() < sideBySide) {
            Stretch& s = pieces[static_cast<std::size_t>(next++)];
            if (!startStretch(o, timing, frameBase + s.first - first, s, shape, error)) {
                std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
                ok = false;
                killAll();
            }
        }
        // After the next pieces have started, so that none waits for it.
        for (std::size_t i : toList) {
            if (!ok) break;
            if (!listVideoPackets(ffprobe, pieces[i].out, packets[i], error)) {
                std::fprintf(stderr, "nimbus-vale: piece %d of %d (frames %lld to %lld): its video cannot be read: %s\n",
                             static_cast<int>(i) + 1, count, static_cast<long long>(pieces[i].first),
                             static_cast<long long>(pieces[i].last), error.c_str());
                ok = false;
                killAll();
            }
        }
        toList.clear();
        // The sound encoder's priming, which the join takes back, asked for
        // while the pieces draw rather than after them.
        if (video && !primingAsked && next > 0) {
            primingAsked = true;
            if (withSound) primed = soundPrimingUs(ffmpeg, *format, primingUs, primingError);
        }
        if (mixed && !soundStarted) {
            mixer.join();
            soundStarted = true;
            if (!mixedWell && ok) {
                std::fprintf(stderr, "nimbus-vale: %s\n", mixError.c_str());
                ok = false;
                killAll();
            }
            if (ok && video && withSound && !stopping) {
                wav = wavBytes(audio);
                // Should it fail, the join encodes the soundtrack itself, as before.
                if (!sound.encodeSoundtrack(ffmpeg, *format, soundFile, wav)) sound.error.clear();
            }
        }
        std::vector<pollfd> fds;
        for (const Stretch& s : pieces) {
            if (s.errFd >= 0) fds.push_back({s.errFd, POLLIN, 0});
        }
        const bool more = ok && !stopping && !pieceStopped && next < count;
        if (fds.empty() && !more && soundStarted) break;
        if (fds.empty()) {
            poll(nullptr, 0, 20);
            continue;
        }
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        for (Stretch& s : pieces) {
            for (const pollfd& p : fds) {
                if (p.fd != s.errFd || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                if (readStretch(s, progress)) continue;
                bool killed = false;
                s.status = waitCaptureChild(s.pid, true, killed);
                const bool fine = exitedWith(s.status, 0) || exitedWith(s.status, 130);
                if (exitedWith(s.status, 130)) pieceStopped = true;
                if (fine && copied && s.kept > 0) toList.push_back(static_cast<std::size_t>(&s - pieces.data()));
                if (!fine && !captureStopRequested() && !killedAll) {
                    std::fprintf(stderr, "nimbus-vale: piece %d of %d (frames %lld to %lld) failed (%s)\n",
                                 static_cast<int>(&s - pieces.data()) + 1, count, static_cast<long long>(s.first),
                                 static_cast<long long>(s.last), describeWaitStatus(s.status).c_str());
                    ok = false;
                    killAll();
                }
            }
        }
    }
    for (Stretch& s : pieces) {
        bool killed = false;
        if (s.pid > 0 && s.status == -1) s.status = waitCaptureChild(s.pid, true, killed);
    }
    const bool stopped = captureStopRequested() ||
                         std::any_of(pieces.begin(), pieces.end(), [](const Stretch& s) { return exitedWith(s.status, 130); });

    // What the output can hold: every piece that ended well, up to the first gap.
    std::int64_t kept = 0;
    std::vector<JoinPiece> joined;
    FfmpegSink sink;
    for (const Stretch& s : pieces) {
        const bool ended = exitedWith(s.status, 0) || exitedWith(s.status, 130);
        const std::int64_t k = ended ? std::clamp<std::int64_t>(s.kept, 0, s.size()) : 0;
        if (k > 0) joined.push_back({s.out, k});
        if (k > 0 && copied) {
            const VideoPackets& held = packets[static_cast<std::size_t>(&s - pieces.data())];
            if (ok && static_cast<std::int64_t>(held.packets.size()) != k) {
                std::fprintf(stderr, "nimbus-vale: piece %d of %d holds %lld pictures, where it reported %lld\n",
                             static_cast<int>(&s - pieces.data()) + 1, count,
                             static_cast<long long>(held.packets.size()), static_cast<long long>(k));
                ok = false;
            }
            sink.pieces.push_back(held);
        }
        kept += k;
        if (k < s.size()) break;
    }
    if (ok && !stopped && kept != total) {
        std::fprintf(stderr, "nimbus-vale: the pieces hold %lld of the %lld frames\n", static_cast<long long>(kept),
                     static_cast<long long>(total));
        ok = false;
    }
    // The encoded soundtrack, when it was made whole; else the WAV is encoded in the join.
    bool soundEncoded = false;
    if (sound.pending()) soundEncoded = sound.finish();
    OutputEnd end;
    end.kept = kept;
    end.total = total;
    end.stopped = stopped;
    end.failed = !ok;
    end.said = !ok;  // each failure above gave its reason
    if (video && ok && kept > 0) {
        const std::string list = stretchDir + "/pieces.txt";
        // The encoded soundtrack holds the whole range; after a stop the WAV,
        // cut to the sound of the frames kept, to the sample, is encoded in
        // the join instead (which keeps it whole).
        if (!withSound) {
            // Nothing to cut or encode.
        } else if (soundEncoded && kept == total && primed) {
            sink.soundPrimingUs = primingUs;
            sink.soundFile = soundFile;
        } else {
            keepSoundtrackOf(audio, timing, kept);
            wav = wavBytes(audio);
        }
        if (part != nullptr) {
            sink.partTag = partTagText(*part);
            PartRange held = *part;
            held.last = held.first + kept - 1;
            end.seal = [&ffmpeg, format, held](const std::string& work, std::string& why) {
                return sealVideoPart(ffmpeg, *format, work, partTagText(held), why);
            };
        }
        sink.chapters = chapterMetadata(captureChapters(timing.holding(first, first + kept - 1)));
        if (!writeJoinList(list, joined, timing.fps(), end.error) ||
            !sink.join(ffmpeg, *format, list, output.work(), kept, timing.fps(),
                       withSound && sink.soundFile.empty() ? &wav : nullptr)) {
            end.failed = true;
            if (end.error.empty()) end.error = sink.error;
        } else {
            end.sink = &sink;
        }
    } else if (!video) {
        dropFramesFrom(output.work(), frameBase + kept);
        end.part = part;
        end.soundtrack = &audio;
        end.timing = timing;
    }
    return finishOutput(&output, end, progressSummary(progress, &output, o.captureOut));
}
