// How a capture is split into stretches and how the machine is shared out.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/play/fast_forward.h"
#include "runtime/capture/plan.h"

namespace {

// The estimated work of each stretch of a split of frames first ... last,
// its replay of the frames before it included.
std::vector<double> stretchWork(const std::vector<std::int64_t>& starts, std::int64_t last, int fps) {
    std::vector<double> work;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::int64_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : last;
        work.push_back(estimatedStretchWorkMs(starts[i], end, fps));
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
        const std::vector<std::int64_t> starts = splitByCost(c.first, c.last, c.fps, c.count);
        ASSERT_EQ(static_cast<int>(starts.size()), c.count) << c.first;
        EXPECT_EQ(starts.front(), c.first);
        for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]) << c.first;
        EXPECT_LE(starts.back(), c.last);
        // The largest stretch, the one the capture waits for, is no larger
        // than with stretches of equal length, and the others come close to it.
        const std::vector<double> work = stretchWork(starts, c.last, c.fps);
        std::vector<std::int64_t> equal;
        for (int i = 0; i < c.count; ++i) equal.push_back(c.first + (c.last - c.first + 1) * i / c.count);
        const std::vector<double> equalWork = stretchWork(equal, c.last, c.fps);
        const double most = *std::max_element(work.begin(), work.end());
        EXPECT_LE(most, *std::max_element(equalWork.begin(), equalWork.end()) + 1e-9) << c.first;
        EXPECT_GE(*std::min_element(work.begin(), work.end()), 0.9 * most) << c.first;
    }
}

TEST(StretchPlan, WholeDemoSplitIsNotEqualLengths) {
    // The cheap credits and star burst make the first stretch far longer
    // than the one over the jellyfish.
    const std::vector<std::int64_t> starts = splitByCost(0, 17999, 60, 6);
    const std::int64_t firstLength = starts[1] - starts[0];
    std::int64_t jellyLength = 0;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        if (gridFrameTime(starts[i], 60) <= 175000 && gridFrameTime(starts[i + 1], 60) > 175000) {
            jellyLength = starts[i + 1] - starts[i];
        }
    }
    EXPECT_GT(firstLength, 3000 * 3 / 2);  // more than a sixth plus half
    EXPECT_LT(jellyLength, 3000);
}

TEST(StretchPlan, MoreStretchesThanFramesAreCutToOnePerFrame) {
    EXPECT_EQ(splitByCost(10, 12, 60, 8), (std::vector<std::int64_t>{10, 11, 12}));
    EXPECT_EQ(splitByCost(10, 10, 60, 3), (std::vector<std::int64_t>{10}));
    EXPECT_TRUE(splitByCost(10, 9, 60, 3).empty());
}

TEST(StretchPlan, ShapeFollowsTheCoresAndTheWork) {
    const double whole = estimatedWorkMs(0, 17999, 60);
    const StretchShape many = chooseStretchShape(15, whole, 18000, 0);
    const StretchShape two = chooseStretchShape(2, whole, 18000, 0);
    const StretchShape one = chooseStretchShape(1, whole, 18000, 0);
    // Many cores: several stretches, but never more than the cores, nor
    // more raster threads than cores.
    EXPECT_GT(many.stretches, 3);
    EXPECT_LE(many.stretches, 15);
    EXPECT_GE(many.glThreads, 1);
    EXPECT_LE(many.stretches * many.glThreads, 15);
    EXPECT_EQ(one.stretches, 1);
    EXPECT_GE(two.stretches, 1);
    EXPECT_LE(two.stretches * two.glThreads, 2);
    // The leftover cores go to the raster threads.
    EXPECT_GT(chooseStretchShape(15, whole, 18000, 3).glThreads, many.glThreads);
    // Short work is not worth a stretch's start-up, however many the cores.
    EXPECT_EQ(chooseStretchShape(64, estimatedWorkMs(0, 59, 60), 60, 0).stretches, 1);
    // --jobs fixes the count, but never beyond one frame per stretch.
    EXPECT_EQ(chooseStretchShape(15, whole, 18000, 3).stretches, 3);
    EXPECT_EQ(chooseStretchShape(15, whole, 2, 64).stretches, 2);
}

}  // namespace
