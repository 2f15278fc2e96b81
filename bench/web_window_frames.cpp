// The web page's frame timings (index.html?time-windows=N): every window's
// frames at its view moment on the page's GL, printed as nv_bench_windows
// prints Mesa's, for bench/web_frames.sh to set side by side. Linked into the
// page's program by the web build; the page calls it in place of main.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "bench/window_times.h"
#include "engine/demo.h"
#include "runtime/options/page_settings.h"
#include "runtime/platform/web_platform.h"
#include "runtime/play/driver.h"
#include "runtime/play/timeline.h"

namespace {

double nowMs() { return emscripten_get_now(); }

}  // namespace

// Times `frames` frames (the address's N, read by the page's settings as
// --time-windows N) of every window; the page's title says when they are
// printed. Returns 0, 1 when the demo cannot start, 2 for a count the
// settings refuse (its line said on the page).
extern "C" EMSCRIPTEN_KEEPALIVE int nvTimeWindows(const char* frames) {
    const char* const args[] = {"nimbus-vale", "--time-windows", frames};
    const PageSettings settings = readPageSettings(3, args);
    if (!settings.error.empty()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", settings.error.c_str());
        nvPageSay(settings.error.c_str());
        return 2;
    }
    smoothingEnabled = settings.options.smoothing;
    // Kept past the call, as the page keeps the context it draws to.
    static WebPlatform platform;
    platform.still = true;
    if (!startDemo(platform, kDemoProgram)) return 1;
    WindowFrameTimes rows[kTimelineLength];
    timeWindowFrames(kDemoProgram, settings.timedFrames, nowMs, rows);
    printWindowFrameTimes(rows);
    nvPageTimesReady();
    return 0;
}
