#include "runtime/capture/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

// Members are initialised in the order of their declaration, so report_ must stay declared after
// tty_, which it is built from.
Progress::Progress(std::int64_t total, std::string out, bool stretch)
    : total_(total), out_(std::move(out)), tty_(isatty(2) != 0), stretch_(stretch), report_(total, tty_) {}

void Progress::framesDone(std::int64_t n) {
    done_ += n;
    if (stretch_) {
        // The line carries the running total, not n, so the newest line alone tells the state.
        std::fprintf(stderr, "%s%lld\n", kStretchProgress, static_cast<long long>(done_));
        return;
    }
    lastFrameSeconds_ = seconds();
    const std::string text = report_.update(done_, lastFrameSeconds_);
    if (!text.empty()) std::fputs(text.c_str(), stderr);
}

void Progress::finish(CaptureEnd end, std::int64_t kept, const std::string& where, bool existed) {
    if (stretch_) {
        std::fprintf(stderr, "%s%lld\n", kStretchKept, static_cast<long long>(kept));
        return;
    }
    const double t = seconds();
    if (tty_) std::fputc('\n', stderr);
    const long long k = kept, m = total_, drawn = done_;
    // The rate the last bar showed; what came after the last frame (the
    // soundtrack, the video's end, the join) is said apart, as the second
    // share of the one total, so nobody adds it to the total again.
    const double fps = captureFps(done_, lastFrameSeconds_);
    const double finishing = t - lastFrameSeconds_;
    char rate[96];
    if (finishing >= 0.1) {
        std::snprintf(rate, sizeof rate, " (drawing %.1f s at %.1f fps, then %.1f s finishing the output)",
                      lastFrameSeconds_, fps, finishing);
    } else {
        std::snprintf(rate, sizeof rate, " (%.1f fps)", fps);
    }
    const std::string untouched = existed ? "; " + out_ + " is left as it was" : "; nothing was written";
    switch (end) {
        case CaptureEnd::Complete:
            std::fprintf(stderr, "nimbus-vale: captured %lld of %lld frames in %.1f s to %s%s\n", k, m, t,
                         where.c_str(), rate);
            break;
        case CaptureEnd::Stopped: {
            if (k == 0) {
                // Drawn but not put together (a stop while the stretches are joined): said, and discarded.
                const std::string drawnText = drawn > 0 ? " kept; the " + std::to_string(drawn) + " frame" +
                                                              (drawn == 1 ? "" : "s") + " drawn were discarded"
                                                        : "";
                std::fprintf(stderr, "nimbus-vale: stopped after 0 of %lld frames%s%s\n", m, drawnText.c_str(),
                             untouched.c_str());
                break;
            }
            // Stretches run side by side: frames past the first one missing
            // were drawn but cannot follow on in the output.
            const std::string discarded =
                drawn > k ? ": kept frames 0\u2013" + std::to_string(k - 1) + "; " + std::to_string(drawn - k) +
                                " later frames drawn by other stretches were discarded"
                          : "";
            std::fprintf(stderr, "nimbus-vale: stopped after %lld of %lld frames in %.1f s to %s%s%s%s\n", k, m, t,
                         where.c_str(), rate, discarded.c_str(),
                         where != out_ ? ("; " + out_ + " is left as it was").c_str() : "");
            break;
        }
        case CaptureEnd::Failed:
            std::fprintf(stderr, "nimbus-vale: capture failed with %lld of %lld frames drawn%s\n", drawn, m,
                         untouched.c_str());
            break;
    }
}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
}
