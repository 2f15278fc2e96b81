// Nimbus Vale in a web page: the entry point. The page passes its address's
// settings as the option table's arguments, and its own modes beside them
// (runtime/options/page_settings.h):
//   (no arguments)   play from the start, with the live controls
//   --start MS       play from demo time MS
//   --still MS       draw the frame at MS only, as a shot of it would be
//   --time-windows N time N frames of every window at its view moment
//                    (bench/web_frames.sh), printed one window a line
// Settings the table refuses end the program with status 2 and one line, on
// stderr (the page's printErr) and to the page's settingsRefused(line), if it has one.
// Playing, the browser calls back once per frame; the run ends on Escape.
#include <emscripten/html5.h>

#include <emscripten/emscripten.h>

#include <cstdio>

#include "engine/demo.h"
#include "runtime/options/page_settings.h"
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
    const PageSettings settings = readPageSettings(argc, argv);
    if (!settings.error.empty()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", settings.error.c_str());
        EM_ASM({
            const page = Module['page'];
            if (page && page.settingsRefused) page.settingsRefused(UTF8ToString($0));
        }, settings.error.c_str());
        return 2;
    }
    const std::int32_t startMs = settings.options.startMs;
    const bool still = settings.still;
    const int timedFrames = settings.timedFrames;
    smoothingEnabled = settings.options.smoothing;
    if (timedFrames > 0) {
        platform.still = true;
        if (!startDemo(platform, kDemoProgram)) return 1;
        WindowFrameTimes rows[kTimelineLength];
        timeWindowFrames(kDemoProgram, timedFrames, nowMs, rows);
        printWindowFrameTimes(rows);
        nvPageTimesReady();
        return 0;
    }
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
