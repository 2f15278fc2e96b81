// The driver's platform on SDL 1.2 and SDL_mixer.
#pragma once

#include "runtime/driver.h"

class SdlPlatform : public Platform {
public:
    bool openDisplay() override;
    void openMusic() override;
    void registerShutdown() override;
    void startMusic() override;
    void closeMusic() override;
    InputEvent pollEvent() override;
    void swapBuffers() override;
    void warpMouse(int x, int y) override;
    // Lifecycle notes on stderr when NIMBUS_VALE_TRACE is set.
    void trace(const char* what) override;
};

// The tick counter of the windowing library.
class SdlClock : public Clock {
public:
    std::uint32_t start() override;
    std::uint32_t frame() override;
};

// SIGINT and SIGTERM end the run through the normal shutdown, as a window close does.
void installQuitSignals();
