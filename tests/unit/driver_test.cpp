// The driver's start-up, frame loop and shutdown against a scripted platform
// and spy scenes; GL goes to the recording GL.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/gl.h"
#include "runtime/play/driver.h"
#include "runtime/play/gl_state.h"
#include "tests/unit/fixture_timeline.h"
#include "tests/unit/gl_fixture.h"

namespace {

std::vector<std::string> events;  // what the platform and the spies saw, in order

class ScriptedPlatform : public Platform {
public:
    std::deque<InputEvent> queue;  // one is taken per frame; None once empty
    std::deque<ControlKey> keys;   // with the controls: taken first, one per frame
    // With the controls: keys that all wait at once from frame burstFrame on
    // (typed during the frame before), then a quit when burstQuits.
    std::deque<ControlKey> burst;
    int burstFrame = 0;
    bool burstQuits = false;
    bool displayOpens = true;

    bool openDisplay() override {
        events.push_back("openDisplay");
        return displayOpens;
    }
    void openMusic() override { events.push_back("openMusic"); }
    void registerShutdown() override { events.push_back("registerShutdown"); }
    void cueMusic(std::int32_t ms) override { events.push_back("cueMusic " + std::to_string(ms)); }
    void startMusic() override { events.push_back("startMusic"); }
    void closeMusic() override { events.push_back("closeMusic"); }
    InputEvent pollEvent() override {
        if (queue.empty()) return InputEvent::None;
        const InputEvent e = queue.front();
        queue.pop_front();
        return e;
    }
    InputEvent pollControlEvent(ControlKey& key) override {
        key = ControlKey::None;
        if (swaps_ >= burstFrame && !burst.empty()) {
            key = burst.front();
            burst.pop_front();
            return InputEvent::Other;
        }
        if (swaps_ >= burstFrame && burstQuits) {
            burstQuits = false;
            return InputEvent::Quit;
        }
        // One a frame: nothing more waits in this one.
        if (takenThisFrame_) return InputEvent::None;
        takenThisFrame_ = true;
        if (keys.empty()) return pollEvent();
        key = keys.front();
        keys.pop_front();
        return InputEvent::Other;
    }
    void saveScreenshot(std::int32_t t) override { events.push_back("screenshot " + std::to_string(t)); }
    void swapBuffers() override {
        events.push_back("swap");
        ++swaps_;
        takenThisFrame_ = false;
    }
    void warpMouse(int x, int y) override { events.push_back("warp " + std::to_string(x) + " " + std::to_string(y)); }

private:
    int swaps_ = 0;
    bool takenThisFrame_ = false;
};

// A clock that plays a list of frame times.
class ListClock : public Clock {
public:
    explicit ListClock(std::vector<std::uint32_t> times) : times_(std::move(times)) {}
    std::uint32_t start() override { return 1000; }
    std::uint32_t frame() override { return 1000 + times_[std::min(next_++, times_.size() - 1)]; }
    // Between frames the clock reads `between` ms past the frame being drawn.
    std::uint32_t now(std::uint32_t lastFrame) override { return lastFrame + between; }
    std::uint32_t between = 0;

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

void spyHistoryReset() { events.push_back("reset 1"); }
void spyHistoryStep(float) { events.push_back("step 1"); }

// The fixture's windows with spy renders; the second window's frames build on
// the ones before it (a history a seek replays).
TimelineEntry spyTimeline[fixture::kLength];
template <int... I>
void fillSpyTimeline(std::integer_sequence<int, I...>) {
    ((spyTimeline[I] = TimelineEntry{fixture::kWindows[I].window, spyRender<I>, fixture::kWindows[I].name,
                                     I == 1 ? SceneHistory{spyHistoryReset, spyHistoryStep} : kNoHistory}),
     ...);
}
const SceneModule spyModules[3] = {{spyInit<0>, spyFree<0>}, {spyInit<1>, spyFree<1>}, {spyInit<2>, spyFree<2>}};

class Driver : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        events.clear();
        fillSpyTimeline(std::make_integer_sequence<int, fixture::kLength>());
        smoothingEnabled = true;
    }
    int run(ScriptedPlatform& platform, std::vector<std::uint32_t> times, bool controls = false,
            const TimelineEntry* timeline = spyTimeline, std::uint32_t replayMs = 0) {
        ListClock clock(std::move(times));
        clock.between = replayMs;
        const DemoProgram program{spyModules, 3, timeline, fixture::kLength};
        RunStart start;
        start.controls = controls;
        return runDemo(platform, clock, program, start);
    }
    // The music calls and screenshots, in order.
    static std::vector<std::string> musicEvents() {
        std::vector<std::string> m;
        for (const auto& e : events) {
            if (e.find("Music") != std::string::npos || e.rfind("screenshot", 0) == 0) m.push_back(e);
        }
        return m;
    }
    // The last render of frame k: the frame shown, after any replayed history.
    static std::string shown(int k) {
        const std::vector<std::string> f = frame(k);
        return f.empty() ? "" : f.back();
    }
    static std::string render(int window, std::int32_t t) {
        const SceneWindow& w = fixture::kWindows[window].window;
        return "render " + std::to_string(window) + " " + std::to_string(windowProgress(t, w));
    }
    static long count(const char* e) { return std::count(events.begin(), events.end(), e); }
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

// Slow and fast motion: the time since the run's start runs at the speed,
// from the demo time it starts at; a counter that wraps keeps counting.
TEST(SpeedClock, ScalesTheTimeSinceTheStart) {
    // Readings from just below the counter's wrap: start, then a frame every 100 ms.
    class WrappingClock : public Clock {
    public:
        std::uint32_t start() override { return 0xFFFFFF00u; }
        std::uint32_t frame() override { return 0xFFFFFF00u + 3000 + 100 * frames_++; }

    private:
        std::uint32_t frames_ = 0;
    };
    struct Case {
        int speed;
        std::vector<std::int32_t> demo;  // the first three frames' demo times
    } cases[] = {
        {1000, {3000, 3100, 3200}},
        {500, {3000, 3050, 3100}},
        {250, {3000, 3025, 3050}},
        {4000, {3000, 3400, 3800}},
    };
    for (const Case& c : cases) {
        WrappingClock inner;
        SpeedClock clock(inner, c.speed, 3000);
        const std::uint32_t start = clock.start();
        for (std::int32_t expected : c.demo) {
            EXPECT_EQ(static_cast<std::int32_t>(clock.frame() - start), expected) << c.speed;
        }
        // Between frames it reads the frame being drawn, as the clock it wraps does.
        EXPECT_EQ(static_cast<std::int32_t>(clock.now(0) - start), c.demo.back()) << c.speed;
    }
    // A fixed step per frame is a step of the output: at half speed, half of it in the demo.
    FixedStepClock steps(20, 1000);
    SpeedClock half(steps, 500, 1000);
    const std::uint32_t start = half.start();
    for (std::int32_t expected : {1000, 1010, 1020}) EXPECT_EQ(static_cast<std::int32_t>(half.frame() - start), expected);
}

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
                                                   "render 2 " + std::to_string(100.0f / 259500.0f)}));
    EXPECT_EQ(frame(3), std::vector<std::string>{"render 2 1.000000"});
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
    const DemoProgram program{spyModules, 3, spyTimeline, fixture::kLength};
    runDemo(platform, clock, program);
    EXPECT_TRUE(frame(0).empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 2);
}

