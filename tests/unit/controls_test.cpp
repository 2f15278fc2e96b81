// The live controls as a state machine: key presses at clock readings and the
// demo times, pause and loop states they lead to, on the fixture's three windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/play/controls.h"
#include "runtime/play/overlay.h"
#include "tests/unit/fixture_timeline.h"
#include "tests/unit/gl_fixture.h"

namespace {

using K = ControlKey;

// The fixture owns the windows that kWindows points into. Both live for the whole program, so a
// Controls or OverlayInfo built in a test can keep the bare pointer.
const fixture::Timeline kFixture;
const TimelineEntry* const kWindows = kFixture.entries;

// Ticks are raw clock readings, not demo times: with a start at 1000, a press at 2000 falls at
// demo time 1000.
struct Press {
    std::uint32_t ticks;
    ControlKey key;
};

// A row's time is in demo milliseconds, while startTicks, the presses and lastTicks are clock
// readings. A loop of -1 means that no window is looping.
struct Case {
    const char* name;
    std::uint32_t startTicks;
    std::vector<Press> presses;  // each followed by that frame, as the driver does
    // When this equals the last press's reading, the frame made for that press is the one checked.
    // Otherwise one more frame is taken here, which no longer reports the jump.
    std::uint32_t lastTicks;     // the frame checked
    std::int32_t time;
    bool jumped;  // the frame checked follows a jump
    bool paused;
    int loop;
};

// The rows rest on three windows, 0 to 17000, 17000 to 40200 and 40000 to 299500, in a run that
// ends at 300000. The last two overlap for 200 ms, and nothing draws in the final half second.
TEST(Controls, KeySequencesAndTheTimesTheyLeadTo) {
    // Jumps count from the held or clamped time, not from the raw clock: Left at reading 900000
    // starts from 300000, lands on 299000 and shows 299500 half a second later. In the wrapping
    // row the start lies 256 ticks below zero, so reading 1000 is 1256 ms in, and the 1 s jump
    // makes it 2256. A loop includes its end: 40200 still plays, 40201 goes back to 17000.
    const Case cases[] = {
        {"no key: the clock runs", 1000, {}, 3500, 2500, false, false, -1},
        {"pause holds the time", 1000, {{2000, K::Pause}}, 9000, 1000, false, true, -1},
        {"resume goes on from the held time", 1000, {{2000, K::Pause}, {9000, K::Pause}}, 9500, 1500, false, false, -1},
        {"right twice", 0, {{0, K::Forward1s}, {0, K::Forward1s}}, 0, 2000, true, false, -1},
        {"the clock runs on after a jump", 0, {{100, K::Forward1s}}, 600, 1600, false, false, -1},
        {"left stops at 0", 0, {{500, K::Back1s}}, 500, 0, true, false, -1},
        {"up and down by 10 s", 0, {{5000, K::Forward10s}, {5000, K::Forward10s}, {5000, K::Back10s}}, 5000, 15000,
         true, false, -1},
        {"down stops at 0", 0, {{5000, K::Back10s}}, 5000, 0, true, false, -1},
        {"up stops at the end", 0, {{295000, K::Forward10s}}, 295000, 300000, true, false, -1},
        {"the end holds", 0, {}, 900000, 300000, false, false, -1},
        {"left from the end plays again", 0, {{900000, K::Back1s}}, 900500, 299500, false, false, -1},
        {"page down: next window start", 0, {{0, K::NextWindow}}, 0, 17000, true, false, -1},
        {"page down twice", 0, {{0, K::NextWindow}, {0, K::NextWindow}}, 0, 40000, true, false, -1},
        {"page down inside overlapping windows: no start after it", 0, {{40100, K::NextWindow}}, 40100, 40100, false,
         false, -1},
        {"page down after the last start: no jump", 0, {{290000, K::NextWindow}}, 290000, 290000, false, false, -1},
        {"page up: the start of the window playing", 0, {{20000, K::PrevWindow}}, 20000, 17000, true, false, -1},
        {"page up early in a window: the one before", 0, {{17500, K::PrevWindow}}, 17500, 0, true, false, -1},
        {"page up at a start while paused: the one before", 0, {{0, K::Pause}, {0, K::NextWindow}, {0, K::NextWindow},
                                                                 {0, K::PrevWindow}}, 5000, 17000, false, true, -1},
        {"page up at 0 stays at 0", 0, {{0, K::PrevWindow}}, 0, 0, true, false, -1},
        {"home", 0, {{123456, K::Home}}, 124000, 544, false, false, -1},
        {"jumps while paused land exactly", 0, {{7777, K::Pause}, {9000, K::Home}, {9100, K::Forward1s},
                                                 {9200, K::NextWindow}, {9300, K::Forward10s}}, 20000, 27000, false,
         true, -1},
        {"loop the window playing", 0, {{45000, K::Loop}}, 50000, 50000, false, false, 2},
        {"loop in an overlap takes the later start", 0, {{40100, K::Loop}}, 40100, 40100, false, false, 2},
        {"loop where no window draws", 0, {{299700, K::Loop}}, 299700, 299700, false, false, -1},
        {"L again stops the loop", 0, {{45000, K::Loop}, {46000, K::Loop}}, 70000, 70000, false, false, -1},
        {"the loop wraps to its start past the end", 0, {{20000, K::Loop}, {40200, K::None}}, 40201, 17000, true,
         false, 1},
        {"after the wrap the clock runs on", 0, {{20000, K::Loop}, {40201, K::None}}, 40701, 17500, false, false, 1},
        {"a jump inside the loop keeps it", 0, {{20000, K::Loop}, {20000, K::Forward10s}}, 20000, 30000, true, false,
         1},
        {"a jump out of the loop ends it", 0, {{20000, K::Loop}, {20000, K::Home}}, 70000, 50000, false, false, -1},
        {"a paused loop does not wrap", 0, {{39000, K::Loop}, {39500, K::Pause}}, 90000, 39500, false, true, 1},
        {"a tick counter that wraps", 0xFFFFFF00u, {{0xFFFFFF00u + 1000, K::Forward1s}}, 1000, 2256, false, false, -1},
        {"other keys leave the time alone", 0, {{3000, K::Overlay}, {3000, K::Screenshot}}, 3000, 3000, false, false,
         -1},
    };
    for (const Case& c : cases) {
        Controls controls(kWindows, fixture::kLength, 0, c.startTicks);
        ControlledFrame f;
        for (const Press& p : c.presses) {
            // The key goes in before the frame of the same reading, and for the first press no
            // frame has come before it. So press must work out the time from its own ticks:
            // Forward10s at 5000 has to reach 15000.
            controls.press(p.key, p.ticks);
            f = controls.frame(p.ticks);
        }
        // A second frame at the same reading would clear the jumped flag that the row expects. The
        // empty test stands first because back() on an empty vector is undefined.
        if (c.presses.empty() || c.presses.back().ticks != c.lastTicks) f = controls.frame(c.lastTicks);
        EXPECT_EQ(f.timeMs, c.time) << c.name;
        EXPECT_EQ(controls.paused(), c.paused) << c.name;
        EXPECT_EQ(controls.loopWindow(), c.loop) << c.name;
        EXPECT_EQ(f.jumped, c.jumped) << c.name;
    }
}

// The driver replays scene history when jumped is set, so a missed flag would leave stale scene
// state and a repeated one would replay again on later frames.
TEST(Controls, EveryJumpAndOnlyAJumpAsksForAReplay) {
    Controls controls(kWindows, fixture::kLength, 0, 0);
    EXPECT_FALSE(controls.frame(0).jumped);
    controls.press(K::Forward1s, 10);
    EXPECT_TRUE(controls.frame(10).jumped);
    EXPECT_FALSE(controls.frame(20).jumped);  // reported once
    // A jump counts even if the time stays put. From 1030, Back1s gives 30, Back10s clamps to 0,
    // Forward10s gives 10000, PrevWindow returns to 0, and Home then goes from 0 to 0 and must
    // still be reported.
    for (K key : {K::Back1s, K::Back10s, K::Forward10s, K::PrevWindow, K::Home}) {
        controls.press(key, 30);
        EXPECT_TRUE(controls.frame(30).jumped) << static_cast<int>(key);
    }
    // Pause appears twice so that the clock is running again before Loop. The loop then takes
    // window 0 at demo time 10, far from its end, so no wrap can set the flag.
    for (K key : {K::Pause, K::Pause, K::Loop, K::Overlay, K::KeyHelp, K::Screenshot, K::None}) {
        controls.press(key, 40);
        EXPECT_FALSE(controls.frame(40).jumped) << static_cast<int>(key);
    }
}

TEST(Controls, OverlayAndKeyHelpToggleAndOneScreenshotPerPress) {
    Controls controls(kWindows, fixture::kLength, 0, 0);
    EXPECT_FALSE(controls.overlayShown());
    EXPECT_FALSE(controls.keyHelpShown());
    controls.press(K::Overlay, 0);
    EXPECT_TRUE(controls.overlayShown());
    controls.press(K::KeyHelp, 0);
    EXPECT_TRUE(controls.keyHelpShown());
    EXPECT_TRUE(controls.overlayShown()) << "each toggles on its own";
    controls.press(K::Overlay, 0);
    EXPECT_FALSE(controls.overlayShown());
    EXPECT_TRUE(controls.keyHelpShown());
    controls.press(K::KeyHelp, 0);
    EXPECT_FALSE(controls.keyHelpShown());
    EXPECT_FALSE(controls.takeScreenshotRequest());
    controls.press(K::Screenshot, 0);
    EXPECT_TRUE(controls.takeScreenshotRequest());
    // Taking the request clears it; otherwise one press would save a picture on each following
    // frame.
    EXPECT_FALSE(controls.takeScreenshotRequest());
}

// Both ends of a window belong to it, so at a shared instant two windows match and the one that
// starts later wins. -1 stands for a time at which no window draws.
TEST(Controls, WindowAtPrefersTheLatestStart) {
    Controls controls(kWindows, fixture::kLength, 0, 0);
    EXPECT_EQ(controls.windowAt(0), 0);
    EXPECT_EQ(controls.windowAt(17000), 1);   // window 0 ends there too
    EXPECT_EQ(controls.windowAt(40100), 2);   // windows 1 and 2
    EXPECT_EQ(controls.windowAt(40200), 2);   // window 1 ends there too
    EXPECT_EQ(controls.windowAt(299500), fixture::kLength - 1);
    EXPECT_EQ(controls.windowAt(299501), -1);
}

// ------------------------------------------------------------------ overlay

TEST(Overlay, LinesShowTimeRateModeAndTheWindowsDrawing) {
    // The rows start uninitialised. overlayLines returns how many it filled, and the ASSERT on
    // that count stops the test before a row that was not written is compared.
    char lines[kOverlayMaxLines][kOverlayLineLength];
    OverlayInfo info;
    info.timeMs = 40100;
    info.fps = 59.94f;
    info.paused = true;
    info.loopWindow = 2;
    info.timeline = kWindows;
    info.length = fixture::kLength;
    ASSERT_EQ(overlayLines(info, lines), 3);
    EXPECT_STREQ(lines[0], " 40.100 s   59.9 fps  paused  loop 2");
    // At 40100 window 1 is 23100 of 23200 ms in, which is 99.57 % and rounds to 99.6. Window 2 is
    // 100 of 259500 ms in, which rounds to 0.0 but still gets its line.
    EXPECT_STREQ(lines[1], "window  1   99.6%");
    EXPECT_STREQ(lines[2], "window  2    0.0%");
    // 300000 lies past the last window's end at 299500, so the status line stands alone, and the
    // paused and loop words drop out with their states.
    info.timeMs = 300000;
    info.paused = false;
    info.loopWindow = -1;
    ASSERT_EQ(overlayLines(info, lines), 1);
    EXPECT_STREQ(lines[0], "300.000 s   59.9 fps");
}

// At 20 ms a frame, 25 frames fill half a second, which gives 50; at 100 ms, 5 frames give 10. The
// second run of readings starts one step after 1000, so the slower rate has no repeated reading or
// gap at the change.
TEST(Overlay, FpsMeterCountsFramesOverHalfASecond) {
    FpsMeter meter;
    EXPECT_EQ(meter.fps(), 0);
    for (std::uint32_t t = 0; t <= 1000; t += 20) meter.frame(t);  // 50 frames a second
    EXPECT_FLOAT_EQ(meter.fps(), 50);
    for (std::uint32_t t = 1100; t <= 2100; t += 100) meter.frame(t);
    EXPECT_FLOAT_EQ(meter.fps(), 10);
}

using OverlayGl = RecordingGlTest;

// The state a frame's scenes could inherit, as the recording GL keeps it.
struct Seen {
    rgl::State s;
    // The state is copied, so later GL calls cannot alter the snapshot. The enabled list is sorted
    // because switching a capability off and on again may move it within the list, which is no
    // change of state.
    explicit Seen(const rgl::State& state) : s(state) { std::sort(s.enabled.begin(), s.enabled.end()); }
    bool operator==(const Seen& o) const {
        // The matrix members are whole stacks, so a push without its pop shows up as well as a
        // changed top matrix. A state field left out of this comparison can change unnoticed.
        return s.matrixMode == o.s.matrixMode && s.modelview == o.s.modelview && s.projection == o.s.projection &&
               s.texture == o.s.texture && s.enabled == o.s.enabled && s.blendSrc == o.s.blendSrc &&
               s.blendDst == o.s.blendDst && s.depthMask == o.s.depthMask && s.boundTexture == o.s.boundTexture &&
               s.color == o.s.color && s.texCoord == o.s.texCoord && s.pointSize == o.s.pointSize &&
               s.lineWidth == o.s.lineWidth && s.clearColor == o.s.clearColor && s.viewport == o.s.viewport;
    }
};

// The overlay and the key help alike, each over two states a scene could
// leave: the drawing switches each capability both ways.
TEST_F(OverlayGl, LeavesTheStateAsItFoundIt) {
    uploadOverlayGlyphs();
    // The newest texture name is the glyph atlas, so this has to be read straight after the
    // upload, before anything else creates a texture.
    const GLuint atlas = rgl::state().nextTextureName - 1;
    OverlayInfo info;
    info.timeMs = 83000;
    info.fps = 60;
    info.timeline = kWindows;
    info.length = fixture::kLength;
    // Lambdas without captures convert to plain function pointers, which gives both drawings one
    // signature although the key help takes no info.
    const struct {
        const char* name;
        void (*draw)(const OverlayInfo&);
    } drawings[] = {
        {"overlay", [](const OverlayInfo& i) { drawOverlay(i); }},
        {"key help", [](const OverlayInfo&) { drawKeyHelp(); }},
    };
    // Runs 0 and 1 draw the overlay, 2 and 3 the key help, each with variant 0 and then 1. State
    // is not reset between runs: point smoothing, switched on in run 1, is still on in run 2.
    for (int run = 0; run < 4; ++run) {
        const auto& drawing = drawings[run / 2];
        const int variant = run % 2;
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 3, -2, 2, 1, 50);
        // Variant 1 leaves the projection matrix selected, so a drawing that simply ended in
        // modelview mode would fail. The translation lands on whichever matrix is selected.
        glMatrixMode(variant == 0 ? GL_MODELVIEW : GL_PROJECTION);
        glTranslatef(1, 2, 3);
        if (variant == 0) {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            glBindTexture(GL_TEXTURE_2D, 3);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_POINT_SMOOTH);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        }
        // Four different components, all exact in binary, so a swapped or rounded channel cannot
        // pass as restored.
        glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
        glTexCoord2f(0.3f, 0.7f);
        glPointSize(4);
        glLineWidth(3);
        const Seen before(rgl::state());
        // Marks where the drawing's own calls begin, so the set-up above is not counted as its
        // work.
        const std::size_t from = rgl::calls().size();

