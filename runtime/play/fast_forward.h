// Seeking: bring the state that depends on earlier frames to what a viewer
// who watched from 0 would have at a given time.
#pragma once

#include <cstdint>

#include "runtime/play/timeline.h"

// Demo time of frame k on a grid of fps frames per second: round(k * 1000 / fps).
std::int32_t gridFrameTime(std::int64_t k, int fps);
// The index of the first grid frame at or after t.
std::int64_t firstGridFrameAtOrAfter(std::int32_t t, int fps);

// How much of the history a seek plays.
enum class Replay {
    // Every grid frame before the target, in order, as a run from 0 draws
    // them. The driver's immediate-mode vertex buffer carries its fill level
    // from frame to frame, and where it wraps decides how a few quads near
    // the clip planes are split into triangles (a pixel here and there, at
    // edges), so only the same stream of vertices from 0 gives the frames of
    // a run from 0 bit for bit. The frames in between go through with
    // rasterizing off and every primitive clipped away (and, given
    // holdDrawing, with their draws dropped): a fraction of the cost of
    // drawing them. Captures replay this way.
    Exact,
    // Every window with a history replays it over the grid frames of the
    // window before the target (SceneHistory), and the last frame of every
    // window before the target, then the frame just before it, are drawn:
    // the background colour and the GL state the scenes leave behind are
    // what the frame at `target` would inherit. Fast enough for a live jump;
    // pixels may differ from a run from 0 where a quad is split differently.
    Quick,
};

// Plays the history of the frames of the fps grid before `target` without
// showing them (into the back buffer, which the next frame clears). The exact
// replay asks `stopRequested` (when given) before every frame and gives up at
// the first yes: then it returns false, and the state is no frame's. It calls
// `holdDrawing` (when given) with true once the frames that are never seen
// begin and with false before the last frame: a GL that can drop whole draws
// without changing what its calls leave behind does so in between.
bool fastForward(std::int32_t target, int fps, const TimelineEntry* timeline, int length,
                 Replay how = Replay::Quick, bool (*stopRequested)() = nullptr,
                 void (*holdDrawing)(bool hold) = nullptr);