TEST_F(Driver, AStalledFrameSkipsAheadWithNoCatchUp) {
    // The clock jumps from 1 s to 91 s (a stopped process, a slow frame): the
    // next frame draws 91 s once, and the frames in between are never drawn.
    ScriptedPlatform platform;
    run(platform, {1000, 91000, 91016, 250000, 400000});
    EXPECT_EQ(frame(0), std::vector<std::string>{"render 0 " + std::to_string(1000.0f / 17000.0f)});
    EXPECT_EQ(frame(1), std::vector<std::string>{"render 2 " + std::to_string(51000.0f / 259500.0f)});
    EXPECT_EQ(frame(2), std::vector<std::string>{"render 2 " + std::to_string(51016.0f / 259500.0f)});
    EXPECT_EQ(frame(3), std::vector<std::string>{"render 2 " + std::to_string(210000.0f / 259500.0f)});
    // A jump past the end draws one background frame and ends the run.
    EXPECT_TRUE(frame(4).empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "swap"), 5);
}

TEST_F(Driver, AClockSteppingBackRedrawsAnEarlierTimeInRange) {
    ScriptedPlatform platform;
    run(platform, {50000, 20000, 0, 300000});
    EXPECT_EQ(frame(0), std::vector<std::string>{"render 2 " + std::to_string(10000.0f / 259500.0f)});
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

TEST_F(Driver, WithoutControlsNoControlIsReadAndTheRunEndsAtItsEnd) {
    ScriptedPlatform platform;
    platform.keys = {ControlKey::Pause, ControlKey::Forward10s, ControlKey::Home, ControlKey::Screenshot};
    run(platform, {0, 1000, 2000, 300000, 400000});
    EXPECT_EQ(platform.keys.size(), 4u);
    EXPECT_EQ(shown(1), render(0, 1000));
    EXPECT_EQ(shown(2), render(0, 2000));
    EXPECT_EQ(count("swap"), 4);
}

TEST_F(Driver, ControlledStepReplaysTheHistoryAndMovesTheMusic) {
    ScriptedPlatform platform;
    platform.keys = {ControlKey::None, ControlKey::Forward10s, ControlKey::None};
    platform.queue = {InputEvent::Quit};
    run(platform, {100, 200, 300, 400}, true);
    EXPECT_EQ(frame(0), std::vector<std::string>{render(0, 100)});
    // The jump to 10 200: the replayed frame just before it, then the frame itself.
    EXPECT_EQ(frame(1), (std::vector<std::string>{render(0, 10183), render(0, 10200)}));
    EXPECT_EQ(frame(2), std::vector<std::string>{render(0, 10300)});
    EXPECT_EQ(count("swap"), 4);  // the Quit frame is drawn, then the run ends
    // The music is cued at the jump's time before the replay, and plays from it after.
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "startMusic", "cueMusic 10200", "startMusic",
                                                       "closeMusic"}));
    const auto cue = std::find(events.begin(), events.end(), "cueMusic 10200");
    const auto replayed = std::find(events.begin(), events.end(), render(0, 10183));
    const auto started = std::find(cue, events.end(), "startMusic");
    EXPECT_LT(cue, replayed);
    EXPECT_LT(replayed, started);
    // The second window has a history, but none of it lies before 10 200: it is put back to its start only.
    EXPECT_EQ(count("reset 1"), 1);
    EXPECT_EQ(count("step 1"), 0);
}

