/*
 * Runs the demo from opening the display to freeing the scenes. Set-up goes in a fixed order: the
 * modules' init follows the GL state and shared textures, and a start later than 0 is
 * fast-forwarded before the music and the clock begin. Each pass then works out the time and draws
 * that frame until one of the stop conditions holds.
 */
#include "runtime/driver.h"

#include <cstring>

#include "engine/gl.h"
#include "engine/text_images.h"
#include "engine/textures.h"
#include "runtime/fast_forward.h"
#include "runtime/gl_state.h"

void scanSmoothingOption(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-smooth") == 0) smoothingEnabled = false;
    }
}

int runDemo(Platform& platform, Clock& clock, const DemoProgram& program, const RunStart& start) {
    // Start-up.
    if (!platform.openDisplay()) return 1;
    platform.openMusic();
    platform.registerShutdown();
    clearColor = Vector3(1, 1, 1);
    setFixedGlState();
    buildSharedTextures();
    uploadTextImages();
    for (int i = 0; i < program.moduleCount; ++i) program.modules[i].init();
    platform.trace("scenes built");
    if (start.startMs > 0) fastForward(start.startMs, start.historyFps, program.timeline, program.timelineLength);
    platform.startMusic(start.startMs);
    // Taken last, since each frame's time is measured from here.
    const std::uint32_t startTicks = clock.start();

    // Frame loop.
    for (;;) {
        glClearColor(clearColor.x, clearColor.y, clearColor.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        const bool quit = platform.pollEvent() == InputEvent::Quit;
        // Unsigned difference, so a tick counter that wraps still gives the right time.
        demoTimeMs = static_cast<std::int32_t>(clock.frame() - startTicks);
        drawTimelineFrame(demoTimeMs, program.timeline, program.timelineLength);
        platform.swapBuffers();
        // Tested after the swap, so the frame that ends the run is still shown.
        if (demoTimeMs > kLastFrameTimeMs || quit || clock.finished()) break;
    }

    // Shutdown.
    platform.warpMouse(600, 400);
    for (int i = 0; i < program.moduleCount; ++i) program.modules[i].free();
    releaseSharedTextures();
    platform.trace("scenes freed");
    platform.closeMusic();
    platform.trace("music closed");
    return 0;
}
