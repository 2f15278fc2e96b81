// Shared pieces of the frame benchmarks: the frames they draw, the binary
// format of a recorded GL call stream, statistics and the allocation counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/play/timeline.h"
#include "scenes/timeline.h"

namespace bench {

// One benchmarked frame: the index-th of `perWindow` frames spread over a window.
struct Sample {
    int window = 0;
    int index = 0;
    std::int32_t t = 0;
};

// perWindow frames per window at progress (k + 0.5) / perWindow, window by window.
std::vector<Sample> samplePlan(int perWindow);

// The frame as the loop issues it, up to the swap: clear, identity, every window containing t.
void drawFrame(std::int32_t t);

// The options both benchmark programs take: --samples N (frames per window),
// --reps R (draws per frame) and --size WxH (the frame, 640x480 by default);
// the other arguments in order.
struct Arguments {
    int perWindow = 40;
    int reps = 3;
    int width = 640;
    int height = 480;
    std::vector<const char*> rest;
};
Arguments parseArguments(int argc, char** argv);

// Milliseconds on the monotonic clock.
double nowMs();

// The p-th percentile (0 ... 1) by linear interpolation; 0 for no values.
double percentile(std::vector<double> values, double p);
double minimum(const std::vector<double>& values);

// ---- recorded call streams
// A frame record in a stream file: a header, then `bytes` bytes of calls.
// Each call is one opcode byte followed by its arguments as floats (GL
// enums, names and float arguments are exact in a float) or, for the calls
// that take doubles (glOrtho, gluPerspective, gluLookAt), as doubles.
struct FrameHeader {
    std::int32_t window = 0;
    std::int32_t index = 0;
    std::int32_t t = 0;
    std::uint32_t bytes = 0;
};

enum Op : std::uint8_t {
    OpBegin, OpEnd, OpVertex3f, OpVertex2f, OpColor4f, OpTexCoord2f, OpEnable, OpDisable, OpIsEnabled,
    OpBlendFunc, OpDepthMask, OpPointSize, OpLineWidth, OpHint, OpClearColor, OpClear, OpViewport,
    OpMatrixMode, OpLoadIdentity, OpPushMatrix, OpPopMatrix, OpTranslatef, OpScalef, OpRotatef, OpOrtho,
    OpGetFloatv, OpGetIntegerv, OpBindTexture, OpTexParameteri, OpPixelStorei, OpPerspective, OpLookAt,
    OpCount
};

struct OpInfo {
    const char* name;
    int argc;
    bool doubles;
};
extern const OpInfo kOps[OpCount];
// The opcode of a GL call name; -1 for calls a frame stream cannot hold.
int opcodeOf(const char* name);

}  // namespace bench

// Allocations (malloc, calloc, realloc, and so every operator new) since the start.
extern "C" unsigned long long benchAllocationCount(void);
