#include "runtime/capture/progress_report.h"

#include <algorithm>
#include <cstdio>

namespace {

// "1:05" for 65 seconds.
std::string minutes(double seconds) {
    const int s = static_cast<int>(std::max(seconds, 0.0) + 0.5);
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d", s / 60, s % 60);
    return text;
}

}  // namespace

std::string ProgressReport::update(std::int64_t done, double seconds) {
    const double fps = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = fps > 0 ? static_cast<double>(total_ - done) / fps : 0;
    char text[160];
    if (terminal_) {
        if (seconds - last_ < 0.1 && done != total_) return "";
        last_ = seconds;
        const int width = 30;
        const int filled = static_cast<int>(width * std::clamp<std::int64_t>(done, 0, total_) / std::max<std::int64_t>(total_, 1));
        std::snprintf(text, sizeof(text), "\r[%.*s%*s] %lld/%lld frames  %.1f fps  %s left ", filled,
                      "##############################", width - filled, "", static_cast<long long>(done),
                      static_cast<long long>(total_), fps, minutes(left).c_str());
        return text;
    }
    // A log or a pipe: one line now and then, so a long capture never looks stuck.
    if (last_ < 0) last_ = 0;
    if (seconds - last_ < kLineInterval || done >= total_) return "";
    last_ = seconds;
    std::snprintf(text, sizeof(text), "nimbus-vale: %lld of %lld frames, %.1f fps, about %s left\n",
                  static_cast<long long>(done), static_cast<long long>(total_), fps, minutes(left).c_str());
    return text;
}
