// The demo driver: start-up, the frame loop and shutdown, written against a
// small platform interface so the same loop runs on SDL, in capture and in tests.
#pragma once

#include <cstdint>

#include "runtime/play/controls.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/frame_timing.h"
#include "runtime/play/gl_snapshot.h"
#include "runtime/play/gl_state.h"
#include "runtime/play/keys.h"
#include "runtime/play/overlay.h"
#include "runtime/play/timeline.h"

// The outside world as the driver sees it: display, music, input and buffer swaps.
class Platform {
public:
    virtual ~Platform() = default;
    // Opens the display; on failure says why on stderr and returns false.
    virtual bool openDisplay() = 0;
    virtual void openMusic() = 0;
    // Arranges for the windowing library's shutdown at program exit.
    virtual void registerShutdown() = 0;
    // Silences the music and makes it ready at exactly demo time ms; it may
    // get ready while the caller goes on (a jump's replay).
    virtual void cueMusic(std::int32_t ms) = 0;
    // Plays the music from its cue, or with none from its beginning.
    virtual void startMusic() = 0;
    virtual void closeMusic() = 0;
    // Takes exactly one event from the queue.
    virtual InputEvent pollEvent() = 0;
    virtual void swapBuffers() = 0;
    virtual void warpMouse(int x, int y) = 0;
    // With the controls on, in place of pollEvent: takes one event and sets
    // `key` to the control it asks for (None for any other event); the driver
    // takes every pending one each frame, and none may be lost however many
    // wait. A quit comes first.
    virtual InputEvent pollControlEvent(ControlKey& key) {
        key = ControlKey::None;
        return pollEvent();
    }
    // Saves the frame just drawn, before its swap; timeMs names the picture.
    virtual void saveScreenshot(std::int32_t /*timeMs*/) {}
    // A note on the run's progress through start-up and shutdown.
    virtual void trace(const char* /*what*/) {}
};

// No display, sound or input: the platform of the benchmarks and the GL tests,
// where every GL call goes to whatever GL the program is linked with.
class NullPlatform : public Platform {
public:
    bool openDisplay() override { return true; }
    void openMusic() override {}
    void registerShutdown() override {}
    void cueMusic(std::int32_t) override {}
    void startMusic() override {}
    void closeMusic() override {}
    InputEvent pollEvent() override { return InputEvent::None; }
    void swapBuffers() override {}
    void warpMouse(int, int) override {}
};

// Where the frame times come from: the millisecond tick in play, a fixed step
// in tests and capture.
class Clock {
public:
    virtual ~Clock() = default;
    // Tick count when the loop starts.
    virtual std::uint32_t start() = 0;
    // Tick count for the next frame.
    virtual std::uint32_t frame() = 0;
    // True once the frame last returned is the final one (a capture's end).
    virtual bool finished() const { return false; }
    // The tick count at this moment, between two frames; a clock that moves by
    // whole frames gives the reading of the frame being drawn, lastFrame.
    virtual std::uint32_t now(std::uint32_t lastFrame) { return lastFrame; }
};

// Advances by a fixed number of milliseconds per frame; the first frame is at startMs.
class FixedStepClock : public Clock {
public:
    explicit FixedStepClock(std::uint32_t stepMs, std::int32_t startMs = 0)
        : stepMs_(stepMs), next_(static_cast<std::uint32_t>(startMs)) {}
    std::uint32_t start() override { return 0; }
    std::uint32_t frame() override {
        const std::uint32_t t = next_;
        next_ += stepMs_;
        return t;
    }

private:
    std::uint32_t stepMs_;
    std::uint32_t next_ = 0;
};

