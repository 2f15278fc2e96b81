// The driver's platform in a web page: a WebGL 2 canvas, the keys the page
// hands on (translated into the key table's keys, queued as natively) and its
// buttons, and the soundtrack played by the page's audio context, whose clock
// is the run's.
#pragma once

#include <cstdint>

#include "runtime/play/driver.h"

class WebPlatform : public Platform {
public:
    // A still (index.html?t=MS&still): the canvas at 640 x 480, no sound, the
    // drawing kept for whoever reads the page after it.
    bool still = false;

    // Opens a WebGL 2 context on the page's canvas at its size in device
    // pixels (or takes the one already open: a run started afresh after the
    // context came back), and fits the frame to it.
    bool openDisplay() override;
    // Follows the canvas when the page changed its size (the window, a
    // rotation, full screen): the frame refitted, the viewport on it.
    void followCanvas();
    void openMusic() override {}
    void registerShutdown() override {}
    void cueMusic(std::int32_t ms) override;
    void startMusic() override;
    void closeMusic() override;
    InputEvent pollEvent() override;
    InputEvent pollControlEvent(ControlKey& key) override;
    // Draws what the GL layer holds; the browser shows the canvas once the
    // frame's callback returns.
    void swapBuffers() override;
    void warpMouse(int, int) override {}
};

// The audio context's clock as heard: its output time in milliseconds, or,
// while the music just started is not yet heard, the moment it will be. The
// music is the master: the picture follows the samples being played.
class AudioClock : public Clock {
public:
    explicit AudioClock(std::int32_t startMs = 0) : startMs_(startMs) {}
    // The reading at which demo time startMs is heard: the music was just started.
    std::uint32_t start() override;
    std::uint32_t frame() override;
    std::uint32_t now(std::uint32_t lastFrame) override;

private:
    std::int32_t startMs_;
};

// The page's side of the platform, in web/platform_library.js.
extern "C" {
// Gives the canvas the size the page last asked for (at most what the
// browser's drawing buffer takes); then its size in device pixels, 640 x 480
// for a still.
void nvPageFitCanvas();
int nvPageCanvasWidth();
int nvPageCanvasHeight();
void nvPageCueMusic(int ms);
void nvPageStartMusic();
void nvPageStopMusic();
// The audio output time, and the context time the music last started at, in ms.
double nvPageClockMs();
double nvPageMusicStartMs();
// A still is drawn, or the frame times are printed: the page says so in its title.
void nvPageStillReady(int ms);
void nvPageTimesReady();
// The run is over (it could not start, or a still's page ended it).
void nvPageRunEnded();
// After each frame of a run: the demo time shown and whether it is paused.
void nvPageShown(int ms, int paused);
// One of the timeline's chapters, in order (the same as a video's).
void nvPageChapter(int startMs, int endMs, const char* title);
// One line for the viewer (a bad start time in the address).
void nvPageSay(const char* text);
// WebGL 2 is missing: the page's one line of text says so.
void nvPageNoWebGl2();
// After a lost context came back: the GL names the old one handed out are dropped.
void nvPageForgetGlObjects();
}

// The program's side, called by the page.
extern "C" {
// A key going down (again, while held: a repeat) or up, by the browser's code
// for it ("KeyL") and whether Shift was held: the page hands on every key but
// its own (full screen, mute, ...), releases too, so held keys fold as natively.
void nvKey(const char* code, int down, int shift);
// The page's name for the control the key drives ("pause", "back-1s", ...),
// empty for none: the page keeps the browser's own keys from it and knows
// what it does.
const char* nvKeyControl(const char* code, int shift);
// A button's control, by the same names: its key pressed and let go.
void nvControl(const char* name);
}
