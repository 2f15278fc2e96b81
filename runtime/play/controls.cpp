/*
 * Demo time is kept as an anchor: a demo time paired with the clock reading at which it held, from
 * which timeAt works out later times. Key presses and jumps move that anchor, and frame then gives
 * the time to show, wrapping a loop first and reporting a pending jump once. After a slow replay,
 * holdFrameUntil moves the anchor again. Readings must come from the same clock as startTicks.
 */
#include "runtime/play/controls.h"

#include <algorithm>

namespace {

std::int32_t clampTime(std::int64_t t) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, 0, kControlsEndMs));
}

}  // namespace

Controls::Controls(const TimelineEntry* timeline, int length, std::int32_t startMs, std::uint32_t startTicks)
    : timeline_(timeline), length_(length), anchorTime_(clampTime(startMs)), anchorTicks_(startTicks) {}

std::int32_t Controls::timeAt(std::uint32_t nowTicks) const {
    if (paused_) return anchorTime_;
    // Unsigned difference, so a tick counter that wraps still gives the right time.
    const std::uint32_t elapsed = nowTicks - anchorTicks_;
    // The signed cast lets a reading slightly before the anchor count backwards: anchor 5000 and
    // reading 4990 give -10, not a huge leap ahead. The 64-bit sum cannot overflow before the
    // clamp.
    return clampTime(static_cast<std::int64_t>(anchorTime_) + static_cast<std::int32_t>(elapsed));
}

int Controls::windowAt(std::int32_t t) const {
    int found = -1;
    for (int i = 0; i < length_; ++i) {
        if (!windowContains(t, timeline_[i].window)) continue;
        if (found < 0 || timeline_[i].window.start >= timeline_[found].window.start) found = i;
    }
    return found;
}

void Controls::jumpTo(std::int32_t t, std::uint32_t nowTicks) {
    anchorTime_ = clampTime(t);
    anchorTicks_ = nowTicks;
    jumpPending_ = true;
    // A jump out of the looped window ends the loop.
    if (loopWindow_ >= 0 && !windowContains(anchorTime_, timeline_[loopWindow_].window)) loopWindow_ = -1;
}

void Controls::press(ControlKey key, std::uint32_t nowTicks) {
    const std::int32_t now = timeAt(nowTicks);
    switch (key) {
        case ControlKey::None: break;
        case ControlKey::Pause:
            // Pausing keeps the time reached; resuming goes on from it.
            anchorTime_ = now;
            anchorTicks_ = nowTicks;
            paused_ = !paused_;
            break;
        // A step past either end is clamped in jumpTo: from 400 this asks for -600 and lands on 0.
        case ControlKey::Back1s: jumpTo(now - 1000, nowTicks); break;
        case ControlKey::Forward1s: jumpTo(now + 1000, nowTicks); break;
        case ControlKey::Back10s: jumpTo(now - 10000, nowTicks); break;
        case ControlKey::Forward10s: jumpTo(now + 10000, nowTicks); break;
        case ControlKey::PrevWindow: {
            // The latest window start before now (less the grace), else 0.
            std::int32_t target = 0;
            for (int i = 0; i < length_; ++i) {
                const std::int32_t s = timeline_[i].window.start;
                // With windows starting at 5000 and 9000 and a grace of 1000, a press at 9500 goes
                // to 5000, while one at 10500 goes to 9000.
                if (s < now - kPrevWindowGraceMs) target = std::max(target, s);
            }
            jumpTo(target, nowTicks);
            break;
        }
        case ControlKey::NextWindow: {
            // The earliest window start after now; after the last one, nothing to jump to.
            std::int32_t target = -1;
            for (int i = 0; i < length_; ++i) {
                const std::int32_t s = timeline_[i].window.start;
                if (s > now && (target < 0 || s < target)) target = s;
            }
            if (target >= 0) jumpTo(target, nowTicks);
            break;
        }
        case ControlKey::Home: jumpTo(0, nowTicks); break;
        // Outside any window windowAt gives -1, so the press leaves looping off.
        case ControlKey::Loop: loopWindow_ = loopWindow_ >= 0 ? -1 : windowAt(now); break;
        case ControlKey::Overlay: overlay_ = !overlay_; break;
        case ControlKey::KeyHelp: keyHelp_ = !keyHelp_; break;
        case ControlKey::Screenshot: screenshot_ = true; break;
    }
}

ControlledFrame Controls::frame(std::uint32_t nowTicks) {
    if (loopWindow_ >= 0) {
        const SceneWindow& w = timeline_[loopWindow_].window;
        // A time exactly at the end is still shown; past it, the overshoot is dropped and the
        // window restarts at its start.
        if (timeAt(nowTicks) > w.end) {
            anchorTime_ = w.start;
            anchorTicks_ = nowTicks;
            jumpPending_ = true;
        }
    }
    ControlledFrame f;
    f.timeMs = timeAt(nowTicks);
    f.jumped = jumpPending_;
    // Several jumps before one frame are reported as a single jump, to the final time.
    jumpPending_ = false;
    lastFrameTime_ = f.timeMs;
    return f;
}

void Controls::holdFrameUntil(std::uint32_t nowTicks) {
    if (paused_) return;
    // If the frame at 20000 was read at 1000 and its replay ended at 1800, time resumes from
    // 20000, not 20800.
    anchorTime_ = lastFrameTime_;
    anchorTicks_ = nowTicks;
}

bool Controls::takeScreenshotRequest() {
    const bool requested = screenshot_;
    screenshot_ = false;
    return requested;
}

bool controlKeyRepeats(ControlKey key) {
    switch (key) {
        case ControlKey::Back1s:
        case ControlKey::Forward1s:
        case ControlKey::Back10s:
        case ControlKey::Forward10s:
        case ControlKey::PrevWindow:
        case ControlKey::NextWindow: return true;
        default: return false;
    }
}
