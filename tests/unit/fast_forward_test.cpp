// The frame grid and the frames a seek replays, on the recording GL with spy scenes.
#include <string>
#include <vector>

#include "engine/gl.h"
#include "runtime/capture/history_drawing.h"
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

// The exact replay draws every grid frame before the target in order, the ones
// between the first and the last with rasterizing off and a projection that
// clips everything, and leaves the scene histories to the renders themselves.
struct Drawn {
    std::int32_t t;
    bool shown;
    bool operator==(const Drawn& o) const { return t == o.t && shown == o.shown; }
};
std::vector<Drawn> drawnShown;
rgl::Mat4 startProjection;
void shownSpy(float) {
    const bool shown = !rgl::state().isEnabled(GL_RASTERIZER_DISCARD);
    EXPECT_EQ(shown, rgl::state().top(GL_PROJECTION) == startProjection) << demoTimeMs;
    drawnShown.push_back({demoTimeMs, shown});
}
int historyCalls = 0;
void countingStep(float) { ++historyCalls; }

TEST_F(FastForward, ExactReplayDrawsEveryFrameBeforeTheTarget) {
    const TimelineEntry timeline[] = {{{0, 1000}, shownSpy, "", SceneHistory{nullptr, countingStep}}};
    const struct {
        std::int32_t target;
        std::vector<Drawn> expected;
    } cases[] = {
        {0, {}},
        {100, {{0, true}}},
        {200, {{0, true}, {100, true}}},
        {450, {{0, true}, {100, false}, {200, false}, {300, false}, {400, true}}},
        // The frames after the window (up to 1900, the last one drawn) are cleared and drawn, empty.
        {2000, {{0, true}, {100, false}, {200, false}, {300, false}, {400, false}, {500, false}, {600, false},
                {700, false}, {800, false}, {900, false}, {1000, false}}},
    };
    for (const auto& c : cases) {
        rgl::reset();
        glMatrixMode(GL_PROJECTION);
        gluPerspective(45, 4.0 / 3, 0.5, 14000);
        glMatrixMode(GL_MODELVIEW);
        startProjection = rgl::state().top(GL_PROJECTION);
        drawnShown.clear();
        historyCalls = 0;
        fastForward(c.target, 10, timeline, 1, Replay::Exact);
        EXPECT_EQ(drawnShown, c.expected) << c.target;
        EXPECT_EQ(historyCalls, 0) << c.target;
        // Back as it was: rasterizing on, the projection and the matrix mode.
        EXPECT_FALSE(rgl::state().isEnabled(GL_RASTERIZER_DISCARD)) << c.target;
        EXPECT_EQ(rgl::state().top(GL_PROJECTION), startProjection) << c.target;
        EXPECT_EQ(rgl::state().matrixMode, static_cast<GLenum>(GL_MODELVIEW)) << c.target;
        EXPECT_EQ(rgl::state().errors, 0) << rgl::state().firstError;
        EXPECT_EQ(rgl::countCalls("glClear"), static_cast<int>(firstGridFrameAtOrAfter(c.target, 10))) << c.target;
    }
}

int stopChecks = 0;
bool stopAtThirdCheck() { return ++stopChecks >= 3; }

TEST_F(FastForward, ExactReplayGivesUpAtAStopAndPutsTheStateBack) {
    const TimelineEntry timeline[] = {{{0, 1000}, shownSpy}};
    startProjection = rgl::state().top(GL_PROJECTION);
    drawnShown.clear();
    stopChecks = 0;
    // Frame 0 drawn, frames 100 and 200 replayed, then the stop: not 300, nor the frame before the target.
    EXPECT_FALSE(fastForward(800, 10, timeline, 1, Replay::Exact, stopAtThirdCheck));
    EXPECT_EQ(drawnShown, (std::vector<Drawn>{{0, true}, {100, false}, {200, false}}));
    EXPECT_FALSE(rgl::state().isEnabled(GL_RASTERIZER_DISCARD));
    EXPECT_EQ(rgl::state().top(GL_PROJECTION), startProjection);
    EXPECT_EQ(rgl::state().errors, 0) << rgl::state().firstError;
    EXPECT_TRUE(fastForward(800, 10, timeline, 1, Replay::Exact, [] { return false; }));
}

