// Frame times of every window at its view moment on Mesa, headless at
// 640 x 480, as the web page measures them in a browser (bench/web_frames.sh
// sets the two side by side).
//
//   nv_bench_windows [FRAMES]      (default 30 frames per window)
//
// Prints one line per window: name, view ms, median and slowest frame in ms.
#include <chrono>
#include <cstdlib>

#include "runtime/platform/sdl_platform.h"
#include "runtime/play/driver.h"
#include "bench/window_times.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 30;
    SdlPlatform platform;
    platform.fullscreen = false;
    if (!startDemo(platform, kDemoProgram)) return 1;
    WindowFrameTimes rows[kTimelineLength];
    timeWindowFrames(kDemoProgram, frames, nowMs, rows);
    printWindowFrameTimes(rows);
    stopDemo(platform, kDemoProgram);
    return 0;
}
