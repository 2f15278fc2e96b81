// The driver's platform on SDL 1.2 and SDL_mixer.
#pragma once

#include <SDL/SDL.h>

#include "engine/frame.h"
#include "runtime/play/driver.h"

class SdlPlatform : public Platform {
public:
    // Full screen, or a window.
    bool fullscreen = true;
    // The output's size (frameGeometry is fitted to it when the display
    // opens); nativeSize takes the desktop's size instead.
    std::int32_t width = kPictureDesignWidth;
    std::int32_t height = kPictureDesignHeight;
    bool nativeSize = false;
    // With nativeSize: a software GL (llvmpipe and the like), which would lose
    // the frame rate at the desktop's size, plays the 640x480 frame instead,
    // scaled onto the desktop, and says so.
    bool designSizeOnSoftwareGl = false;
    // Samples per pixel; 0: no multisampling.
    int msaa = 0;
    // 2 when openDisplay failed because the GL cannot draw the size asked
    // for (a bad value), 1 for any other failure.
    int displayFailureStatus() const { return sizeRejected_ ? 2 : 1; }
    // The live controls: keys repeat while held, every key is kept until
    // pollControlEvent takes it, however many come at once.
    bool controls = false;
    // SIGINT and SIGTERM end the run (installQuitSignals) once the display is
    // open; a capture handles its signals itself.
    bool quitSignals = true;
    // False: no music is opened, and the run is silent (play at another speed).
    bool music = true;

    bool openDisplay() override;
    void openMusic() override;
    void registerShutdown() override;
    void cueMusic(std::int32_t ms) override;
    void startMusic() override;
    void closeMusic() override;
    InputEvent pollEvent() override;
    InputEvent pollControlEvent(ControlKey& key) override;
    // Writes nimbus-vale-MMMMMM.png (the demo time in ms) in the working directory.
    void saveScreenshot(std::int32_t timeMs) override;
    void swapBuffers() override;
    void warpMouse(int x, int y) override;
    // Lifecycle notes on stderr when NIMBUS_VALE_TRACE is set.
    void trace(const char* what) override;

private:
    bool sizeRejected_ = false;
};

// The tick counter of the windowing library; the run's clock starts at startMs.
class SdlClock : public Clock {
public:
    explicit SdlClock(std::int32_t startMs = 0) : startMs_(startMs) {}
    std::uint32_t start() override;
    std::uint32_t frame() override;
    std::uint32_t now(std::uint32_t lastFrame) override;

private:
    std::int32_t startMs_;
};

// SIGINT and SIGTERM end the run through the normal shutdown, as a window close does.
void installQuitSignals();
