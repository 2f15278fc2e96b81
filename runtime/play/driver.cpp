#include "runtime/play/driver.h"

#include <cstdio>

#include "engine/gl.h"
#include "engine/text_images.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/gl_state.h"
#include "runtime/play/overlay.h"
#include "scenes/shared_textures.h"

namespace {

// The frame loop under the live controls. The demo time comes from the
// controls, which move it on jumps and hold it while paused; a jump replays
// the history from the state the run started with, as a seek at start-up does.
void runControlledLoop(Platform& platform, Clock& clock, const DemoProgram& program, const RunStart& start,
                       const GlStateSnapshot& startUpState, std::uint32_t startTicks) {
    // Clock reading startTicks is demo time 0, whatever --start gave.
    Controls controls(program.timeline, program.timelineLength, 0, startTicks);
    FpsMeter fps;
    bool musicCued = false;  // the music waits, silent, at the time shown
    for (;;) {
        const std::uint32_t now = clock.frame();
        // Every key pending: the jumps of a burst add up, and the frame replays
        // the history once, to their sum. A screenshot ends the frame's keys,
        // so that its picture shows the jumps before it; those after it come
        // in the next frame.
        bool quit = false;
        for (;;) {
            ControlKey key = ControlKey::None;
            const InputEvent e = platform.pollControlEvent(key);
            if (e == InputEvent::None) break;
            if (e == InputEvent::Quit) {
                quit = true;
                break;
            }
            controls.press(key, now);
            if (key == ControlKey::Screenshot) break;
        }
        const ControlledFrame f = controls.frame(now);
        // Nobody would see the frame of a jump that came with the quit.
        if (quit && f.jumped) break;
        if (f.jumped) {
            // The music gets ready while the history replays.
            platform.cueMusic(f.timeMs);
            musicCued = true;
            clearColor = Vector3(1, 1, 1);
            restoreGlState(startUpState);
            fastForward(f.timeMs, start.historyFps, program.timeline, program.timelineLength);
        }
        // The music rests while the picture holds (paused, or at the end), cued
        // at the time held, and goes on with the picture from exactly there.
        const bool holdMusic = controls.paused() || f.timeMs >= kControlsEndMs;
        if (holdMusic && !musicCued) {
            platform.cueMusic(f.timeMs);
            musicCued = true;
        }
        if (!holdMusic && musicCued) {
            platform.startMusic();
            musicCued = false;
            // The time goes on from here: what the replay took is not skipped.
            controls.holdFrameUntil(clock.now(now));
        }

        drawDemoFrame(f.timeMs, program.timeline, program.timelineLength);
        fps.frame(now);
        if (controls.overlayShown()) {
            OverlayInfo info;
            info.timeMs = f.timeMs;
            info.fps = fps.fps();
            info.paused = controls.paused();
            info.loopWindow = controls.loopWindow();
            info.timeline = program.timeline;
            info.length = program.timelineLength;
            drawOverlay(info);
        }
        if (controls.takeScreenshotRequest()) platform.saveScreenshot(f.timeMs);
        platform.swapBuffers();
        if (quit || clock.finished()) break;
    }
}

}  // namespace

bool startDemo(Platform& platform, const DemoProgram& program) {
    if (!platform.openDisplay()) return false;
    platform.trace("display open");
    platform.openMusic();
    platform.trace("music open");
    platform.registerShutdown();
    clearColor = Vector3(1, 1, 1);
    setFixedGlState();
    platform.trace("GL state set");
    buildSharedTextures();
    platform.trace("shared textures built");
    uploadTextImages();
    platform.trace("text images uploaded");
    for (int i = 0; i < program.moduleCount; ++i) {
        const SceneModule& module = program.modules[i];
        module.init();
        char note[64];
        std::snprintf(note, sizeof note, "built %s", module.name);
        platform.trace(note);
    }
    platform.trace("scenes built");
    return true;
}

void stopDemo(Platform& platform, const DemoProgram& program) {
    platform.warpMouse(600, 400);
    for (int i = 0; i < program.moduleCount; ++i) program.modules[i].free();
    releaseSharedTextures();
    platform.trace("scenes freed");
    platform.closeMusic();
    platform.trace("music closed");
}

int runDemo(Platform& platform, Clock& clock, const DemoProgram& program, const RunStart& start) {
    if (!startDemo(platform, program)) return 1;
    GlStateSnapshot startUpState;
    if (start.controls) {
        startUpState = readGlState();
        uploadOverlayGlyphs();
    }
    if (start.startMs > 0) {
        platform.cueMusic(start.startMs);
        if (!fastForward(start.startMs, start.historyFps, program.timeline, program.timelineLength, start.history,
                         start.stopRequested)) {
            stopDemo(platform, program);
            return 0;
        }
    }
    platform.startMusic();
    const std::uint32_t startTicks = clock.start();

    // Frame loop.
    if (start.controls) {
        runControlledLoop(platform, clock, program, start, startUpState, startTicks);
    } else {
        for (;;) {
            const bool quit = platform.pollEvent() == InputEvent::Quit;
            // Unsigned difference, so a tick counter that wraps still gives the right time.
            const auto t = static_cast<std::int32_t>(clock.frame() - startTicks);
            drawDemoFrame(t, program.timeline, program.timelineLength);
            platform.swapBuffers();
            if (t > kLastFrameTimeMs || quit || clock.finished()) break;
        }
    }

    stopDemo(platform, program);
    return 0;
}
