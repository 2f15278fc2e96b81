#include "runtime/capture/plan.h"

#include <algorithm>
#include <cmath>

#include "engine/demo.h"


namespace {

// A frame outside every window: the clear and the readback, in the units of
// the timeline table's capture costs.
constexpr double kBackgroundMs = 10;

// Cores one stretch keeps busy: its frame loop, its llvmpipe raster thread
// and its encoder take turns more than they overlap, since every frame is
// read back before the next one starts (per frame of the jellyfish, with one
// raster thread: 25 ms raster, 19 ms frame loop, 9.5 ms x264), so a process
// a core keeps every core busy. On 15 cores the whole demo at 640x480 takes
// 23.5-24.1 s in 15 processes against 26.4-27.0 s in 12 (and 24.6 s in 18).
// On two cores two stretches render 1.45 times as fast as one and three
// hardly faster than two.
constexpr double kCoresPerStretch = 1.0;
// A piece pays its start-up (process, scene inits, the quick seek to its
// first frame, encoder start and the check of its video) beside its
// frames: about 0.3 s of a core, measured in the units of the timeline
// table's costs. The n-th process side by side takes the wall time of a
// capture of work W from W / (n - 1) to W / n, W / (n (n - 1)) less, and
// adds a start-up: it is worth starting while that saves more than a
// start-up, so a late second of galaxy and portraits (ten start-ups of
// work) draws in three and a second of the credits in one. A piece is
// given at least as much work as kMinStartUpsPerPiece start-ups, so that
// in a long capture the start-ups stay a small share of the whole.
constexpr double kPieceStartMs = 400;
constexpr double kMinStartUpsPerPiece = 12;

// Measured peak resident memory (summed over the processes, sampled every
// 0.1 s) of one-process captures at 640x480 ... 8192x8192: a frame directory
// took 164 MiB at 640x480 and 1247 MiB at 8192x8192, about 17 bytes a pixel on
// top of the program itself. Rounded up a little, since the stretches differ
// in what they draw. What each video encoder adds is its format's row's
// (kCaptureFormats, measured by bench/encoder_memory.sh).
constexpr double kProgramBytes = 192.0 * 1024 * 1024;
// Per pixel and sample: RGBA colour and depth-stencil in llvmpipe's buffers.
constexpr double kSampleBytesPerPixel = 8;
// Per pixel, once: the resolved/front buffer, the RGB readback, PNG rows.
constexpr double kFrameBytesPerPixel = 10;
// Stretches side by side take at most this share of what is available when
// the capture starts: the machine may be shared, the page cache the frames
// are written through needs room, and the figures above are estimates. One
// stretch alone may take up to all of it but a tenth.
constexpr double kSideBySideShare = 1.0 / 3;
constexpr double kAloneShare = 0.9;

}  // namespace

double captureFrameCost(std::int32_t t) {
    double cost = 0;
    for (int i = 0; i < kTimelineLength; ++i) {
        if (windowContains(t, kWindowTimes[i].window)) cost += kWindowTimes[i].captureCostMs;
    }
    return cost > 0 ? cost : kBackgroundMs;
}

double estimatedWorkMs(const FrameTiming& timing) {
    double work = 0;
    for (std::int64_t k = timing.first(); k <= timing.last(); ++k) work += captureFrameCost(timing.demoMs(k));
    return work;
}

namespace {

// The estimated cost of frames 0 ... last of the grid, summed: cost[k] is
// the cost of frames before k.
std::vector<double> costBefore(std::int64_t last, const FrameTiming& grid) {
    std::vector<double> before(static_cast<std::size_t>(last) + 2, 0.0);
    for (std::int64_t k = 0; k <= last; ++k) {
        before[static_cast<std::size_t>(k) + 1] = before[static_cast<std::size_t>(k)] + captureFrameCost(grid.demoMs(k));
    }
    return before;
}

// The frames a ... b of a piece, which cost only themselves.
double stretchWork(const std::vector<double>& before, std::int64_t a, std::int64_t b) {
    return before[static_cast<std::size_t>(b) + 1] - before[static_cast<std::size_t>(a)];
}

// The starts of the fewest stretches from `first` on, none above `target`
// (a single frame may be), at most `count` of them; empty when more are needed.
std::vector<std::int64_t> greedyStarts(const std::vector<double>& before, std::int64_t first, std::int64_t last,
                                       int count, double target) {
    std::vector<std::int64_t> starts = {first};
    std::int64_t a = first;
    for (std::int64_t k = first + 1; k <= last; ++k) {
        if (stretchWork(before, a, k) <= target) continue;
        if (static_cast<int>(starts.size()) == count) return {};
        starts.push_back(k);
        a = k;
    }
    return starts;
}

}  // namespace