TEST_F(Driver, ABurstOfJumpsReplaysOnceToTheirSum) {
    // 40 Rights, 12 Lefts and an Up typed during frame 0 all wait at frame 1.
    ScriptedPlatform platform;
    platform.burst.assign(40, ControlKey::Forward1s);
    platform.burst.insert(platform.burst.end(), 12, ControlKey::Back1s);
    platform.burst.push_back(ControlKey::Forward10s);
    platform.burstFrame = 1;
    platform.queue = {InputEvent::None, InputEvent::None, InputEvent::Quit};
    run(platform, {100, 200, 300, 400}, true);
    EXPECT_TRUE(platform.burst.empty());
    EXPECT_EQ(shown(1), render(1, 38200));
    EXPECT_EQ(shown(2), render(1, 38300));
    // The second window's history, once from its start: its grid frames at 60 fps
    // from 17 000 ms up to the one before 38 200 ms (frames 1020 ... 2291).
    EXPECT_EQ(count("reset 1"), 1);
    EXPECT_EQ(count("step 1"), 2292 - 1020);
    // One replay: one cue of the music, at the sum.
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "startMusic", "cueMusic 38200", "startMusic",
                                                       "closeMusic"}));
}

TEST_F(Driver, EachScreenshotInABurstShowsTheJumpsBeforeIt) {
    // Space F12, 40 Rights, F12, 40 Lefts, F12, all typed at once.
    ScriptedPlatform platform;
    platform.burst = {ControlKey::Pause, ControlKey::Screenshot};
    platform.burst.insert(platform.burst.end(), 40, ControlKey::Forward1s);
    platform.burst.push_back(ControlKey::Screenshot);
    platform.burst.insert(platform.burst.end(), 40, ControlKey::Back1s);
    platform.burst.push_back(ControlKey::Screenshot);
    platform.burstFrame = 1;
    platform.burstQuits = true;
    run(platform, {1000, 2000, 3000, 4000, 5000, 6000}, true);
    EXPECT_EQ(shown(1), render(0, 2000));
    EXPECT_EQ(shown(2), render(2, 42000));
    EXPECT_EQ(shown(3), render(0, 2000));
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "startMusic", "cueMusic 2000", "screenshot 2000",
                                                       "cueMusic 42000", "screenshot 42000", "cueMusic 2000",
                                                       "screenshot 2000", "closeMusic"}));
}

