// Nimbus Vale: entry point.
#include <cstdio>

#include "runtime/capture/capture.h"
#include "runtime/capture/output.h"
#include "runtime/capture/parts.h"
#include "runtime/play/driver.h"
#include "runtime/options/options.h"
#include "runtime/platform/sdl_platform.h"

// The order of the tests sets the priority: a bad command line returns 2, then --help beats
// --version, and both return 0 before a join, a capture or play can start. A join is tried before
// a capture.
int main(int argc, char** argv) {
    const ParseResult parsed = parseOptions(argc, argv, &kOutputProbe);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("nimbus-vale %s\n", NV_VERSION);
        return 0;
    }
    // Set ahead of the branches below, so that the join, capture and play paths all start with it
    // in place.
    smoothingEnabled = o.smoothing;
    if (!o.joinOut.empty()) return runJoin(o);
    if (o.capture != CaptureKind::None) return runCapture(o);

    SdlPlatform platform;
    platform.fullscreen = !o.window;
    platform.controls = o.controls;
    platform.width = o.width;
    platform.height = o.height;
    platform.nativeSize = o.nativeSize;
    // True only when the native size came about without --size; an explicit --size native leaves
    // it false.
    platform.designSizeOnSoftwareGl = o.nativeSize && !o.sizeGiven;
    platform.msaa = o.msaa;
    // The mixer plays the module at its own tempo only, so slow or fast
    // motion is shown without it (a capture time-stretches the soundtrack).
    if (o.speed != kNormalSpeed) {
        platform.music = false;
        std::printf("nimbus-vale: playing at %s times the speed, without the music\n",
                    speedText(o.speed).c_str());
        std::fflush(stdout);
    }
    SdlClock realClock(o.startMs);
    FixedStepClock fixedClock(o.fixedStepMs, o.startMs);
    // The cast gives both arms the common type Clock, since two different clock classes cannot
    // share one conditional expression.
    Clock& steps = o.fixedStepMs > 0 ? static_cast<Clock&>(fixedClock) : realClock;
    SpeedClock clock(steps, o.speed, o.startMs);
    RunStart start;
    start.startMs = o.startMs;
    start.grid = frameGrid(o);
    start.controls = o.controls;
    const int status = runDemo(platform, clock, kDemoProgram, start);
    // Status 1 is replaced by the platform's own code for a display failure; other values pass
    // through unchanged.
    return status == 1 ? platform.displayFailureStatus() : status;
}
