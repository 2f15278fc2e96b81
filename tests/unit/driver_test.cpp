// The driver's start-up, frame loop and shutdown against a scripted platform
// and spy scenes; GL goes to the recording GL.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/gl.h"
#include "runtime/driver.h"
#include "runtime/gl_state.h"
#include "tests/unit/gl_fixture.h"

namespace {

std::vector<std::string> events;  // what the platform and the spies saw, in order

class ScriptedPlatform : public Platform {
public:
    std::deque<InputEvent> queue;  // one is taken per frame; None once empty
    bool displayOpens = true;

    bool openDisplay() override {
        events.push_back("openDisplay");
        return displayOpens;
    }
    void openMusic() override { events.push_back("openMusic"); }
    void registerShutdown() override { events.push_back("registerShutdown"); }
    void startMusic(std::int32_t startMs) override {
        events.push_back(startMs == 0 ? "startMusic" : "startMusic " + std::to_string(startMs));
    }
    void closeMusic() override { events.push_back("closeMusic"); }
    InputEvent pollEvent() override {
        if (queue.empty()) return InputEvent::None;
        const InputEvent e = queue.front();
        queue.pop_front();
        return e;
    }
    void swapBuffers() override { events.push_back("swap"); }
    void warpMouse(int x, int y) override { events.push_back("warp " + std::to_string(x) + " " + std::to_string(y)); }
};

// A clock that plays a list of frame times.
class ListClock : public Clock {
public:
    explicit ListClock(std::vector<std::uint32_t> times) : times_(std::move(times)) {}
    std::uint32_t start() override { return 1000; }
    std::uint32_t frame() override { return 1000 + times_[std::min(next_++, times_.size() - 1)]; }

private:
    std::vector<std::uint32_t> times_;
    std::size_t next_ = 0;
};

template <int N>
void spyRender(float p) {
    events.push_back("render " + std::to_string(N) + " " + std::to_string(p));
}

template <int N>
void spyInit() {
    events.push_back("init " + std::to_string(N));
}

template <int N>
void spyFree() {
    events.push_back("free " + std::to_string(N));
}

// The real timeline's windows with spy renders.
TimelineEntry spyTimeline[kTimelineLength];
template <int... I>
void fillSpyTimeline(std::integer_sequence<int, I...>) {
    ((spyTimeline[I] = TimelineEntry{kTimeline[I].window, spyRender<I>}), ...);
}
const SceneModule spyModules[3] = {{spyInit<0>, nullptr, spyFree<0>}, {spyInit<1>, nullptr, spyFree<1>},
                                   {spyInit<2>, nullptr, spyFree<2>}};

class Driver : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        events.clear();
        fillSpyTimeline(std::make_integer_sequence<int, kTimelineLength>());
        smoothingEnabled = true;
    }
    int run(ScriptedPlatform& platform, std::vector<std::uint32_t> times) {
        ListClock clock(std::move(times));
        const DemoProgram program{spyModules, 3, spyTimeline, kTimelineLength};
        return runDemo(platform, clock, program);
    }
    // Events of frame k (the renders before the k-th swap).
    static std::vector<std::string> frame(int k) {
        std::vector<std::string> out;
        int swaps = 0;
        for (const auto& e : events) {
            if (e == "swap") {
                if (swaps++ == k) break;
            } else if (swaps == k && e.rfind("render", 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(Driver, StartUpAndShutdownOrder) {
    ScriptedPlatform platform;
    EXPECT_EQ(run(platform, {300000}), 0);
    const std::vector<std::string> expected = {"openDisplay", "openMusic", "registerShutdown", "init 0", "init 1",
                                               "init 2", "startMusic", "swap", "warp 600 400", "free 0",
                                               "free 1", "free 2", "closeMusic"};
    EXPECT_EQ(events, expected);
    // Textures and text images are uploaded before the inits, on a white clear.
    EXPECT_EQ(rgl::countCalls("gluBuild2DMipmaps"), 4 + 23);
    EXPECT_EQ(rgl::state().clearColor, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(Driver, DisplayFailureEndsAtOnceWithAFailureStatus) {
    ScriptedPlatform platform;
    platform.displayOpens = false;
    EXPECT_NE(run(platform, {0}), 0);
    EXPECT_EQ(events, std::vector<std::string>{"openDisplay"});
    EXPECT_EQ(rgl::callCount(), 0u);
}

TEST_F(Driver, WindowsDrawnPerFrameWithTheirProgress) {
    ScriptedPlatform platform;
    run(platform, {0, 17000, 40100, 299500, 299501, 299999, 300000});
    EXPECT_EQ(frame(0), std::vector<std::string>{"render 0 0.000000"});
    EXPECT_EQ(frame(1), (std::vector<std::string>{"render 0 1.000000", "render 1 0.000000"}));
    EXPECT_EQ(frame(2), (std::vector<std::string>{"render 1 " + std::to_string(23100.0f / 23200.0f),
                                                   "render 2 " + std::to_string(100.0f / 23000.0f)}));
    EXPECT_EQ(frame(3), std::vector<std::string>{"render 14 1.000000"});
    EXPECT_TRUE(frame(4).empty());
    EXPECT_TRUE(frame(5).empty());
    // The frame at 300 000 ms is still drawn (background only), then the run ends.
    EXPECT_TRUE(frame(6).empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 7);
    EXPECT_EQ(rgl::countCalls("glClear"), 7);
}

TEST_F(Driver, EveryFrameClearsToClearColourFirst) {
    ScriptedPlatform platform;
    run(platform, {5, 300000});
    const auto& c = rgl::calls();
    std::size_t i = 0;
    while (!c[i].is("glClearColor")) ++i;
    EXPECT_TRUE(c[i + 1].is("glClear"));
    EXPECT_EQ(c[i + 1][0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(c[i + 2].is("glLoadIdentity"));
}

TEST_F(Driver, QuitIsSeenOnlyWhenItsEventIsReached) {
    ScriptedPlatform platform;
    platform.queue = {InputEvent::Other, InputEvent::Other, InputEvent::Quit, InputEvent::Other};
    run(platform, {1000, 2000, 3000, 4000, 5000});
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 3);
    EXPECT_EQ(events.back(), "closeMusic");
}

TEST_F(Driver, OtherEventsNeverEndTheRun) {
    ScriptedPlatform platform;
    platform.queue.assign(10, InputEvent::Other);
    run(platform, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 300000});
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 12);
}

TEST_F(Driver, ClockBelowTheStartGivesNoWindow) {
    // A tick count that steps back gives a negative time: background only.
    class BackwardsClock : public Clock {
    public:
        std::uint32_t start() override { return 5000; }
        std::uint32_t frame() override { return calls_++ == 0 ? 4000 : 400000; }

    private:
        int calls_ = 0;
    } clock;
    ScriptedPlatform platform;
    const DemoProgram program{spyModules, 3, spyTimeline, kTimelineLength};
    runDemo(platform, clock, program);
    EXPECT_TRUE(frame(0).empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 2);
}

TEST_F(Driver, AStalledFrameSkipsAheadWithNoCatchUp) {
    // The clock jumps from 1 s to 91 s (a stopped process, a slow frame): the
    // next frame draws 91 s once, in every window that holds it, and the
    // frames in between are never drawn.
    ScriptedPlatform platform;
    run(platform, {1000, 91000, 91016, 250000, 400000});
    EXPECT_EQ(frame(0), std::vector<std::string>{"render 0 " + std::to_string(1000.0f / 17000.0f)});
    EXPECT_EQ(frame(1), (std::vector<std::string>{"render 4 " + std::to_string(16000.0f / 25000.0f),
                                                   "render 5 " + std::to_string(9000.0f / 24000.0f)}));
    EXPECT_EQ(frame(2), (std::vector<std::string>{"render 4 " + std::to_string(16016.0f / 25000.0f),
                                                   "render 5 " + std::to_string(9016.0f / 24000.0f)}));
    EXPECT_EQ(frame(3), std::vector<std::string>{"render 12 " + std::to_string(10600.0f / 22600.0f)});
    // A jump past the end draws one background frame and ends the run.
    EXPECT_TRUE(frame(4).empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 5);
}

TEST_F(Driver, AClockSteppingBackRedrawsAnEarlierTimeInRange) {
    ScriptedPlatform platform;
    run(platform, {50000, 20000, 0, 300000});
    EXPECT_EQ(frame(0), std::vector<std::string>{"render 2 " + std::to_string(10000.0f / 23000.0f)});
    EXPECT_EQ(frame(1), std::vector<std::string>{"render 1 " + std::to_string(3000.0f / 23200.0f)});
    EXPECT_EQ(frame(2), std::vector<std::string>{"render 0 0.000000"});
    // No render ever sees a progress outside 0 ... 1.
    for (const std::string& e : events) {
        if (e.rfind("render", 0) != 0) continue;
        const float p = std::stof(e.substr(e.rfind(' ') + 1));
        EXPECT_GE(p, 0.0f) << e;
        EXPECT_LE(p, 1.0f) << e;
    }
}

TEST(CommandLine, OnlyAnExactNoSmoothClearsSmoothing) {
    struct Case {
        std::vector<const char*> args;
        bool smooth;
    } cases[] = {
        {{"nimbus-vale"}, true},
        {{"nimbus-vale", "--no-smooth"}, false},
        {{"nimbus-vale", "x", "y", "--no-smooth"}, false},
        {{"nimbus-vale", "--no-smoothing"}, true},
        {{"nimbus-vale", "--no-smoot"}, true},
        {{"nimbus-vale", "-no-smooth"}, true},
        {{"--no-smooth"}, true},  // the program name is never an option
    };
    for (const Case& c : cases) {
        smoothingEnabled = true;
        scanSmoothingOption(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(smoothingEnabled, c.smooth) << c.args.back();
    }
    smoothingEnabled = true;
}

using FixedGlState = RecordingGlTest;

TEST_F(FixedGlState, SmoothingDepthWritesViewportAndProjection) {
    smoothingEnabled = true;
    setFixedGlState();
    EXPECT_TRUE(rgl::state().isEnabled(GL_POINT_SMOOTH));
    EXPECT_TRUE(rgl::state().isEnabled(GL_LINE_SMOOTH));
    EXPECT_EQ(rgl::countCalls("glHint"), 2);
    const auto persp = rgl::callsNamed("gluPerspective");
    ASSERT_EQ(persp.size(), 1u);
    EXPECT_EQ(persp[0][0], 45);
    EXPECT_EQ(static_cast<float>(persp[0][1]), 1.3333334f);
    EXPECT_EQ(persp[0][2], 0.5);
    EXPECT_EQ(persp[0][3], 14000);
    EXPECT_EQ(rgl::state().viewport, (std::array<int, 4>{0, 0, 640, 480}));
    EXPECT_EQ(rgl::state().matrixMode, static_cast<GLenum>(GL_MODELVIEW));
    EXPECT_EQ(rgl::state().modelview.back(), rgl::identity());
    EXPECT_NE(rgl::state().projection.back(), rgl::identity());

    rgl::reset();
    smoothingEnabled = false;
    setFixedGlState();
    EXPECT_FALSE(rgl::state().isEnabled(GL_POINT_SMOOTH));
    EXPECT_EQ(rgl::countCalls("glHint"), 0);
    EXPECT_EQ(rgl::countCalls("glEnable"), 0);
    smoothingEnabled = true;
}

}  // namespace