        drawing.draw(info);

        EXPECT_TRUE(Seen(rgl::state()) == before) << drawing.name << ", variant " << variant;
        // It drew: the panel, then the glyphs with the atlas bound and no depth test.
        bool atlasBound = false, depthTestOff = false;
        int quads = 0;
        for (std::size_t i = from; i < rgl::calls().size(); ++i) {
            const rgl::Call& c = rgl::calls()[i];
            // The last bind before the second glBegin decides, so binding the old texture again
            // afterwards does not count against the drawing. The depth test, in turn, has to be
            // switched off before the first glBegin, even in variant 1 where it is already off.
            if (c.is("glBindTexture") && quads < 2) atlasBound = c[1] == atlas;
            if (c.is("glDisable") && c[0] == GL_DEPTH_TEST && quads == 0) depthTestOff = true;
            if (c.is("glBegin")) ++quads;
        }
        EXPECT_TRUE(depthTestOff) << drawing.name;
        EXPECT_TRUE(atlasBound) << drawing.name;
        // One batch for the panel and one for the glyphs: a glBegin per character would fail here.
        EXPECT_EQ(quads, 2) << drawing.name;
    }
}

TEST_F(OverlayGl, GlyphQuadsCoverTheirAtlasCells) {
    uploadOverlayGlyphs();
    OverlayInfo info;
    info.timeMs = 5000;  // one window: "  5.000 s    0.0 fps" and "window  0   29.4%"
    info.timeline = kWindows;
    info.length = fixture::kLength;
    const std::size_t from = rgl::calls().size();
    drawOverlay(info);
    std::vector<rgl::Call> coords;
    for (std::size_t i = from; i < rgl::calls().size(); ++i) {
        if (rgl::calls()[i].is("glTexCoord2f")) coords.push_back(rgl::calls()[i]);
    }
    // The two texts without their spaces, because a space gets no quad: 12 and 12 characters make
    // 24, so 4 * 24 + 1 = 97 coordinates are expected.
    const int inked = static_cast<int>(std::strlen("5.000s0.0fps") + std::strlen("window029.4%"));
    // Four corners per inked character, then the restore of the current coordinate.
    ASSERT_EQ(coords.size(), static_cast<std::size_t>(4 * inked + 1));
    // The first glyph is '5' (column 5, row 3 of the 16 x 8 grid of 8 x 16 cells).
    EXPECT_FLOAT_EQ(static_cast<float>(coords[0][0]), 40.0f / 128);
    // Row 3 spans 48 to 64 of the 128 texels, and column 5 spans 40 to 48. Corner 0 takes the
    // cell's left edge and the far end of its row; corner 2 is diagonally opposite, so the two
    // together pin down the whole cell.
    EXPECT_FLOAT_EQ(static_cast<float>(coords[0][1]), 64.0f / 128);
    EXPECT_FLOAT_EQ(static_cast<float>(coords[2][0]), 48.0f / 128);
    EXPECT_FLOAT_EQ(static_cast<float>(coords[2][1]), 48.0f / 128);
}

}  // namespace
