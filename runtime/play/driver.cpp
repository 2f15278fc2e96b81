#include "runtime/play/driver.h"

#include <cstdio>

#include "engine/gl.h"
#include "engine/text_images.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/gl_state.h"
#include "runtime/play/overlay.h"
#include "scenes/shared_textures.h"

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

std::uint32_t SpeedClock::scaled(std::uint32_t reading) const {
    // Unsigned differences, so a tick counter that wraps still gives the right time.
    const auto since = static_cast<std::int64_t>(static_cast<std::int32_t>(reading - start_ - startMs_));
    const std::int64_t demo = since * speed_ / kNormalSpeed;
    return start_ + startMs_ + static_cast<std::uint32_t>(demo);
}

bool DemoRun::begin() {
    if (!startDemo(platform_, program_)) {
        status_ = 1;
        return false;
    }
    started_ = true;
    if (start_.controls) {
        startUpState_ = readGlState();
        uploadOverlayGlyphs();
    }
    if (start_.startMs > 0) {
        platform_.cueMusic(start_.startMs);
        fastForward(start_.startMs, start_.grid, program_.timeline, program_.timelineLength);
    }
    platform_.startMusic();
    startTicks_ = clock_.start();
    // Clock reading startTicks is demo time 0 under the controls, whatever --start gave.
    controls_ = Controls(program_.timeline, program_.timelineLength, 0, startTicks_);
    return true;
}

bool DemoRun::frame() {
    if (start_.controls) return controlledFrame();
    const bool quit = platform_.pollEvent() == InputEvent::Quit;
    // Unsigned difference, so a tick counter that wraps still gives the right time.
    const auto t = static_cast<std::int32_t>(clock_.frame() - startTicks_);
    drawDemoFrame(t, program_.timeline, program_.timelineLength);
    platform_.swapBuffers();
    return !(t > kLastFrameTimeMs || quit || clock_.finished());
}

// A frame under the live controls. The demo time comes from the controls,
// which move it on jumps and hold it while paused; a jump replays the history
// from the state the run started with, as a seek at start-up does.
bool DemoRun::controlledFrame() {
    const std::uint32_t now = clock_.frame();
    // Every key pending: the jumps of a burst add up, and the frame replays
    // the history once, to their sum. A screenshot ends the frame's keys,
    // so that its picture shows the jumps before it; those after it come
    // in the next frame.
    bool quit = false;
    for (;;) {
        ControlKey key = ControlKey::None;
        const InputEvent e = platform_.pollControlEvent(key);
        if (e == InputEvent::None) break;
        if (e == InputEvent::Quit) {
            quit = true;
            break;
        }
        controls_.press(key, now);
        if (key == ControlKey::Screenshot) break;
    }
    if (seekMs_ >= 0) {
        controls_.jumpTo(seekMs_, now);
        seekMs_ = -1;
    }
    const ControlledFrame f = controls_.frame(now);
    shownMs_ = f.timeMs;
    lastTicks_ = now;
    // Nobody would see the frame of a jump that came with the quit.
    if (quit && f.jumped) return false;
    if (f.jumped) {
        // The music gets ready while the history replays.
        platform_.cueMusic(f.timeMs);
        musicCued_ = true;
        clearColor = Vector3(1, 1, 1);
        restoreGlState(startUpState_);
        fastForward(f.timeMs, start_.grid, program_.timeline, program_.timelineLength);
    }
    // The music rests while the picture holds (paused, or at the end), cued
    // at the time held, and goes on with the picture from exactly there.
    const bool holdMusic = controls_.paused() || f.timeMs >= kControlsEndMs;
    if (holdMusic && !musicCued_) {
        platform_.cueMusic(f.timeMs);
        musicCued_ = true;
    }
    if (!holdMusic && musicCued_) {
        platform_.startMusic();
        musicCued_ = false;
        // The time goes on from here: what the replay took is not skipped.
        controls_.holdFrameUntil(clock_.now(now));
    }

    drawDemoFrame(f.timeMs, program_.timeline, program_.timelineLength);
    fps_.frame(now);
    if (controls_.overlayShown()) {
        OverlayInfo info;
        info.timeMs = f.timeMs;
        info.fps = fps_.fps();
        info.paused = controls_.paused();
        info.loopWindow = controls_.loopWindow();
        info.timeline = program_.timeline;
        info.length = program_.timelineLength;
        drawOverlay(info);
    }
    if (controls_.keyHelpShown()) drawKeyHelp();
    if (controls_.takeScreenshotRequest()) platform_.saveScreenshot(f.timeMs);
    platform_.swapBuffers();
    return !(quit || clock_.finished());
}

int DemoRun::end() {
    if (started_) stopDemo(platform_, program_);
    return status_;
}

int runDemo(Platform& platform, Clock& clock, const DemoProgram& program, const RunStart& start) {
    DemoRun run(platform, clock, program, start);
    if (run.begin()) {
        while (run.frame()) {
        }
    }
    return run.end();
}
