// How a capture is split into stretches and how the machine is shared out.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/play/frame_timing.h"
#include "runtime/capture/formats.h"
#include "runtime/capture/plan.h"

namespace {

// The estimated work of each piece of a split of frames first ... last: its
// own frames, and nothing of those before it.
std::vector<double> stretchWork(const std::vector<std::int64_t>& starts, std::int64_t last, int fps) {
    std::vector<double> work;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int64_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : last;
        work.push_back(estimatedWorkMs(FrameTiming(fps).holding(starts[i], end)));
    }
    return work;
}

TEST(StretchPlan, HeavyWindowsCostMoreThanTheCredits) {
    // The split is only as good as the costs: a frame of the jellyfish or the
    // galaxy must weigh at least two credits frames, and overlaps add up.
    EXPECT_GT(captureFrameCost(170000), 2 * captureFrameCost(5000));
    EXPECT_GT(captureFrameCost(290000), 2 * captureFrameCost(5000));
    EXPECT_GT(captureFrameCost(161500), captureFrameCost(170000));  // web grass and jellyfish together
    EXPECT_GT(captureFrameCost(299700), 0);                         // background only
}

TEST(StretchPlan, SplitCoversEveryFrameOnceWithBalancedWork) {
    struct Case {
        std::int64_t first, last;
        int fps, count;
    } cases[] = {
        {0, 17999, 60, 7},       // the whole demo
        {8400, 11999, 60, 5},    // the heavy minute
        {0, 300, 1, 12},         // a low rate
        {1020, 1031, 60, 4},     // a few frames each
    };
    for (const Case& c : cases) {
        const std::vector<std::int64_t> starts = splitByCost(FrameTiming(c.fps).holding(c.first, c.last), c.count);
        ASSERT_EQ(static_cast<int>(starts.size()), c.count) << c.first;
        EXPECT_EQ(starts.front(), c.first);
        for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]) << c.first;
        EXPECT_LE(starts.back(), c.last);
        // The largest piece, the one the capture waits for, is no larger
        // than with pieces of equal length.
        const std::vector<double> work = stretchWork(starts, c.last, c.fps);
        std::vector<std::int64_t> equal;
        for (int i = 0; i < c.count; ++i) equal.push_back(c.first + (c.last - c.first + 1) * i / c.count);
        const std::vector<double> equalWork = stretchWork(equal, c.last, c.fps);
        const double most = *std::max_element(work.begin(), work.end());
        EXPECT_LE(most, *std::max_element(equalWork.begin(), equalWork.end()) + 1e-9) << c.first;
        // The others come within a tenth of it, or of one frame where the pieces are a few frames each.
        double frame = 0;
        for (std::int64_t k = c.first; k <= c.last; ++k) {
            frame = std::max(frame, estimatedWorkMs(FrameTiming(c.fps).holding(k, k)));
        }
        EXPECT_GE(*std::min_element(work.begin(), work.end()), std::min(0.9 * most, most - frame)) << c.first;
    }
}

TEST(StretchPlan, WholeDemoSplitIsNotEqualLengths) {
    // The cheap credits and star burst make the first stretch far longer
    // than the one over the jellyfish.
    const std::vector<std::int64_t> starts = splitByCost(FrameTiming(60).holding(0, 17999), 6);
    const std::int64_t firstLength = starts[1] - starts[0];
    std::int64_t jellyLength = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        if (FrameTiming(60).demoMs(starts[i]) <= 175000 && FrameTiming(60).demoMs(starts[i + 1]) > 175000) {
            jellyLength = starts[i + 1] - starts[i];
        }
    }
    EXPECT_GT(firstLength, 3000 * 3 / 2);  // more than a sixth plus half
    EXPECT_LT(jellyLength, 3000);
}

TEST(StretchPlan, MoreStretchesThanFramesAreCutToOnePerFrame) {
    EXPECT_EQ(splitByCost(FrameTiming(60).holding(10, 12), 8), (std::vector<std::int64_t>{10, 11, 12}));
    EXPECT_EQ(splitByCost(FrameTiming(60).holding(10, 10), 3), (std::vector<std::int64_t>{10}));
    EXPECT_TRUE(splitByCost(FrameTiming(60).holding(10, 9), 3).empty());
}

// The default frames, and memory enough for any number of their stretches.
const FrameMemory kSmall = {640, 480, 0, 160, 9.5};
constexpr std::uint64_t kPlenty = 1ull << 40;

