// Nimbus Vale in a web page: the entry point. The page passes its address's
// settings as the option table's arguments, and its own modes beside them
// (runtime/options/page_settings.h):
//   (no arguments)   play from the start, with the live controls
//   --start MS       play from demo time MS
//   --speed X        play at X times the speed (the page plays the music so too)
//   --still MS       draw the frame at MS only, as a shot of it would be
// (The page's frame timings, ?time-windows=N, are a benchmark's: the page
// calls bench/web_window_frames.cpp for them in place of main.)
// Settings the table refuses end the program with status 2 and one line, on
// stderr (the page's printErr) and on the page (nvPageSay).
// Playing, the browser calls back once per frame, and the run never ends: at
// the end of the timeline it holds, and the page's controls take it anywhere
// again. Before any of it the page asks for the chapters and checks the start
// time and the speed of its address (nvDescribe, nvCheckStart, nvCheckSpeed).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <cstdio>

#include "engine/demo.h"
#include "engine/gl1/gl1.h"
#include "engine/text_images.h"
#include "runtime/capture/chapters.h"
#include "runtime/options/page_settings.h"
#include "runtime/platform/web_platform.h"
#include "runtime/play/driver.h"
#include "runtime/play/timeline.h"

namespace {

WebPlatform platform;
AudioClock* audioClock = nullptr;
SpeedClock* speedClock = nullptr;
// What the page's settings asked for (--speed: the page plays the music at
// the same rate, so the clock heard runs so too).
Options settingsAsked;
DemoRun* run = nullptr;
// Between webglcontextlost and webglcontextrestored: nothing is drawn, the
// music and the controls' time go on.
bool contextLost = false;

bool startRun(std::int32_t startMs, bool paused) {
    RunStart start;
    start.startMs = startMs;
    start.controls = true;
    start.grid = frameGrid(settingsAsked);
    audioClock = new AudioClock(startMs);
    speedClock = new SpeedClock(*audioClock, settingsAsked.speed, startMs);
    run = new DemoRun(platform, *speedClock, kDemoProgram, start);
    if (!run->begin()) {
        run->end();
        nvPageRunEnded();
        return false;
    }
    if (paused) nvControl("pause");
    return true;
}

EM_BOOL onAnimationFrame(double, void*) {
    if (contextLost) return EM_TRUE;
    platform.followCanvas();
    run->frame();
    nvPageShown(run->shownMs(), run->paused() ? 1 : 0);
    return EM_TRUE;
}

// Returning true asks the browser for the context back.
EM_BOOL onContextLost(int, const void*, void*) {
    contextLost = true;
    return EM_TRUE;
}

// Every GL object went with the old context: the run starts afresh where
// the music is (or where it was paused), the scenes and textures built anew.
EM_BOOL onContextRestored(int, const void*, void*) {
    const std::int32_t at = run->timeNow();
    const bool paused = run->paused();
    nvPageForgetGlObjects();
    run->end();
    delete run;
    delete speedClock;
    delete audioClock;
    run = nullptr;
    gl1::shutdown();
    // The text pictures are uploaded anew, into the table's first slots again.
    textImageCount = 0;
    contextLost = false;
    std::printf("nimbus-vale: the GL context is back; going on from %d ms\n", at);
    startRun(at, paused);
    return EM_TRUE;
}

}  // namespace

// The timeline's chapters, one call back to the page each.
extern "C" EMSCRIPTEN_KEEPALIVE void nvDescribe() {
    for (const Chapter& c : captureChapters(0, kRunEndMs)) nvPageChapter(c.startMs, c.endMs, c.title.c_str());
}

// One setting of the page's address read by the option table as `option`:
// the value it gives, or -1 (the table's line said on the page) when it is
// not one.
namespace {
template <typename Value>
int checkedPageValue(const char* option, const char* text, Value Options::*value) {
    const char* const args[] = {"nimbus-vale", option, text};
    const PageSettings settings = readPageSettings(3, args);
    if (settings.error.empty()) return static_cast<int>(settings.options.*value);
    nvPageSay(settings.error.c_str());
    return -1;
}
}  // namespace

// The start time of the page's address in milliseconds, as --start.
extern "C" EMSCRIPTEN_KEEPALIVE int nvCheckStart(const char* text) {
    return checkedPageValue("--start", text, &Options::startMs);
}

// The speed of the page's address in thousandths, as --speed.
extern "C" EMSCRIPTEN_KEEPALIVE int nvCheckSpeed(const char* text) {
    return checkedPageValue("--speed", text, &Options::speed);
}

// A jump of the live run to demo time ms (the page's slider, chapters, keys).
extern "C" EMSCRIPTEN_KEEPALIVE void nvSeek(int ms) {
    if (run != nullptr) run->seek(ms);
}

int main(int argc, char** argv) {
    const PageSettings settings = readPageSettings(argc, argv);
    if (!settings.error.empty()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", settings.error.c_str());
        nvPageSay(settings.error.c_str());
        return 2;
    }
    const std::int32_t startMs = settings.options.startMs;
    const bool still = settings.still;
    smoothingEnabled = settings.options.smoothing;
    settingsAsked = settings.options;
    platform.still = still;
    if (still) {
        RunStart start;
        start.startMs = startMs;
        start.grid = frameGrid(settingsAsked);
        StillClock clock(startMs);
        DemoRun shot(platform, clock, kDemoProgram, start);
        if (shot.begin()) {
            shot.frame();
            nvPageStillReady(startMs);
        }
        return 0;
    }
    // The run lives on past main: the browser drives its frames.
    if (!startRun(startMs, false)) return 1;
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, onContextRestored);
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    return 0;
}
