// The frame grid and the frames a seek replays, on the recording GL with spy scenes.
#include <string>
#include <vector>

#include "engine/gl.h"
#include "runtime/play/fast_forward.h"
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

std::vector<std::string> history;
void historyReset() { history.push_back("reset"); }
void historyStep(float progress) { history.push_back(std::to_string(progress)); }

TEST_F(FastForward, ReplaysTheHistoryOfEveryWindowThatDeclaresOne) {
    // Window 1 declares a history; the others, drawn too, declare none.
    const TimelineEntry timeline[] = {{{0, 1000}, spy},
                                      {{500, 800}, spy, "stepped", SceneHistory{historyReset, historyStep}},
                                      {{600, 2000}, spy}};
    const struct {
        std::int32_t target;
        std::vector<std::string> expected;
    } cases[] = {
        // Grid of 100 ms: the frames of [500, 800] before the target, each with its progress.
        {700, {"reset", "0.000000", "0.333333"}},
        {1500, {"reset", "0.000000", "0.333333", "0.666667", "1.000000"}},
        {300, {"reset"}},  // before the window: back to its start, nothing to step
    };
    for (const auto& c : cases) {
        history.clear();
        fastForward(c.target, 10, timeline, 3);
        EXPECT_EQ(history, c.expected) << c.target;
    }
    // A step with no reset still steps; a window with neither replays nothing.
    const TimelineEntry stepOnly[] = {{{0, 200}, spy, "", SceneHistory{nullptr, historyStep}}};
    history.clear();
    fastForward(250, 10, stepOnly, 1);
    EXPECT_EQ(history, (std::vector<std::string>{"0.000000", "0.500000", "1.000000"}));
}

}  // namespace