TEST(StretchPlan, ShapeFollowsTheCoresAndTheWork) {
    const double whole = estimatedWorkMs(FrameTiming(60).holding(0, 17999));
    const StretchShape many = chooseStretchShape(15, whole, 18000, 0, kSmall, kPlenty);
    const StretchShape two = chooseStretchShape(2, whole, 18000, 0, kSmall, kPlenty);
    const StretchShape one = chooseStretchShape(1, whole, 18000, 0, kSmall, kPlenty);
    // Many cores: several stretches, but never more than the cores, nor
    // more raster threads than cores.
    EXPECT_GT(many.stretches, 3);
    EXPECT_LE(many.stretches, 15);
    EXPECT_LE(many.stretches * (many.glThreads + 1), 15);
    EXPECT_EQ(one.stretches, 1);
    // A process with a core and no more rasterizes on its own thread: a raster
    // thread sharing the core with the frame loop is what corrupted the heap.
    EXPECT_EQ(one.glThreads, 0);
    EXPECT_EQ(chooseStretchShape(15, whole, 18000, 15, kSmall, kPlenty).glThreads, 0);
    EXPECT_GE(two.stretches, 1);
    EXPECT_LE(two.stretches * two.glThreads, 2);
    // The leftover cores go to the raster threads.
    EXPECT_GT(chooseStretchShape(15, whole, 18000, 3, kSmall, kPlenty).glThreads, many.glThreads);
    // Short work is not worth a stretch's start-up, however many the cores;
    // a second of the heaviest frames is spread over a few processes (on two
    // cores, two).
    EXPECT_EQ(chooseStretchShape(64, estimatedWorkMs(FrameTiming(60).holding(0, 59)), 60, 0, kSmall, kPlenty).stretches, 1);
    EXPECT_EQ(chooseStretchShape(64, estimatedWorkMs(FrameTiming(60).holding(600, 660)), 61, 0, kSmall, kPlenty).stretches, 1);
    const double lateSecond = estimatedWorkMs(FrameTiming(60).holding(16740, 16800));
    for (const int cores : {15, 64}) {
        const int late = chooseStretchShape(cores, lateSecond, 61, 0, kSmall, kPlenty).stretches;
        EXPECT_GE(late, 2) << cores;
        EXPECT_LE(late, 4) << cores;
    }
    EXPECT_EQ(chooseStretchShape(2, lateSecond, 61, 0, kSmall, kPlenty).stretches, 2);
    // --jobs fixes the count, but never beyond one frame per stretch.
    EXPECT_EQ(chooseStretchShape(15, whole, 18000, 3, kSmall, kPlenty).stretches, 3);
    EXPECT_EQ(chooseStretchShape(15, whole, 2, 64, kSmall, kPlenty).stretches, 2);
}

TEST(StretchPlan, QueuePiecesShrinkTowardsTheEnd) {
    struct Case {
        std::int64_t first, last;
        int fps, processes;
    } cases[] = {
        {0, 18000, 60, 12},   // the whole demo on 15 cores
        {0, 18000, 60, 2},    // on two
        {8400, 12000, 60, 12},  // the heavy minute
        {0, 3000, 10, 12},    // the whole demo at 10 fps
        {34, 50, 2, 2},       // a few frames at a low rate
        {1020, 1031, 60, 4},  // a few frames each
        {10, 12, 60, 8},      // fewer frames than processes
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.first) + "-" + std::to_string(c.last) + " at " +
                                 std::to_string(c.fps) + " fps, " + std::to_string(c.processes) + " processes";
        const std::vector<std::int64_t> starts = queuePieces(FrameTiming(c.fps).holding(c.first, c.last), c.processes);
        ASSERT_FALSE(starts.empty()) << what;
        EXPECT_EQ(starts.front(), c.first) << what;
        for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]) << what;
        EXPECT_LE(starts.back(), c.last) << what;
        // Every process has a piece to start with, the frames allowing.
        EXPECT_GE(static_cast<std::int64_t>(starts.size()), std::min<std::int64_t>(c.processes, c.last - c.first + 1))
            << what;
    }
    // The whole demo: several pieces a process, not many more, and the last
    // round of pieces far smaller than the first, so that the processes end
    // close together; the largest no more than a thirty-sixth of the whole.
    const std::vector<std::int64_t> starts = queuePieces(FrameTiming(60).holding(0, 18000), 12);
    const std::vector<double> work = stretchWork(starts, 18000, 60);
    const double whole = estimatedWorkMs(FrameTiming(60).holding(0, 18000));
    EXPECT_GE(starts.size(), 24u);
    EXPECT_LE(starts.size(), 60u);
    for (std::size_t i = work.size() - 12; i < work.size(); ++i) EXPECT_LT(work[i], work.front() / 2) << i;
    EXPECT_LT(*std::max_element(work.begin(), work.end()), whole / 36 + estimatedWorkMs(FrameTiming(60).holding(0, 0)) * 200);
    // One process takes the whole as one piece.
    EXPECT_EQ(queuePieces(FrameTiming(60).holding(0, 18000), 1).size(), 1u);
}