std::vector<std::int64_t> splitByCost(const FrameTiming& timing, int count) {
    const std::int64_t first = timing.first(), last = timing.last();
    const std::int64_t frames = timing.frames();
    if (frames <= 0) return {};
    count = static_cast<int>(std::clamp<std::int64_t>(count, 1, frames));
    const std::vector<double> before = costBefore(last, timing);
    // The smallest largest stretch that `count` stretches can have.
    double low = 0, high = stretchWork(before, first, last);
    for (int i = 0; i < 60 && high - low > 1e-6 * high; ++i) {
        const double mid = (low + high) / 2;
        (greedyStarts(before, first, last, count, mid).empty() ? low : high) = mid;
    }
    std::vector<std::int64_t> starts = greedyStarts(before, first, last, count, high);
    // Fewer suffice: the largest stretches are halved (by their own frames'
    // work) until there are `count`, so each process has less to do.
    while (static_cast<int>(starts.size()) < count) {
        std::size_t widest = 0;
        double most = -1;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::int64_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : last;
            const double w = end > starts[i] ? stretchWork(before, starts[i], end) : -1;
            if (w > most) most = w, widest = i;
        }
        const std::int64_t a = starts[widest];
        const std::int64_t b = widest + 1 < starts.size() ? starts[widest + 1] - 1 : last;
        std::int64_t cut = a + 1;
        const double half = (before[static_cast<std::size_t>(a)] + before[static_cast<std::size_t>(b) + 1]) / 2;
        while (cut < b && before[static_cast<std::size_t>(cut)] < half) ++cut;
        starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(widest) + 1, cut);
    }
    return starts;
}

std::vector<std::int64_t> queuePieces(const FrameTiming& timing, int processes) {
    const std::int64_t first = timing.first(), last = timing.last();
    if (last < first) return {};
    if (processes <= 1) return {first};
    const std::vector<double> before = costBefore(last, timing);
    const double whole = stretchWork(before, first, last);
    // A small capture: pieces of a processes-th of it.
    const double smallest = std::min(kMinStartUpsPerPiece * kPieceStartMs, whole / processes);
    const double largest = std::max(smallest, whole / (3.0 * processes));
    std::vector<std::int64_t> starts = {first};
    std::int64_t a = first;
    for (;;) {
        const double left = stretchWork(before, a, last);
        const double target = std::clamp(left / processes, smallest, largest);
        // Up to the frame that brings the piece to its target, leaving a
        // frame for each process that has no piece yet.
        const std::int64_t unserved = std::max<std::int64_t>(0, processes - static_cast<std::int64_t>(starts.size()));
        const std::int64_t end = std::max(a, last - unserved);
        std::int64_t b = a;
        while (b < end && stretchWork(before, a, b) < target) ++b;
        // What would be left is too little for a piece of its own.
        if (unserved == 0 && b < last && stretchWork(before, b + 1, last) < smallest / 2) b = last;
        if (b >= last) break;
        a = b + 1;
        starts.push_back(a);
    }
    return starts;
}

std::uint64_t stretchMemoryBytes(const FrameMemory& frames, double encoderThreads) {
    const double pixels = static_cast<double>(frames.width) * frames.height;
    double bytes =
        kProgramBytes + pixels * (kSampleBytesPerPixel * std::max(frames.samples, 1) + kFrameBytesPerPixel);
    bytes += pixels * (frames.encoderBytesPerPixel + frames.encoderBytesPerPixelPerThread * encoderThreads);
    return static_cast<std::uint64_t>(bytes);
}

double encoderThreadsFor(int cores, int stretches) {
    cores = std::max(cores, 1);
    if (stretches <= 1) return 1.5 * cores;
    return std::max(1, cores / stretches);
}

std::uint64_t stretchMemoryBudget(std::uint64_t available) {
    return static_cast<std::uint64_t>(static_cast<double>(available) * kSideBySideShare);
}

StretchShape chooseStretchShape(int cores, double workMs, std::int64_t frames, int jobs, const FrameMemory& memory,
                                std::uint64_t available) {
    cores = std::max(cores, 1);
    StretchShape shape;
    if (jobs > 0) {
        shape.stretches = jobs;
    } else {
        const int fed = static_cast<int>(std::lround(cores / kCoresPerStretch));
        int worthIt = 1;
        while (worthIt < fed && static_cast<double>(worthIt + 1) * worthIt * kPieceStartMs <= workMs) ++worthIt;
        shape.stretches = std::max(1, std::min(fed, worthIt));
    }
    shape.stretches = static_cast<int>(std::clamp<std::int64_t>(shape.stretches, 1, std::max<std::int64_t>(frames, 1)));
    // Then as many of them as the memory holds; fewer stretches give each
    // encoder more threads, so each takes a little more.
    shape.memoryAvailable = available;
    const auto each = [&](int stretches) {
        return stretchMemoryBytes(memory, encoderThreadsFor(cores, stretches));
    };
    if (available > 0) {  // else nothing is known: the memory sets no limit
        shape.fitsMemory = static_cast<double>(each(1)) <= kAloneShare * static_cast<double>(available);
        const std::uint64_t budget = stretchMemoryBudget(available);
        int fit = shape.stretches;
        while (fit > 1 && static_cast<std::uint64_t>(fit) * each(fit) > budget) --fit;
        shape.memoryBound = fit < shape.stretches;
        shape.stretches = fit;
    }
    shape.memoryEach = each(shape.stretches);
    shape.encoderThreads = static_cast<int>(encoderThreadsFor(cores, shape.stretches));
    // Each frame loop holds one core; the rest are shared out as raster threads.
    // A process with no core to spare rasterizes on its frame loop's own
    // thread (0): a raster thread on the same core only adds hand-overs, and
    // there llvmpipe's raster thread, preempted between counting a fence done
    // and unlocking it, wrote into the fence after the frame loop had seen it
    // done and freed it (a rare heap corruption in long one-core captures).
    shape.glThreads = std::max(0, cores / shape.stretches - 1);
    return shape;
}
