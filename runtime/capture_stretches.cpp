/*
 * Splits a range of grid frames among child processes running this same program and puts their
 * results together. runStretches picks the first frames, starts a child for each with
 * startStretch, then polls their stderr through readStretch until every pipe has closed, and only
 * then collects the exit statuses. Videos are joined from a temporary directory that is removed
 * afterwards; pictures go straight to the output. An environment variable tells a child its role,
 * which isStretch reads. Exit status 130 stands for an interrupted stretch throughout.
 */
#include "runtime/capture_stretches.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/split_loop.h"
#include "runtime/capture_chapters.h"
#include "runtime/capture_progress.h"
#include "runtime/capture_sinks.h"
#include "runtime/fast_forward.h"
#include "runtime/soundtrack.h"

namespace {

// Set by a parallel capture in the environment of each stretch: the index,
// within the whole capture, of the stretch's first frame.
constexpr const char* kStretchVariable = "NIMBUS_VALE_STRETCH_FIRST_FRAME";

volatile std::sig_atomic_t stretchesInterrupted = 0;

void onStretchesSignal(int) { stretchesInterrupted = 1; }

struct Stretch {
    std::int64_t first = 0, last = 0;  // grid frames
    std::string out;                   // what this stretch writes
    pid_t pid = -1;
    int errFd = -1;                    // the stretch's stderr
    std::string pending;               // a partial line read from it
    std::int64_t done = 0;
    int status = -1;
};

// Starts this program again on one stretch, its stderr piped back to us.
bool startStretch(const Options& o, std::int64_t offset, Stretch& s, int lpThreads) {
    int err[2];
    if (pipe(err) != 0) return false;
    Options own = o;
    own.captureOut = s.out;
    own.startMs = gridFrameTime(s.first, o.fps);
    own.endMs = gridFrameTime(s.last, o.fps);
    own.jobs = 1;
    own.partIndex = own.partCount = 0;  // the stretch is already this process's share
    std::vector<std::string> args = optionArguments(own);
    args.insert(args.begin(), "nimbus-vale");
    s.pid = fork();
    if (s.pid < 0) return false;
    if (s.pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        // Set after the fork, so only the child sees it. The offset counts from the start of the
        // whole capture: with frameBase 0 and first 100, a stretch that begins at grid frame 160
        // gets 60.
        setenv(kStretchVariable, std::to_string(offset).c_str(), 1);
        if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", std::to_string(lpThreads).c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    // While this process held a write end, read would never report the end of the stream, and
    // stretches started later would inherit it.
    close(err[1]);
    s.errFd = err[0];
    return true;
}

// Reads what a stretch wrote on stderr: progress lines count its frames, the
// rest is passed on.
void readStretch(Stretch& s, Progress& progress) {
    char buffer[4096];
    // One read per call: poll promised data once, and a second read could block. An interrupted
    // read is tried again on the next round.
    const ssize_t n = read(s.errFd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        close(s.errFd);
        s.errFd = -1;
        return;
    }
    s.pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = s.pending.find('\n')) != std::string::npos) {
        const std::string line = s.pending.substr(0, end);
        s.pending.erase(0, end + 1);
        if (line.rfind(kStretchProgress, 0) == 0) {
            // The line carries a running total, so progress gets the difference: 10 and then 25
            // add 15.
            const std::int64_t done = std::atoll(line.c_str() + std::strlen(kStretchProgress));
            progress.framesDone(done - s.done);
            s.done = done;
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
}

}  // namespace

bool isStretch(int& firstFrame) {
    const char* v = std::getenv(kStretchVariable);
    if (v == nullptr) return false;
    firstFrame = std::atoi(v);
    return true;
}

StretchShape chooseStretches(const Options& o, std::int64_t first, std::int64_t last) {
    return chooseStretchShape(usableCores(), estimatedWorkMs(first, last, o.fps), last - first + 1, o.jobs);
}

int runStretches(const Options& o, std::int64_t first, std::int64_t last, const StretchShape& shape,
                 std::int64_t frameBase, const std::string& partTag, const std::string& ffmpeg) {
    const std::int64_t total = last - first + 1;
    const bool video = o.capture == CaptureKind::Video;
    const CaptureFormat* format = captureFormatFor(o.captureOut);
    std::string stretchDir;
    std::string ext;
    if (video) {
        ext = format->suffix;
        // The finished stretches wait beside the output until they are joined.
        const std::size_t slash = o.captureOut.rfind('/');
        // A slash at 0 is kept, so /a.mp4 gives / and not an empty name; clips/a.mp4 gives clips.
        const std::string parent =
            slash == std::string::npos ? "." : o.captureOut.substr(0, std::max<std::size_t>(slash, 1));
        std::string pattern = parent + "/.nimbus-vale-stretches-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "nimbus-vale: cannot make a working directory beside %s\n", o.captureOut.c_str());
            return 1;
        }
        stretchDir = pattern;
    }

