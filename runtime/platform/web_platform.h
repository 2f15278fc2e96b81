// The driver's platform in a web page: a WebGL 2 canvas, the page's keys, and
// the soundtrack played by the page's audio context, whose clock is the run's.
#pragma once

#include <cstdint>

#include "runtime/play/driver.h"

class WebPlatform : public Platform {
public:
    // A still (index.html?t=MS&still): the canvas at 640 x 480, no sound, the
    // drawing kept for whoever reads the page after it.
    bool still = false;

    // Opens a WebGL 2 context on the page's canvas at its size in device
    // pixels, and fits the frame to it.
    bool openDisplay() override;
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
// The canvas's size in device pixels: 640 x 480 for a still.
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
// The run is over: the page offers to watch again.
void nvPageRunEnded();
// WebGL 2 is missing: the page's one line of text says so.
void nvPageNoWebGl2();
}
