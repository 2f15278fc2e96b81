// A capture's progress on stderr: a bar on a terminal, a line at most every
// ten seconds otherwise, one summary line at the end (see ProgressReport). A
// stretch of a parallel capture reports its frames to its parent instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "runtime/capture/progress_report.h"

// A stretch's progress line on stderr: this prefix, then its frames done.
constexpr const char* kStretchProgress = "nimbus-vale-stretch-frames ";

// A stretch's last line: the frames its output holds.
constexpr const char* kStretchKept = "nimbus-vale-stretch-kept ";

enum class CaptureEnd {
    Complete,  // every frame is in the output
    Stopped,   // a signal stopped it; the output holds what was done
    Failed,    // nothing new was kept
};

class Progress {
public:
    Progress(std::int64_t total, std::string out, bool stretch = false);
    void frameDone() { framesDone(1); }
    void framesDone(std::int64_t n);
    // The summary line: how it ended, how many frames went to `where` (the
    // output, or beside it when the output already held something), and
    // whether the output was there before.
    void finish(CaptureEnd end, std::int64_t kept, const std::string& where, bool existed);

private:
    double seconds() const;
    std::int64_t total_, done_ = 0;
    double lastFrameSeconds_ = 0;  // when the latest frames were done: the summary's rate is the bar's
    std::string out_;
    bool tty_;
    bool stretch_;
    ProgressReport report_;
    std::chrono::steady_clock::time_point begin_ = std::chrono::steady_clock::now();
};