TEST_F(Driver, AQuitAfterABurstEndsTheRunWithoutReplayingItsJumps) {
    ScriptedPlatform platform;
    platform.burst.assign(25, ControlKey::Forward10s);
    platform.burstFrame = 1;
    platform.burstQuits = true;
    run(platform, {100, 200, 300}, true);
    EXPECT_EQ(count("swap"), 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("cueMusic", 0) == 0; }),
              0);
    EXPECT_EQ(events.back(), "closeMusic");
}

TEST_F(Driver, EveryTurnOfALoopCuesTheMusicAtTheWindowsStart) {
    ScriptedPlatform platform;
    const SceneWindow& w = fixture::kWindows[0].window;
    platform.keys = {ControlKey::Loop, ControlKey::None, ControlKey::None};
    platform.queue = {InputEvent::Quit};
    const auto at = [](std::int32_t t) { return static_cast<std::uint32_t>(t); };
    run(platform, {at(w.end - 1000), at(w.end + 100), at(w.end + 200)}, true);
    EXPECT_EQ(shown(1), render(0, w.start));
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "startMusic", "cueMusic " + std::to_string(w.start),
                                                       "startMusic", "closeMusic"}));
}

TEST_F(Driver, TheTimeAJumpsReplayTakesIsNotSkipped) {
    // The replay and the music's cue take 400 ms of the clock: the frame after
    // the jump goes on from the jump's time by one frame, not by 500 ms, so the
    // music started from that time and the picture stay together.
    ScriptedPlatform platform;
    platform.keys = {ControlKey::None, ControlKey::Forward10s, ControlKey::None, ControlKey::None};
    platform.queue = {InputEvent::Quit};
    run(platform, {100, 200, 700, 800}, true, spyTimeline, 400);
    EXPECT_EQ(shown(1), render(0, 10200));
    EXPECT_EQ(shown(2), render(0, 10300));
    EXPECT_EQ(shown(3), render(0, 10400));
}

