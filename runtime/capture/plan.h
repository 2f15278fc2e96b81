// How a capture uses the machine: how many processes render side by side,
// the pieces of the timeline they take in turn, and how many GL raster
// threads each gets.
// Pure functions of their arguments, so every machine that renders a part of
// a capture agrees on the split.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/timeline_table.h"
#include "runtime/play/frame_timing.h"

// The estimated time, in ms, that a capture spends on the frame at demo time
// t: the frame's own work plus the cost of every window that contains t.
double captureFrameCost(std::int32_t t);

// The first grid frame of each of `count` pieces that together hold the
// frames of `timing`, placed so that the largest estimated work of
// a piece (its own frames: a frame costs only itself) is as small as it can
// be. Piece i holds frames [result[i], result[i + 1] - 1], the last one up to
// the last frame. Every piece holds at least one frame: count is reduced to the
// number of frames when there are fewer.
std::vector<std::int64_t> splitByCost(const FrameTiming& timing, int count);

// The first grid frame of each piece of the queue that `processes` processes
// side by side take in turn, for the frames of `timing` (as splitByCost
// gives them). The first two thirds of the work are cut into
// pieces of a (3 x processes)-th of it; then each piece takes a processes-th
// of what is left, down to a smallest piece worth its start-up. So the
// processes end close together however far the estimates are off (some
// seconds of a window cost twice what its row says), with not many more
// pieces than pieces of one size would need. At least `processes` pieces
// when the frames allow, each of one frame or more.
std::vector<std::int64_t> queuePieces(const FrameTiming& timing, int processes);

// The estimated work, in ms, of the frames of `timing` at the default size.
double estimatedWorkMs(const FrameTiming& timing);

// What a capture's frames are, for the memory they take.
struct FrameMemory {
    int width = 0, height = 0;
    int samples = 0;  // per pixel; 0 or 1: none
    // The encoder beside each process (a video's), per pixel: what it holds
    // whatever its threads, and for each frame thread; from the format's row.
    double encoderBytesPerPixel = 0, encoderBytesPerPixelPerThread = 0;
};

// The memory one process holds while it renders the frames: the program and
// its assets, the GL's colour and depth buffers, the readback and the PNG or
// pipe buffers, and for a video the encoder beside it with `encoderThreads`
// frame threads.
std::uint64_t stretchMemoryBytes(const FrameMemory& frames, double encoderThreads);

// The encoder threads of each of `stretches` processes side by side on
// `cores`: the cores shared out (a stretch's encoder keeps up with its frame
// loop on one); a capture in one process leaves them to ffmpeg, which takes
// one and a half per core.
double encoderThreadsFor(int cores, int stretches);

// The part of the available memory that the processes side by side may take.
std::uint64_t stretchMemoryBudget(std::uint64_t available);

struct StretchShape {
    int stretches = 1;       // processes side by side
    int glThreads = 0;       // LP_NUM_THREADS for each of them
    int encoderThreads = 0;  // for each stretch's encoder, when there are several
    bool fitsMemory = true;  // false: not even one process fits, the capture must not start
    bool memoryBound = false;  // the memory, not the cores or the work, set the number
    std::uint64_t memoryEach = 0, memoryAvailable = 0;  // bytes
};

// The shape for a capture of `workMs` estimated work on `cores` usable cores:
// as many processes as the cores feed and the memory holds (each process's
// stretchMemoryBytes out of stretchMemoryBudget(`available`)), none with less work than
// makes its start-up worth paying, and the cores left over shared out as
// raster threads (the pieces they take are queuePieces'). `jobs` > 0 fixes the number
// of processes (still at most one per frame and what the memory holds). When even one process needs more than
// is available, fitsMemory is false; `available` 0 means nothing is known, and
// the memory sets no limit.
StretchShape chooseStretchShape(int cores, double workMs, std::int64_t frames, int jobs, const FrameMemory& memory,
                                std::uint64_t available);
