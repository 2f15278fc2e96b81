// Nimbus Vale in a web page: the entry point. The page passes what it was asked for:
//   (no arguments)   play from the start, with the live controls
//   --start MS       play from demo time MS
//   --still MS       draw the frame at MS only, as a shot of it would be
//   --time-windows N time N frames of every window at its view moment
//                    (bench/web_frames.sh), printed one window a line
// Playing, the browser calls back once per frame; the run ends on Escape.
#include <emscripten/html5.h>

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "runtime/platform/web_platform.h"
#include "runtime/play/driver.h"
#include "runtime/play/timeline.h"
#include "runtime/play/window_times.h"

namespace {

WebPlatform platform;
AudioClock* audioClock = nullptr;
DemoRun* run = nullptr;

double nowMs() { return emscripten_get_now(); }

EM_BOOL onAnimationFrame(double, void*) {
    if (run->frame()) return EM_TRUE;
    run->end();
    nvPageRunEnded();
    return EM_FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t startMs = 0;
    bool still = false;
    int timedFrames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--time-windows") == 0) {
            timedFrames = value;
        } else {
            still = still || std::strcmp(argv[i], "--still") == 0;
            startMs = static_cast<std::int32_t>(value);
        }
    }
    if (timedFrames > 0) {
        platform.still = true;
        if (!startDemo(platform, kDemoProgram)) return 1;
        WindowFrameTimes rows[kTimelineLength];
        timeWindowFrames(kDemoProgram, timedFrames, nowMs, rows);
        printWindowFrameTimes(rows);
        nvPageTimesReady();
        return 0;
    }
    if (startMs < 0 || startMs > kLastFrameTimeMs) startMs = 0;
    RunStart start;
    start.startMs = startMs;
    // What a live jump to the same time shows, as fast: the replay a viewer waits for.
    start.history = Replay::Quick;
    platform.still = still;
    if (still) {
        StillClock clock(startMs);
        DemoRun shot(platform, clock, kDemoProgram, start);
        if (shot.begin()) {
            shot.frame();
            nvPageStillReady(startMs);
        }
        return 0;
    }
    start.controls = true;
    // The run lives on past main: the browser drives its frames.
    audioClock = new AudioClock(startMs);
    run = new DemoRun(platform, *audioClock, kDemoProgram, start);
    if (!run->begin()) return run->end();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    return 0;
}