TEST(StretchPlan, ShapeFitsTheMemory) {
    const double whole = estimatedWorkMs(FrameTiming(60).holding(0, 17999));
    constexpr std::uint64_t kGB = 1000000000;
    const CaptureFormat& mkv = *captureFormatFor("x.mkv");
    const FrameMemory hd = {1920, 1080, 0, mkv.encoderBytesPerPixel, mkv.encoderBytesPerPixelPerThread};
    const FrameMemory hugeFrames = {8192, 8192, 0, 0, 0};
    const FrameMemory hugeVideo = {8192, 8192, 0, mkv.encoderBytesPerPixel, mkv.encoderBytesPerPixelPerThread};
    // A process's memory grows with the frame's pixels and samples, and a
    // video's encoder with its threads.
    const std::uint64_t huge = stretchMemoryBytes(hugeFrames, 0);
    EXPECT_LT(stretchMemoryBytes({640, 480, 0, 0, 0}, 0), kGB / 2);
    EXPECT_GT(huge, 1 * kGB);
    EXPECT_LT(huge, 2 * kGB);
    EXPECT_GE(stretchMemoryBytes({8192, 8192, 4, 0, 0}, 0), huge + 3 * 8ull * 8192 * 8192);
    EXPECT_GT(stretchMemoryBytes(hd, 22), stretchMemoryBytes(hd, 1));
    EXPECT_GT(stretchMemoryBytes(hd, 1), stretchMemoryBytes({1920, 1080, 0, 0, 0}, 1));
    // Side by side, the encoders share the cores; alone, ffmpeg takes its own.
    EXPECT_EQ(encoderThreadsFor(15, 12), 1);
    EXPECT_EQ(encoderThreadsFor(15, 4), 3);
    EXPECT_EQ(encoderThreadsFor(15, 1), 22.5);

    struct Case {
        FrameMemory frames;
        std::uint64_t available;
        int jobs, stretches;  // 0: refused
    };
    const Case cases[] = {
        {kSmall, 23 * kGB, 0, 15},      // the cores bind: a process a core
        {hd, 23 * kGB, 0, 12},          // twelve of fifteen 1080p stretches, one encoder thread each, fit
        {hugeFrames, 23 * kGB, 0, 5},   // a third of 23 GB holds five 1.4 GB stretches
        {hugeFrames, 23 * kGB, 12, 5},  // --jobs too: never more than the memory holds
        {hugeFrames, 2 * kGB, 0, 1},    // one process alone may take most of what there is
        {hugeFrames, kGB, 0, 0},        // not even one
        {hugeVideo, 23 * kGB, 0, 0},    // its encoder alone would want more than 23 GB
        {hugeFrames, 0, 0, 15},         // nothing could be read: only the cores count
    };
    for (const Case& c : cases) {
        const StretchShape shape = chooseStretchShape(15, whole, 18000, c.jobs, c.frames, c.available);
        const std::string what = std::to_string(c.frames.width) + "x" + std::to_string(c.frames.height) + " in " +
                                 std::to_string(c.available);
        EXPECT_EQ(shape.fitsMemory, c.stretches > 0) << what;
        if (c.stretches == 0) continue;
        EXPECT_EQ(shape.stretches, c.stretches) << what;
        EXPECT_EQ(shape.memoryBound, c.stretches < 15) << what;
        EXPECT_EQ(shape.memoryEach, stretchMemoryBytes(c.frames, encoderThreadsFor(15, shape.stretches))) << what;
        if (c.stretches > 1 && c.available > 0) {
            EXPECT_LE(shape.stretches * shape.memoryEach, c.available / 3) << what;
        }
    }
    // Each format is charged its own encoder: a 4096x4096 ProRes capture fits
    // in 2 GiB on 15 cores (it peaks at 1.7 GB), an x264 one (4.7 GB) does not.
    constexpr std::uint64_t kGiB = 1ull << 30;
    for (const auto& [suffix, fits] : {std::pair{"x.mov", true}, {"x.mkv", false}, {"x.webm", false}}) {
        const CaptureFormat& f = *captureFormatFor(suffix);
        const FrameMemory big = {4096, 4096, 0, f.encoderBytesPerPixel, f.encoderBytesPerPixelPerThread};
        EXPECT_EQ(chooseStretchShape(15, whole, 18000, 1, big, 2 * kGiB).fitsMemory, fits) << suffix;
    }
    EXPECT_TRUE(chooseStretchShape(15, whole, 18000, 1, {4096, 4096, 0, 0, 0}, 2 * kGiB).fitsMemory);
    // Fewer stretches leave the cores to the raster threads.
    EXPECT_GT(chooseStretchShape(15, whole, 18000, 0, hugeFrames, 23 * kGB).glThreads,
              chooseStretchShape(15, whole, 18000, 0, kSmall, 23 * kGB).glThreads);
}

}  // namespace
