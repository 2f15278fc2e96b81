#include "runtime/sys/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

constexpr int kMaxChildren = 128;

volatile std::sig_atomic_t signalCount = 0;
// Children to kill on a second signal; 0 marks a free slot. Atomic, since
// threads of the capture start children side by side (the checks at its
// end) and the signal handler reads them; lock-free, so the handler may.
std::atomic<pid_t> children[kMaxChildren] = {};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads the children");

void onCaptureSignal(int) {
    signalCount = signalCount + 1;
    if (signalCount < 2) return;
    for (int i = 0; i < kMaxChildren; ++i) {
        const pid_t pid = children[i].load();
        if (pid > 0) kill(pid, SIGKILL);
    }
}

// The steady clock keeps a change of the wall clock from stretching or cutting a grace time.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The time is taken at the poll that notices the stop, not at the signal, so a caller has to keep
// calling this for expired() to ever turn true.
bool StopGrace::stopSeen() {
    if (seenAtMs_ < 0 && captureStopRequested()) seenAtMs_ = nowMs();
    return seenAtMs_ >= 0;
}

bool StopGrace::expired() const { return seenAtMs_ >= 0 && nowMs() - seenAtMs_ > graceMs_; }

void installCaptureSignals() {
    struct sigaction action = {};
    action.sa_handler = onCaptureSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool captureStopRequested() { return signalCount > 0; }

int captureSignalsSeen() { return signalCount; }

void registerCaptureChild(pid_t pid) {
    for (int i = 0; i < kMaxChildren; ++i) {
        pid_t free = 0;
        if (children[i].compare_exchange_strong(free, pid)) return;
    }
}

void unregisterCaptureChild(pid_t pid) {
    for (int i = 0; i < kMaxChildren; ++i) {
        pid_t mine = pid;
        children[i].compare_exchange_strong(mine, 0);
    }
}

pid_t spawnCaptureChild(const std::vector<std::string>& args, const std::vector<std::pair<int, int>>& moves,
                        const std::vector<std::string>& env, std::string& error) {
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& add : env) {
            // Names are compared up to and including the '=', so "PATH=/x" replaces "PATH=/bin"
            // but leaves "PATHS=/y" alone.
            replaced = replaced || entry.compare(0, add.find('=') + 1, add, 0, add.find('=') + 1) == 0;
        }
        if (!replaced) envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    // argv and envp point into argStrings and envStrings, which must not change from here to
    // execve().
    std::vector<char*> argv, envp;
    std::vector<std::string> argStrings = args;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // Dies with the capture, even when that is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before the prctl() sends no death signal; a changed parent pid shows
        // that case.
        if (getppid() != parent) _exit(127);
        // An ignored signal stays ignored across execve(), unlike a handled one.
        signal(SIGPIPE, SIG_DFL);
        // Out of the way of the targets first, then into place.
        int moved[8];
        const int n = static_cast<int>(moves.size() < 8 ? moves.size() : 8);
        // With moves 3 to 4 and 4 to 3, a direct dup2() would overwrite descriptor 4 before it was
        // read. The copies from 64 up close at execve(), while dup2() leaves its targets open.
        for (int i = 0; i < n; ++i) moved[i] = fcntl(moves[static_cast<std::size_t>(i)].first, F_DUPFD_CLOEXEC, 64);
        for (int i = 0; i < n; ++i) dup2(moved[i], moves[static_cast<std::size_t>(i)].second);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve() fails; _exit() skips the exit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    registerCaptureChild(pid);
    return pid;
}

int waitCaptureChild(pid_t pid, bool told, bool& killed) {
    killed = false;
    StopGrace grace(kChildGraceMs);
    int status = 0;
    // A child is mostly waited for once its output has ended, when it is
    // about to exit: the first looks come soon after each other, since a
    // capture's end waits so for some ten ffmpeg and ffprobe runs in a row.
    int looks = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (told) grace.stopSeen();
        if (!killed && grace.expired()) {
            kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(++looks <= 20 ? 1 : 10));
    }
    unregisterCaptureChild(pid);
    return status;
}

std::string describeWaitStatus(int status) {
    if (status == -1) return "lost";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        // "killed by SIGKILL": strsignal's text ("Killed") reads badly after "killed by".
        const char* name = sigabbrev_np(WTERMSIG(status));
        return name != nullptr ? std::string("killed by SIG") + name : "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}
