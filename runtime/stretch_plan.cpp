#include "runtime/stretch_plan.h"

#include <algorithm>
#include <cmath>

#include "runtime/fast_forward.h"

namespace {

// What one captured frame costs besides its scenes (clear, readback, the
// hand-off to the encoder), and what each window adds while it draws, in ms,
// measured by bench/capture_costs.sh. Only their ratios decide a split.
constexpr double kFrameBaseMs = 2.0;
constexpr double kWindowCostMs[kTimelineLength] = {
    0.8,   // credits
    1.8,   // star burst
    7.5,   // atoms
    2.0,   // chains
    10.5,  // helices
    10.1,  // cluster
    12.6,  // cells
    12.2,  // automaton
    21.0,  // web grass
    17.1,  // jellyfish
    10.5,  // monolith field
    17.4,  // flower meadow
    13.3,  // rising city
    5.5,   // portraits
    18.7,  // galaxy
};

// Cores one stretch keeps busy: its frame loop, the share of llvmpipe's
// raster threads it uses and its encoder (measured, see README: Capture).
constexpr double kCoresPerStretch = 2.0;
// A stretch pays its start-up (process, scene inits, history replay, encoder)
// before its first frame; one with less work than this many start-ups costs
// more than it saves.
constexpr double kStretchStartMs = 1500;
constexpr double kMinStartUpsPerStretch = 4;

}  // namespace

double captureFrameCost(std::int32_t t) {
    double cost = kFrameBaseMs;
    for (int i = 0; i < kTimelineLength; ++i) {
        if (windowContains(t, kTimeline[i].window)) cost += kWindowCostMs[i];
    }
    return cost;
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
        const int fed = static_cast<int>(std::floor(cores / kCoresPerStretch));
        const int worthIt = static_cast<int>(workMs / (kMinStartUpsPerStretch * kStretchStartMs));
        shape.stretches = std::max(1, std::min(fed, worthIt));
    }
    shape.stretches = static_cast<int>(std::clamp<std::int64_t>(shape.stretches, 1, std::max<std::int64_t>(frames, 1)));
    // Each frame loop holds one core; the rest are shared out as raster threads.
    shape.glThreads = std::max(1, cores / shape.stretches - 1);
    return shape;
}