TEST_F(Driver, AStartTimeCuesTheMusicBeforeTheReplayAndPlaysItBeforeTheFirstFrame) {
    ScriptedPlatform platform;
    ListClock clock({101700, 300000});
    const DemoProgram program{spyModules, 3, spyTimeline, fixture::kLength};
    RunStart start;
    start.startMs = 101700;
    runDemo(platform, clock, program, start);
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "cueMusic 101700", "startMusic", "closeMusic"}));
    const auto cue = std::find(events.begin(), events.end(), "cueMusic 101700");
    const auto firstRender = std::find_if(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("render", 0) == 0;
    });
    const auto started = std::find(events.begin(), events.end(), "startMusic");
    EXPECT_LT(cue, firstRender);  // the replay of the history comes after the cue
    EXPECT_LT(started, std::find(events.begin(), events.end(), "swap"));
}

TEST_F(Driver, ControlledPauseHoldsThePictureAndTheMusic) {
    ScriptedPlatform platform;
    platform.keys = {ControlKey::Pause, ControlKey::None, ControlKey::Screenshot, ControlKey::Pause, ControlKey::None};
    platform.queue = {InputEvent::Quit};
    run(platform, {1000, 2000, 3000, 4000, 5000, 6000}, true);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(frame(k), std::vector<std::string>{render(0, 1000)}) << k;
    EXPECT_EQ(shown(4), render(0, 2000));
    EXPECT_EQ(shown(5), render(0, 3000));
    // Paused, the music waits cued at the time held, and resumes from exactly there.
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "startMusic", "cueMusic 1000", "screenshot 1000",
                                                       "startMusic", "closeMusic"}));
}

TEST_F(Driver, ControlledRunHoldsAtTheEndUntilQuit) {
    ScriptedPlatform platform;
    platform.keys = {ControlKey::None, ControlKey::None, ControlKey::None, ControlKey::None, ControlKey::Back1s};
    platform.queue = {InputEvent::Quit};
    run(platform, {299400, 300000, 400000, 900000, 900100, 900200}, true);
    constexpr int kLast = fixture::kLength - 1;
    EXPECT_EQ(shown(0), render(kLast, 299400));
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(frame(k).empty()) << k;
    EXPECT_EQ(shown(4), render(kLast, 299000));  // Left from the end plays again
    EXPECT_EQ(count("swap"), 6);
    // Held at the end, the music waits there; the jump cues it anew.
    EXPECT_EQ(musicEvents(), (std::vector<std::string>{"openMusic", "startMusic", "cueMusic 300000",
                                                       "cueMusic 299000", "startMusic", "closeMusic"}));
}

// Window 2 leaves a dark background and odd GL state; window 0 notes what it inherits.
std::vector<std::string> inherited;
void markingRender(float) {
    clearColor = Vector3(0, 0, 0);
    glEnable(GL_BLEND);
    glLineWidth(9);
    glBindTexture(GL_TEXTURE_2D, 77);
}
void notingRender(float) {
    const auto& st = rgl::state();
    inherited.push_back(std::to_string(clearColor.x) + (st.isEnabled(GL_BLEND) ? " blend " : " ") +
                        std::to_string(st.lineWidth) + " " + std::to_string(st.boundTexture));
}

TEST_F(Driver, AJumpBackStartsFromTheStateTheRunStartedWith) {
    TimelineEntry timeline[fixture::kLength];
    std::copy(spyTimeline, spyTimeline + fixture::kLength, timeline);
    timeline[0].render = notingRender;
    timeline[2].render = markingRender;
    inherited.clear();
    ScriptedPlatform platform;
    platform.keys = {ControlKey::None, ControlKey::None, ControlKey::Home};
    platform.queue = {InputEvent::Quit};
    run(platform, {100, 50000, 50100}, true, timeline);
    // Frame 0 and the frame after Home inherit the same state, not what window 2 left.
    ASSERT_EQ(inherited.size(), 3u);  // t = 100, then 0 after Home, then 0 again with the Quit
    EXPECT_EQ(inherited[0], inherited[1]) << inherited[0] << "/" << inherited[1] << "/" << inherited[2];
    EXPECT_EQ(inherited[1].rfind("1.000000 ", 0), 0u) << inherited[1];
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