    const std::vector<std::int64_t> starts = splitByCost(first, last, o.fps, shape.stretches);
    const int count = static_cast<int>(starts.size());
    std::vector<Stretch> stretches(starts.size());
    const char* userThreads = std::getenv("LP_NUM_THREADS");
    const std::string glThreads = userThreads != nullptr ? userThreads : std::to_string(shape.glThreads);
    std::fprintf(stderr, "nimbus-vale: rendering %lld frames as %d stretches side by side, %s GL thread%s each\n",
                 static_cast<long long>(total), count, glThreads.c_str(), glThreads == "1" ? "" : "s");
    // Without SA_RESTART a signal cuts waitpid short, hence the EINTR loop further down. A child's
    // exec puts both signals back to their defaults.
    struct sigaction action = {};
    action.sa_handler = onStretchesSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    Progress progress(total, o.captureOut);
    bool started = true;
    for (int i = 0; i < count; ++i) {
        Stretch& s = stretches[static_cast<std::size_t>(i)];
        s.first = starts[static_cast<std::size_t>(i)];
        // With starts of 0, 400 and 700 and a last frame of 999 the stretches are 0-399, 400-699
        // and 700-999. The ranges are filled in even after a failed start, because the join reads
        // them.
        s.last = i + 1 < count ? starts[static_cast<std::size_t>(i) + 1] - 1 : last;
        s.out = video ? stretchDir + "/stretch" + std::to_string(i) + ext : o.captureOut;
        started = started && startStretch(o, frameBase + s.first - first, s, shape.glThreads);
    }
    // The soundtrack of the whole range, mixed while the stretches draw.
    std::vector<unsigned char> wav;
    if (video && started) {
        // The sound runs to the start of the frame after last, so that the last frame keeps its
        // full duration: at 60 fps frames 0 to 59 end with one at 983 ms, and the sound goes on to
        // 1000 ms.
        wav = wavBytes(captureSoundtrack(gridFrameTime(first, o.fps), gridFrameTime(last + 1, o.fps)));
    }

    bool forwarded = false;
    for (;;) {
        // The stretches stay in this process group, so Ctrl-C also reaches them directly; the
        // forward covers a signal sent to this process alone.
        if (stretchesInterrupted != 0 && !forwarded) {
            for (const Stretch& s : stretches) {
                if (s.pid > 0) kill(s.pid, SIGINT);
            }
            forwarded = true;
        }
        std::vector<pollfd> fds;
        for (const Stretch& s : stretches) {
            if (s.errFd >= 0) fds.push_back({s.errFd, POLLIN, 0});
        }
        if (fds.empty()) break;
        // The timeout bounds how long a signal that lands just before poll goes unnoticed.
        if (poll(fds.data(), fds.size(), 200) <= 0) continue;
        for (Stretch& s : stretches) {
            for (const pollfd& p : fds) {
                if (p.fd == s.errFd && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) readStretch(s, progress);
            }
        }
    }
    bool ok = started;
    for (Stretch& s : stretches) {
        int status = 0;
        pid_t r = -1;
        while (s.pid > 0 && (r = waitpid(s.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // A stretch killed by a signal gets 128 plus its number, as in a shell: 143 for SIGTERM,
        // 130 for SIGINT.
        if (s.pid > 0 && r == s.pid) s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ok = ok && (s.status == 0 || s.status == 130);
    }
    const bool interrupted = stretchesInterrupted != 0 ||
                             std::any_of(stretches.begin(), stretches.end(), [](const Stretch& s) { return s.status == 130; });

    if (video) {
        // Join the stretches that follow on from the start without a gap.
        std::vector<std::string> paths;
        for (const Stretch& s : stretches) {
            struct stat st = {};
            if (stat(s.out.c_str(), &st) != 0 || st.st_size == 0) break;
            paths.push_back(s.out);
            // A stretch that stopped early may still have a usable beginning, so its file is the
            // last one taken; whatever follows it would leave a gap.
            if (s.status != 0) break;
        }
        FfmpegSink sink;
        // For starts of 0, 400 and 700 with two files taken, this is 699, the end of the second
        // stretch's planned range.
        const std::int64_t joinedLast = paths.size() == stretches.size() ? last : stretches[paths.size()].first - 1;
        sink.partTag = partTag;
        sink.chapters = chapterMetadata(
            captureChapters(gridFrameTime(first, o.fps), gridFrameTime(joinedLast + 1, o.fps)));
        const bool joinedOk = !paths.empty() && sink.join(ffmpeg, *format, paths, o.captureOut, &wav) && sink.finish();
        if (!joinedOk) {
            std::fprintf(stderr, "nimbus-vale: %s\n", sink.error.empty() ? "cannot join the stretches" : sink.error.c_str());
            ok = false;
        }
        for (const Stretch& s : stretches) unlink(s.out.c_str());
        rmdir(stretchDir.c_str());
    }
    progress.finish(interrupted);
    if (!ok) return 1;
    return interrupted ? 130 : 0;
}