// A capture's replay drops the drawing of the frames nobody sees through
// conditional rendering: exactly those frames are drawn under the condition,
// and apart from the query and the condition the calls are the same as
// without it, so the GL flushes its vertices at the same points.
std::vector<Drawn> heldSeen;
bool holding = false;
void heldSpy(float) {
    const bool shown = !rgl::state().isEnabled(GL_RASTERIZER_DISCARD);
    if (holding) {
        EXPECT_EQ(shown, rgl::state().conditionQuery == 0) << demoTimeMs;
    }
    heldSeen.push_back({demoTimeMs, shown});
    glBegin(GL_QUADS);
    glVertex3f(0, 0, static_cast<float>(demoTimeMs));
    glEnd();
}
const char* const kConditionCalls[] = {"glGenQueries", "glBeginQuery", "glEndQuery", "glBeginConditionalRender",
                                       "glEndConditionalRender", "glDeleteQueries"};
bool isConditionCall(const rgl::Call& c) {
    for (const char* name : kConditionCalls) {
        if (c.is(name)) return true;
    }
    return false;
}
std::vector<std::string> describe(const std::vector<rgl::Call>& calls) {
    std::vector<std::string> out;
    for (const rgl::Call& c : calls) {
        std::string line = c.name;
        for (int i = 0; i < c.argc; ++i) line += " " + std::to_string(c[i]);
        out.push_back(line);
    }
    return out;
}

TEST_F(FastForward, CaptureReplayHoldsTheDrawingOfTheUnseenFramesOnly) {
    const TimelineEntry timeline[] = {{{0, 1000}, heldSpy}};
    for (const std::int32_t target : {100, 200, 450, 2000}) {
        rgl::reset();
        heldSeen.clear();
        holding = false;
        fastForward(target, 10, timeline, 1, Replay::Exact);
        const std::vector<rgl::Call> plain = rgl::calls();
        const std::vector<Drawn> plainSeen = heldSeen;

        rgl::reset();
        heldSeen.clear();
        holding = true;
        fastForward(target, 10, timeline, 1, Replay::Exact, nullptr, holdHistoryDrawing);
        EXPECT_EQ(heldSeen, plainSeen) << target;
        EXPECT_EQ(rgl::state().errors, 0) << rgl::state().firstError;
        EXPECT_EQ(rgl::state().conditionQuery, 0u) << target;

        std::vector<rgl::Call> without;
        int conditions = 0;
        const std::vector<rgl::Call>& held = rgl::calls();
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (!isConditionCall(held[i])) {
                without.push_back(held[i]);
                continue;
            }
            if (held[i].is("glBeginConditionalRender")) {
                ++conditions;
                // Right after rasterizing goes off (and the query that counted nothing).
                ASSERT_GE(i, 4u);
                EXPECT_TRUE(held[i - 4].is("glEnable") && held[i - 4][0] == GL_RASTERIZER_DISCARD) << target;
            }
            if (held[i].is("glEndConditionalRender")) {
                // Just before rasterizing comes back on (then the query goes).
                ASSERT_LT(i + 2, held.size());
                EXPECT_TRUE(held[i + 2].is("glDisable") && held[i + 2][0] == GL_RASTERIZER_DISCARD) << target;
            }
        }
        EXPECT_EQ(describe(without), describe(plain)) << target;
        // Only a replay with frames between its first and its last holds anything.
        EXPECT_EQ(conditions, firstGridFrameAtOrAfter(target, 10) > 2 ? 1 : 0) << target;
    }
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
