// Seeking: bring the state that depends on earlier frames to what a viewer
// who watched from 0 would have at a given time.
#pragma once

#include <cstdint>

#include "runtime/timeline.h"

// Demo time of frame k on a grid of fps frames per second: round(k * 1000 / fps).
std::int32_t gridFrameTime(std::int64_t k, int fps);
// The index of the first grid frame at or after t.
std::int64_t firstGridFrameAtOrAfter(std::int32_t t, int fps);

// Plays the history of the frames of the fps grid before `target` without
// showing them: every window with a history replays it over the grid frames
// of the window before the target (SceneHistory), and the last
// frame of every window before the target, then the frame just before it, are
// drawn (into the back buffer, which the next frame clears) so that the
// background colour and the GL state the scenes leave behind are what the
// frame at `target` would inherit.
void fastForward(std::int32_t target, int fps, const TimelineEntry* timeline, int length);
