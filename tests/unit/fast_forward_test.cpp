// The frame grid and the frames a seek replays, on the recording GL with spy scenes.
#include <vector>

#include "runtime/fast_forward.h"
#include "tests/unit/gl_fixture.h"

namespace {

std::vector<std::int32_t> drawnAt;

void spy(float) {
    if (drawnAt.empty() || drawnAt.back() != demoTimeMs) drawnAt.push_back(demoTimeMs);
}

TEST(FrameGrid, RoundsToTheNearestMillisecond) {
    EXPECT_EQ(gridFrameTime(0, 60), 0);
    EXPECT_EQ(gridFrameTime(1, 60), 17);   // 16.67
    EXPECT_EQ(gridFrameTime(2, 60), 33);   // 33.33
    EXPECT_EQ(gridFrameTime(3, 60), 50);
    EXPECT_EQ(gridFrameTime(1, 7), 143);   // 142.86
    EXPECT_EQ(gridFrameTime(1, 16), 63);   // 62.5 rounds up
    EXPECT_EQ(gridFrameTime(18000, 60), 300000);
    for (std::int32_t t : {0, 1, 16, 17, 18, 299999, 300000}) {
        const std::int64_t k = firstGridFrameAtOrAfter(t, 60);
        EXPECT_GE(gridFrameTime(k, 60), t);
        if (k > 0) {
            EXPECT_LT(gridFrameTime(k - 1, 60), t);
        }
    }
}

using FastForward = RecordingGlTest;

TEST_F(FastForward, ReplaysTheLastFrameOfEachEarlierWindowAndTheFrameBefore) {
    const TimelineEntry timeline[] = {{{0, 1000}, spy}, {{500, 3000}, spy}, {{2000, 2500}, spy}, {{4000, 5000}, spy}};
    drawnAt.clear();
    fastForward(2200, 10, timeline, 4);  // grid of 100 ms: frames before 2200 end at 2100
    EXPECT_EQ(drawnAt, (std::vector<std::int32_t>{1000, 2100}));
    EXPECT_EQ(rgl::countCalls("glClear"), 2);

    drawnAt.clear();
    fastForward(3550, 10, timeline, 4);
    EXPECT_EQ(drawnAt, (std::vector<std::int32_t>{1000, 2500, 3000}));
    // The last frame before 3550 (3500) lies in no window: it is cleared and drawn, empty.
    EXPECT_EQ(rgl::countCalls("glClear"), 2 + 4);

    drawnAt.clear();
    fastForward(0, 10, timeline, 4);
    EXPECT_TRUE(drawnAt.empty());
}

}  // namespace
