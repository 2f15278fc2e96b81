// A capture's progress on stderr: a bar on a terminal, a line at most every
// ten seconds otherwise, one summary line at the end (see ProgressReport). A
// stretch of a parallel capture reports its frames to its parent instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "runtime/progress_report.h"

// A stretch's progress line on stderr: this prefix, then its frames done.
constexpr const char* kStretchProgress = "nimbus-vale-stretch-frames ";

class Progress {
public:
    Progress(std::int64_t total, std::string out, bool stretch = false);
    void frameDone() { framesDone(1); }
    void framesDone(std::int64_t n);
    void finish(bool interrupted);

private:
    double seconds() const;
    ProgressReport report_;
    std::int64_t done_ = 0;
    std::string out_;
    bool stretch_;
    std::chrono::steady_clock::time_point begin_ = std::chrono::steady_clock::now();
};
