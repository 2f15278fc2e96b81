// Live controls for presenting the demo (--controls): pause, stepping and
// jumping through the timeline, looping a window, an overlay, a list of the
// keys and screenshots.
// The logic here is a pure state machine over key presses and clock readings;
// the driver turns its jumps into a replayed history and a music seek.
#pragma once

#include <cstdint>

#include "runtime/play/timeline.h"

enum class ControlKey {
    None,
    Pause,         // Space
    Back1s,        // Left
    Forward1s,     // Right
    Back10s,       // Down
    Forward10s,    // Up
    PrevWindow,    // Page Up
    NextWindow,    // Page Down
    Home,          // Home
    Loop,          // L
    Overlay,       // T
    KeyHelp,       // H
    Screenshot,    // F12
};

// Whether a held key's repeats act: the steps and window jumps do; a held
// toggle (pause, loop, overlay, key help, screenshot) acts once.
bool controlKeyRepeats(ControlKey key);

// The time a controlled run holds at once it reaches the end of the timeline.
constexpr std::int32_t kControlsEndMs = kRunEndMs;
// A Page Up within this long after a window's start goes to the window before it.
constexpr std::int32_t kPrevWindowGraceMs = 1000;

// What a frame shows.
struct ControlledFrame {
    std::int32_t timeMs = 0;
    // The frame is not the continuation of the one before: the history up to
    // timeMs must be replayed and the music moved there.
    bool jumped = false;
};

class Controls {
public:
    // The run begins at startMs, at clock reading startTicks.
    Controls(const TimelineEntry* timeline, int length, std::int32_t startMs, std::uint32_t startTicks);

    // A key pressed at clock reading nowTicks.
    void press(ControlKey key, std::uint32_t nowTicks);
    // The frame shown at clock reading nowTicks; a loop that runs past its
    // window's end wraps here. Call once per frame, after that frame's press.
    ControlledFrame frame(std::uint32_t nowTicks);

    // The frame last returned stays until clock reading nowTicks (a jump's
    // replay took the time between): the demo time goes on from it from then.
    void holdFrameUntil(std::uint32_t nowTicks);

    // The demo time at clock reading nowTicks, without wrapping a loop.
    std::int32_t timeAt(std::uint32_t nowTicks) const;
    bool paused() const { return paused_; }
    // The timeline index being looped, or -1.
    int loopWindow() const { return loopWindow_; }
    bool overlayShown() const { return overlay_; }
    bool keyHelpShown() const { return keyHelp_; }
    // True once per F12 press: the frame just drawn should be saved.
    bool takeScreenshotRequest();

    // The window that contains t and started last (ties: the later table
    // entry), or -1 when none contains t.
    int windowAt(std::int32_t t) const;

    // A jump to demo time t (kept within the run), as the keys' jumps are;
    // a pause holds on. For a control that names a time (a page's slider).
    void jumpTo(std::int32_t t, std::uint32_t nowTicks);

private:

    const TimelineEntry* timeline_;
    int length_;
    // Demo time anchorTime_ at clock reading anchorTicks_; while paused, the held time.
    std::int32_t anchorTime_;
    std::uint32_t anchorTicks_;
    bool paused_ = false;
    bool jumpPending_ = false;
    std::int32_t lastFrameTime_ = 0;
    int loopWindow_ = -1;
    bool overlay_ = false;
    bool keyHelp_ = false;
    bool screenshot_ = false;
};
