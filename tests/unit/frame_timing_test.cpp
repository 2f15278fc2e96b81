// The mapping between a run's frames, the demo times they show and their
// times in the output.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/play/frame_timing.h"

namespace {

TEST(FrameTiming, DemoTimesRoundToTheNearestMillisecond) {
    struct Case {
        int fps, speed;
        std::int64_t k;
        std::int32_t ms;
    };
    const Case cases[] = {
        {60, 1000, 0, 0},       {60, 1000, 1, 17},   // 16.67
        {60, 1000, 2, 33},      {60, 1000, 3, 50},   // 33.33
        {7, 1000, 1, 143},      {16, 1000, 1, 63},   // 142.86; 62.5 rounds up
        {60, 1000, 18000, 300000},
        {10, 500, 1, 50},       {10, 500, 15, 750},  // half speed: 50 ms of the demo a frame
        {60, 500, 1, 8},        {60, 250, 1, 4},     // 8.33, 4.17
        {10, 2000, 3, 600},     {60, 4000, 1, 67},   // 66.67
        {25, 1250, 1, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameTiming(c.fps, c.speed).demoMs(c.k), c.ms) << c.fps << " fps at " << c.speed << ", frame " << c.k;
    }
}

// Every demo time finds the frames on either side of it, at any rate and
// speed where frames are at least a millisecond apart.
TEST(FrameTiming, FramesAroundADemoTime) {
    for (int fps : {1, 7, 10, 24, 60, 250}) {
        for (int speed : {250, 500, 1000, 1500, 4000}) {
            if (fps > speed) continue;  // frames closer than the demo clock counts
            const FrameTiming grid(fps, speed);
            for (std::int32_t t : {0, 1, 16, 17, 18, 999, 1000, 1001, 299999, 300000}) {
                const std::int64_t k = grid.firstFrameAtOrAfter(t);
                EXPECT_GE(grid.demoMs(k), t);
                if (k > 0) {
                    EXPECT_LT(grid.demoMs(k - 1), t) << fps << " fps at " << speed << ", t " << t;
                }
                const std::int64_t before = grid.lastFrameAtOrBefore(t);
                EXPECT_LE(grid.demoMs(before), t);
                EXPECT_GT(grid.demoMs(before + 1), t);
                // A frame's own time finds the frame again.
                EXPECT_EQ(grid.firstFrameAtOrAfter(grid.demoMs(k)), k);
                EXPECT_EQ(grid.lastFrameAtOrBefore(grid.demoMs(k)), k);
            }
        }
    }
    EXPECT_EQ(FrameTiming(60).lastFrameAtOrBefore(-1), -1);
}

TEST(FrameTiming, FramesOfASpanOfDemoTime) {
    // 7.5 s of the demo at 10 fps: 76 frames as written, twice the span at half speed, half at double.
    const FrameTiming normal = FrameTiming(10).over(60000, 67500);
    EXPECT_EQ(normal.first(), 600);
    EXPECT_EQ(normal.last(), 675);
    EXPECT_EQ(normal.frames(), 76);
    const FrameTiming slow = FrameTiming(10, 500).over(60000, 67500);
    EXPECT_EQ(slow.first(), 1200);
    EXPECT_EQ(slow.frames(), 151);
    EXPECT_EQ(slow.startDemoMs(), 60000);
    EXPECT_EQ(slow.endDemoMs(), 67550);
    EXPECT_EQ(FrameTiming(10, 2000).over(60000, 67500).frames(), 38);
    // No frame lies in a span shorter than a frame's step away from the grid.
    EXPECT_EQ(FrameTiming(10).over(60010, 60090).frames(), 0);
    EXPECT_EQ(FrameTiming(10).over(60100, 60100).frames(), 1);
    EXPECT_EQ(FrameTiming(10).holding(5, 9).frames(), 5);
}

TEST(FrameTiming, OutputTimesFollowTheFrameRateAlone) {
    const FrameTiming slow = FrameTiming(10, 500).over(60000, 67500);
    // 151 frames at 10 fps last 15.1 s, whatever demo time they show.
    EXPECT_EQ(slow.outputSpanMs(slow.frames()), 15100);
    EXPECT_EQ(slow.outputMs(1), 100);
    // A moment of the demo at half speed comes twice as far into the output.
    EXPECT_EQ(slow.outputOffsetMs(63000), 6000);
    EXPECT_EQ(slow.outputOffsetMs(59000), 0);
    EXPECT_EQ(FrameTiming(10, 2000).over(60000, 67500).outputOffsetMs(63000), 1500);
    // As written, the output's times are the demo's from the first frame.
    const FrameTiming normal = FrameTiming(60).over(1000, 5000);
    EXPECT_EQ(normal.outputOffsetMs(2345), 2345 - normal.startDemoMs());
    EXPECT_EQ(normal.outputSpanMs(normal.frames()), normal.endDemoMs() - normal.startDemoMs());
    EXPECT_EQ(FrameTiming(60, 250).outputMs(3), 50);
}

}  // namespace
