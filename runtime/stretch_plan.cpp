#include "runtime/stretch_plan.h"

#include <algorithm>
#include <cmath>

#include "runtime/fast_forward.h"

namespace {

// What one captured frame of each window costs in the video path (render,
// readback, the hand-off to the encoder) as a stretch renders it, in ms,
// measured by bench/capture_costs.sh (10 fps, one raster thread, on 15 shared
// cores at a load average of 20 to 38). Only their ratios decide a split.
struct WindowCost {
    const char* name;
    double ms;
};
constexpr WindowCost kWindowCosts[] = {
    {"credits", 10.4},   {"star burst", 23.4},     {"atoms", 18.9},         {"chains", 13.3},
    {"helices", 23.2},   {"cluster", 25.0},        {"cells", 27.6},         {"automaton", 24.9},
    {"web grass", 27.7}, {"jellyfish", 46.9},      {"monolith field", 30.7}, {"flower meadow", 30.0},
    {"rising city", 34.1}, {"portraits", 18.3},    {"galaxy", 50.2},
};
// A frame outside every window: the clear and the readback.
constexpr double kBackgroundMs = 10;

constexpr bool sameName(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

// The cost of the window of that name; a window without one fails the build.
constexpr double costOf(const char* name) {
    for (const WindowCost& c : kWindowCosts) {
        if (sameName(c.name, name)) return c.ms;
    }
    throw "a timeline window has no measured capture cost";
}

struct CostByWindow {
    double ms[kTimelineLength] = {};
};
constexpr CostByWindow costByWindow() {
    CostByWindow c;
    for (int i = 0; i < kTimelineLength; ++i) c.ms[i] = costOf(kWindowTimes[i].name);
    return c;
}
constexpr CostByWindow kCostByWindow = costByWindow();

// Cores one stretch keeps busy: its frame loop, its llvmpipe raster thread
// and its encoder, which take turns more than they overlap, since every
// frame is read back before the next one starts (per frame of the jellyfish,
// with one raster thread: 25 ms raster, 19 ms frame loop, 9.5 ms x264). On
// two cores two stretches render 1.45 times as fast as one and three hardly
// faster than two; on 15 cores ten to twelve beat eight.
constexpr double kCoresPerStretch = 1.25;
// A stretch pays its start-up (process, scene inits, history replay, encoder)
// before its first frame; one with less work than this many start-ups costs
// more than it saves.
constexpr double kStretchStartMs = 1500;
constexpr double kMinStartUpsPerStretch = 4;

}  // namespace

double captureFrameCost(std::int32_t t) {
    double cost = 0;
    for (int i = 0; i < kTimelineLength; ++i) {
        if (windowContains(t, kWindowTimes[i].window)) cost += kCostByWindow.ms[i];
    }
    return cost > 0 ? cost : kBackgroundMs;
}

double estimatedWorkMs(std::int64_t first, std::int64_t last, int fps) {
    double work = 0;
    for (std::int64_t k = first; k <= last; ++k) work += captureFrameCost(gridFrameTime(k, fps));
    return work;
}

std::vector<std::int64_t> splitByCost(std::int64_t first, std::int64_t last, int fps, int count) {
    const std::int64_t frames = last - first + 1;
    if (frames <= 0) return {};
    count = static_cast<int>(std::clamp<std::int64_t>(count, 1, frames));
    const double total = estimatedWorkMs(first, last, fps);
    std::vector<std::int64_t> starts = {first};
    double done = 0;
    for (std::int64_t k = first; k <= last && static_cast<int>(starts.size()) < count; ++k) {
        done += captureFrameCost(gridFrameTime(k, fps));
        const int next = static_cast<int>(starts.size());
        // Stretch `next` begins after the frame that completes its share of
        // the work, leaving at least one frame for each stretch still to come.
        const bool shareDone = done >= total * next / count;
        const bool lastChance = last - k == count - next;
        if ((shareDone || lastChance) && k < last) starts.push_back(k + 1);
    }
    return starts;
}

StretchShape chooseStretchShape(int cores, double workMs, std::int64_t frames, int jobs) {
    cores = std::max(cores, 1);
    StretchShape shape;
    if (jobs > 0) {
        shape.stretches = jobs;
    } else {
        const int fed = static_cast<int>(std::lround(cores / kCoresPerStretch));
        const int worthIt = static_cast<int>(workMs / (kMinStartUpsPerStretch * kStretchStartMs));
        shape.stretches = std::max(1, std::min(fed, worthIt));
    }
    shape.stretches = static_cast<int>(std::clamp<std::int64_t>(shape.stretches, 1, std::max<std::int64_t>(frames, 1)));
    // Each frame loop holds one core; the rest are shared out as raster threads.
    shape.glThreads = std::max(1, cores / shape.stretches - 1);
    return shape;
}
