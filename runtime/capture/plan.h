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

// The memory one stretch process holds while it renders width x height frames
// (with `samples` per pixel, 0 or 1 for none): the program and its assets, the
// GL's colour and depth buffers, the readback and the PNG or pipe buffers, and
// for a video the encoder beside it, whose frame threads follow the `cores`.
std::uint64_t stretchMemoryBytes(int width, int height, int samples, bool video, int cores);

// The part of the available memory that stretches side by side may take.
std::uint64_t stretchMemoryBudget(std::uint64_t available);

struct StretchShape {
    int stretches = 1;       // processes side by side
    int glThreads = 0;       // LP_NUM_THREADS for each of them
    int memoryAllows = 0;    // the most stretches the memory holds; 0: not even one
    std::uint64_t memoryEach = 0, memoryAvailable = 0;  // bytes, as given
};

// The shape for a capture of `workMs` estimated work on `cores` usable cores:
// as many stretches as the cores feed and the memory holds (`perStretch` bytes
// each out of stretchMemoryBudget(`available`)), none with less work than
// makes its start-up worth paying, and the cores left over shared out as
// raster threads. `jobs` > 0 fixes the number of stretches (still at most one
// per frame and what the memory holds). When even one stretch needs more than
// is available, memoryAllows is 0 and the capture must not start; `available`
// 0 means nothing is known, and the memory sets no limit.
StretchShape chooseStretchShape(int cores, double workMs, std::int64_t frames, int jobs, std::uint64_t perStretch,
                                std::uint64_t available);
