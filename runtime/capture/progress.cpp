#include "runtime/capture/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

Progress::Progress(std::int64_t total, std::string out, bool stretch)
    : total_(total), out_(std::move(out)), tty_(isatty(2) != 0), stretch_(stretch), report_(total, tty_) {}

void Progress::framesDone(std::int64_t n) {
    done_ += n;
    if (stretch_) {
        std::fprintf(stderr, "%s%lld\n", kStretchProgress, static_cast<long long>(done_));
        return;
    }
    const std::string text = report_.update(done_, seconds());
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
    const double fps = t > 0 ? static_cast<double>(done_) / t : 0.0;
    const std::string untouched = existed ? "; " + out_ + " is left as it was" : "; nothing was written";
    switch (end) {
        case CaptureEnd::Complete:
            std::fprintf(stderr, "nimbus-vale: captured %lld of %lld frames in %.1f s (%.1f fps) to %s\n", k, m, t,
                         fps, where.c_str());
            break;
        case CaptureEnd::Stopped:
            if (k == 0) {
                std::fprintf(stderr, "nimbus-vale: stopped after 0 of %lld frames%s\n", m, untouched.c_str());
                break;
            }
            std::fprintf(stderr, "nimbus-vale: stopped after %lld of %lld frames in %.1f s (%.1f fps) to %s%s%s\n", k,
                         m, t, fps, where.c_str(),
                         drawn > k ? ("; " + std::to_string(drawn - k) + " frames drawn after a gap are left out").c_str()
                                   : "",
                         where != out_ ? ("; " + out_ + " is left as it was").c_str() : "");
            break;
        case CaptureEnd::Failed:
            std::fprintf(stderr, "nimbus-vale: capture failed with %lld of %lld frames drawn%s\n", drawn, m,
                         untouched.c_str());
            break;
    }
}

double Progress::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
}
