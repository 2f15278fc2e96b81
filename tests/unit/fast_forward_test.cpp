// The frames a seek replays, on the recording GL with spy scenes.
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

using FastForward = RecordingGlTest;

TEST_F(FastForward, ReplaysTheLastFrameOfEachEarlierWindowAndTheFrameBefore) {
    const TimelineEntry timeline[] = {{{0, 1000}, spy}, {{500, 3000}, spy}, {{2000, 2500}, spy}, {{4000, 5000}, spy}};
    drawnAt.clear();
    fastForward(2200, FrameTiming(10), timeline, 4);  // grid of 100 ms: frames before 2200 end at 2100
    EXPECT_EQ(drawnAt, (std::vector<std::int32_t>{1000, 2100}));
    EXPECT_EQ(rgl::countCalls("glClear"), 2);

    drawnAt.clear();
    fastForward(3550, FrameTiming(10), timeline, 4);
    EXPECT_EQ(drawnAt, (std::vector<std::int32_t>{1000, 2500, 3000}));
    // The last frame before 3550 (3500) lies in no window: it is cleared and drawn, empty.
    EXPECT_EQ(rgl::countCalls("glClear"), 2 + 4);

    drawnAt.clear();
    fastForward(0, FrameTiming(10), timeline, 4);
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
        fastForward(c.target, FrameTiming(10), timeline, 3);
        EXPECT_EQ(history, c.expected) << c.target;
    }
    // A step with no reset still steps; a window with neither replays nothing.
    const TimelineEntry stepOnly[] = {{{0, 200}, spy, "", SceneHistory{nullptr, historyStep}}};
    history.clear();
    fastForward(250, FrameTiming(10), stepOnly, 1);
    EXPECT_EQ(history, (std::vector<std::string>{"0.000000", "0.500000", "1.000000"}));
}

}  // namespace