// Another clock run at `speed` demo ms per second (slow or fast motion): its
// readings from demoStartMs on, the demo time the run begins at, are scaled,
// so every frame, jump and pause of the run follows the faster or slower
// time. At kNormalSpeed it reads as the clock it wraps.
class SpeedClock : public Clock {
public:
    SpeedClock(Clock& clock, int speed, std::int32_t demoStartMs)
        : clock_(clock), speed_(speed), startMs_(static_cast<std::uint32_t>(demoStartMs)) {}
    std::uint32_t start() override {
        start_ = clock_.start();
        return start_;
    }
    std::uint32_t frame() override {
        last_ = clock_.frame();
        return scaled(last_);
    }
    bool finished() const override { return clock_.finished(); }
    std::uint32_t now(std::uint32_t) override { return scaled(clock_.now(last_)); }

private:
    std::uint32_t scaled(std::uint32_t reading) const;

    Clock& clock_;
    int speed_;
    std::uint32_t startMs_;
    std::uint32_t start_ = 0, last_ = 0;
};

// One moment, once: a screenshot or a still.
class StillClock : public Clock {
public:
    explicit StillClock(std::int32_t t) : t_(t) {}
    std::uint32_t start() override { return 0; }
    std::uint32_t frame() override { return static_cast<std::uint32_t>(t_); }
    bool finished() const override { return true; }

private:
    std::int32_t t_;
};

// Where a run begins: at startMs, with the history of the frames before it
// played on the frame grid `grid` (see fastForward).
struct RunStart {
    std::int32_t startMs = 0;
    FrameTiming grid;
    // The live controls (--controls): keys pause, step, jump and loop, and the
    // run holds at its end until Escape.
    bool controls = false;
};

// The demo's start-up, as every run, benchmark and GL test does it: opens the
// display and the music, registers the windowing library's shutdown, clears to
// white with the fixed GL state, builds the shared textures and the text
// images, and runs the scene inits in order, noting each step through
// platform.trace. False, with nothing more done, when the display does not open.
bool startDemo(Platform& platform, const DemoProgram& program);
// The demo's shutdown: moves the pointer away, runs the scene frees in the
// same order, releases the shared textures and closes the music.
void stopDemo(Platform& platform, const DemoProgram& program);

// One run of the demo, a frame at a time: for a host that calls back once per
// frame (a web page's animation callback) as well as for runDemo's loop.
class DemoRun {
public:
    DemoRun(Platform& platform, Clock& clock, const DemoProgram& program, const RunStart& start)
        : platform_(platform), clock_(clock), program_(program), start_(start),
          controls_(program.timeline, program.timelineLength, 0, 0) {}
    // Start-up, the replay of the history before start.startMs and the
    // music's start. False when the run is over before its first frame (the
    // display did not open).
    bool begin();
    // Draws and shows one frame; false once it was the run's last.
    bool frame();
    // Shutdown (when the start-up was done). Returns the exit status: 0 after
    // a normal run, 1 when the display could not be opened.
    int end();

    // Under the live controls, for a host with controls of its own (a web
    // page's slider and buttons): a jump to demo time ms at the next frame,
    // after that frame's keys.
    void seek(std::int32_t ms) { seekMs_ = ms; }
    // The demo time of the frame last shown; the time reached now, between
    // frames (what a run started afresh would go on from); whether paused.
    std::int32_t shownMs() const { return shownMs_; }
    std::int32_t timeNow() { return controls_.timeAt(clock_.now(lastTicks_)); }
    bool paused() const { return controls_.paused(); }

private:
    bool controlledFrame();

    Platform& platform_;
    Clock& clock_;
    const DemoProgram& program_;
    RunStart start_;
    bool started_ = false;  // startDemo succeeded
    int status_ = 0;
    std::uint32_t startTicks_ = 0;
    // The live controls' state (start_.controls).
    GlStateSnapshot startUpState_;
    Controls controls_;
    FpsMeter fps_;
    bool musicCued_ = false;  // the music waits, silent, at the time shown
    std::int32_t seekMs_ = -1;  // a seek waiting for the next frame, or -1
    std::int32_t shownMs_ = 0;
    std::uint32_t lastTicks_ = 0;
};

// Runs the demo from start-up to shutdown. Returns the exit status: 0 after a
// normal run, 1 when the display could not be opened.
int runDemo(Platform& platform, Clock& clock, const DemoProgram& program, const RunStart& start = RunStart());
