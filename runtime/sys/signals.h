// SIGINT, SIGTERM and SIGHUP during a capture. The first asks the capture to
// stop and keep what it has done; a second ends at once every child process
// (ffmpeg, the stretches) with SIGKILL. Blocking calls are not restarted, so
// they return EINTR and the capture sees the request.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Installs the handlers; the first thing a capture does, and again after
// anything (SDL) that may have replaced them.
void installCaptureSignals();
// True once a stop was asked for.
bool captureStopRequested();
// How many stop signals came so far: work started after a stop (the join of
// what the stretches kept) ends only at a signal that comes later.
int captureSignalsSeen();

// The children a second signal kills.
void registerCaptureChild(pid_t pid);
void unregisterCaptureChild(pid_t pid);

// The time since a stop was first seen, against a grace time: a child told
// to end that outlives it is killed.
class StopGrace {
public:
    explicit StopGrace(int graceMs) : graceMs_(graceMs) {}
    // True once a stop was asked for; the first such call starts the grace time.
    bool stopSeen();
    // True once the grace time since stopSeen() first said so has passed.
    bool expired() const;

private:
    int graceMs_;
    long long seenAtMs_ = -1;
};

// How long a child may take to end once it was told to; then it is killed.
constexpr int kChildGraceMs = 5000;
// The same for a stretch, which first finishes its encoder and counts its frames.
constexpr int kStretchGraceMs = 3 * kChildGraceMs;

// Forks a child that dies with this process and runs `args` (args[0] the
// program path) with the descriptors `moves` (from, to) in place and the
// variables `env` ("NAME=VALUE") added to its environment. It runs in its own
// process group, so a Ctrl-C at the terminal reaches only the capture, which
// tells its children itself. Registered for the second signal. Returns the
// pid, or -1 with `error` set. Pipes given to it should be close-on-exec.
pid_t spawnCaptureChild(const std::vector<std::string>& args, const std::vector<std::pair<int, int>>& moves,
                        const std::vector<std::string>& env, std::string& error);

// Waits for a child to end and returns its wait status (and unregisters it).
// A child that was told to end (`told`: its input closed, or sent SIGINT)
// has kChildGraceMs after a stop request, then it is killed (`killed`
// says so). One that finishes what was done (a join, a probe) is only
// ended by a second signal.
int waitCaptureChild(pid_t pid, bool told, bool& killed);

// "exit status N" or "killed by signal N", for messages.
std::string describeWaitStatus(int status);
