// Seeking: bring the state that depends on earlier frames to what a viewer
// who watched from 0 would have at a given time.
#pragma once

#include <cstdint>

#include "runtime/play/frame_timing.h"
#include "runtime/play/timeline.h"

// Brings a run to the moment `target` as a viewer who watched from 0 would
// find it, without showing anything (into the back buffer, which the next
// frame clears): every window with a history replays it over the grid frames
// of the window before the target (SceneHistory), and the last frame of every
// window before the target, then the frame just before it, are drawn, so the
// background colour and the GL state the scenes leave behind are what the
// frame at `target` would inherit. Nothing else of an earlier frame reaches a
// later one, so the frames from here on are those of a run from 0: a capture's
// stretches and pieces, --start, a live jump and a screenshot all start so.
void fastForward(std::int32_t target, const FrameTiming& grid, const TimelineEntry* timeline, int length);
