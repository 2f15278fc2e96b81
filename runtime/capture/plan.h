// How a capture uses the machine: how many stretches of the timeline render
// side by side, where each begins, and how many GL raster threads each gets.
// Pure functions of their arguments, so every machine that renders a part of
// a capture agrees on the split.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/timeline_table.h"

// The estimated time, in ms, that a capture spends on the frame at demo time
// t: the frame's own work plus the cost of every window that contains t.
double captureFrameCost(std::int32_t t);

// The first grid frame of each of `count` stretches that together hold frames
// first ... last of the fps grid, placed so that the largest estimated work of
// a stretch (the replay of every frame before it, then its own frames) is as
// small as it can be. Stretch i holds frames [result[i], result[i + 1] - 1],
// the last one up to `last`. Every stretch holds at least one frame: count is
// reduced to the number of frames when there are fewer.
std::vector<std::int64_t> splitByCost(std::int64_t first, std::int64_t last, int fps, int count);

// The estimated work, in ms, of one stretch of frames first ... last: its
// replay of the frames before it, then its own frames.
double estimatedStretchWorkMs(std::int64_t first, std::int64_t last, int fps);

// The estimated work, in ms, of frames first ... last of the fps grid at the
// default size.
double estimatedWorkMs(std::int64_t first, std::int64_t last, int fps);

struct StretchShape {
    int stretches = 1;  // processes side by side
    int glThreads = 0;  // LP_NUM_THREADS for each of them
};

// The shape for a capture of `workMs` estimated work on `cores` usable cores:
// as many stretches as the cores feed, none with less work than makes its
// start-up worth paying, and the cores left over shared out as raster threads.
// `jobs` > 0 fixes the number of stretches (still at most one per frame).
StretchShape chooseStretchShape(int cores, double workMs, std::int64_t frames, int jobs);
