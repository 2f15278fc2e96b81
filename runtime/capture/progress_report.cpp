/*
 * Decides when progress is worth writing and words it. update reads no clock: its answer depends
 * on the count and seconds it is handed and on the times it kept from earlier calls.
 */
#include "runtime/capture/progress_report.h"

#include <algorithm>
#include <cstdio>

namespace {

// "1:05" for 65 seconds.
std::string minutes(double seconds) {
    // Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60".
    const int s = static_cast<int>(std::max(seconds, 0.0) + 0.5);
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", s / 60, s % 60);
    return text;
}

}  // namespace

double captureFps(std::int64_t done, double seconds) {
    return seconds > 0 ? static_cast<double>(done) / seconds : 0;
}

std::string ProgressReport::update(std::int64_t done, double seconds) {
    if (firstSeconds_ < 0 && done > 0) {
        firstSeconds_ = seconds;
        firstDone_ = done;
    }
    const double since = firstSeconds_ < 0 ? 0 : seconds - firstSeconds_;
    const bool estimated = (since >= kEstimateAfter && done > firstDone_) || done >= total_;
    char rate[64] = "";
    if (estimated) {
        // With frame 1 done at 3 s and 101 of 301 at 13 s, the pace is 10 a second and 20 s are
        // left, while the rate shown is 101 / 13, or 7.8.
        const double pace = since > 0 ? static_cast<double>(done - firstDone_) / since : 0;
        const double left = pace > 0 ? static_cast<double>(total_ - done) / pace : 0;
        std::snprintf(rate, sizeof(rate), terminal_ ? "  %.1f fps  %s left " : ", %.1f fps, about %s left",
                      captureFps(done, seconds), minutes(left).c_str());
    }
    char text[192];
    if (terminal_) {
        if (seconds - last_ < 0.1 && done != total_) return "";
        last_ = seconds;
        const int width = 30;
        // 150 of 300 frames fill 15 of the 30 places; the max keeps a total of zero from dividing.
        const int filled = static_cast<int>(width * std::clamp<std::int64_t>(done, 0, total_) / std::max<std::int64_t>(total_, 1));
        std::snprintf(text, sizeof(text), "\r[%.*s%*s] %lld/%lld frames%s", filled,
                      "##############################", width - filled, "", static_cast<long long>(done),
                      static_cast<long long>(total_), rate);
        return text;
    }
    // A log or a pipe: one line now and then, so a long capture never looks stuck.
    if (last_ < 0) last_ = 0;
    // The first line waits a full interval from the start, and the final count is left to the
    // summary.
    if (seconds - last_ < kLineInterval || done >= total_) return "";
    last_ = seconds;
    std::snprintf(text, sizeof(text), "nimbus-vale: %lld of %lld frames%s\n", static_cast<long long>(done),
                  static_cast<long long>(total_), rate);
    return text;
}
