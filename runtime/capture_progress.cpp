/*
 * Counts a capture's finished frames and reports them on stderr, as a bare running total when the
 * capture is a stretch and as the report's own text otherwise.
 */
#include "runtime/capture_progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(std::int64_t total, std::string out, bool stretch)
    : report_(total, isatty(2) != 0), out_(std::move(out)), stretch_(stretch) {}

void Progress::framesDone(std::int64_t n) {
    done_ += n;
    if (stretch_) {
        // The total so far, not n: the parent takes the difference itself.
        std::fprintf(stderr, "%s%lld\n", kStretchProgress, static_cast<long long>(done_));
        return;
    }
    const std::string text = report_.update(done_, seconds());
    if (!text.empty()) std::fputs(text.c_str(), stderr);
}

void Progress::finish(bool interrupted) {
    if (stretch_) return;
    std::fputs(report_.summary(done_, seconds(), interrupted, out_).c_str(), stderr);
}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
}
