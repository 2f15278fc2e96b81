// The scenes drawn through Mesa, one row per frame shown: the timeline window
// and the moment in it, the background the frame is drawn on, and pixel counts
// the frame must meet. A few checks that follow one frame to the next come
// after the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <iterator>
#include <ostream>

#include <string>
#include <vector>

#include "assets/timeline_table.h"
#include "engine/demo.h"
#include "scenes/timeline.h"
#include "tests/gl/frame_util.h"

namespace {

constexpr int kFramePixels = 640 * 480;

// The pixels a count takes: dark or bright in every channel against `level`,
// not bright, one channel above both others by `level`, channels spread wider
// than `level`, or the jellyfish bells' purple (red and blue above green).
enum class Pixels { Dark, Bright, NotBright, Red, Green, Blue, Coloured, Purple };
const char* const kPixelNames[] = {"dark", "bright", "not bright", "red", "green", "blue", "coloured", "purple"};

bool counts(Pixels kind, int level, const Rgb& c) {
    switch (kind) {
        case Pixels::Dark: return c.r < level && c.g < level && c.b < level;
        case Pixels::Bright: return c.r > level && c.g > level && c.b > level;
        case Pixels::NotBright: return !(c.r > level && c.g > level && c.b > level);
        case Pixels::Red: return c.r > c.g + level && c.r > c.b + level;
        case Pixels::Green: return c.g > c.r + level && c.g > c.b + level;
        case Pixels::Blue: return c.b > c.r + level && c.b > c.g + level;
        case Pixels::Coloured: return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > level;
        case Pixels::Purple: return c.r - c.g > 30 && c.b - c.g > 10;
    }
    return false;
}

// [x0, x1) x [y0, y1), row 0 at the bottom.
struct Box {
    int x0, y0, x1, y1;
};
constexpr Box kWholeFrame{0, 0, 640, 480};

int countPixels(const std::vector<unsigned char>& p, Pixels kind, int level, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) n += counts(kind, level, pixelAt(p, x, y)) ? 1 : 0;
    }
    return n;
}

enum class Op { More, Fewer, Exactly };

// The count of `pixels` in `box` is more than, fewer than or exactly
// n + factor x the count of the same pixels in `other`.
struct Count {
    Pixels pixels;
    int level;
    Box box;
    Op op;
    int n;
    int factor = 0;
    Box other{0, 0, 0, 0};
};

// Screen text is placed in 1024 x 768 units on the 640 x 480 display.
int pixelX(float x) { return static_cast<int>((x * 1024 + 512) * 640 / 1024); }
int pixelY(float y) { return static_cast<int>((y * 768 + 384) * 480 / 768); }

// The moment of a row in its window: the middle, the table's view moment, or
// this many milliseconds after the window's start.
constexpr std::int32_t kMiddle = -1;
constexpr std::int32_t kView = -2;

const Vector3 kWhite(1, 1, 1);
// From the city's end on the background is black.
const Vector3 kBlack(0, 0, 0);

struct FrameRow {
    const char* window;  // the timeline row
    const char* shows;   // what the frame shows, for the test's name
    std::int32_t at;
    Vector3 background;
    std::vector<Count> counts;
};

void PrintTo(const FrameRow& row, std::ostream* os) { *os << row.window << ": " << row.shows; }

const FrameRow kFrameRows[] = {
    {"credits", "a white first frame", 0, kWhite, {{Pixels::Dark, 255, kWholeFrame, Op::Exactly, 0}}},
    {"credits",
     "the names as dark lettering",
     5000,
     kWhite,
     {
         // Group line (304 x 50 units) left of centre, first name (304 x 50) at the centre.
         {Pixels::Dark, 100, {pixelX(-0.4f), pixelY(0), pixelX(-0.4f) + 190, pixelY(0) + 31}, Op::More, 150},
         {Pixels::Dark, 100, {pixelX(0), pixelY(0), pixelX(0) + 190, pixelY(0) + 31}, Op::More, 150},
         // Last name (112 x 60 units) lowest.
         {Pixels::Dark, 100, {pixelX(0), pixelY(-0.15f), pixelX(0) + 70, pixelY(-0.15f) + 37}, Op::More, 100},
         // Nothing far from the lines.
         {Pixels::Dark, 250, {0, 300, 640, 480}, Op::Exactly, 0},
         {Pixels::Dark, 250, {0, 0, 640, 160}, Op::Exactly, 0},
     }},
    {"credits",
     "the title legible",
     kView,
     kWhite,
     {
         {Pixels::Dark, 100, {pixelX(-0.17f), pixelY(0), pixelX(-0.17f) + 190, pixelY(0) + 31}, Op::More, 200},
         // The names have faded: nothing dark outside the title's rectangle.
         {Pixels::Dark, 200, kWholeFrame, Op::Exactly, 0, 1,
          {pixelX(-0.17f) - 2, pixelY(0) - 2, pixelX(-0.17f) + 192, pixelY(0) + 34}},
     }},
    {"star burst",
     "dark points",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 200, kWholeFrame, Op::More, 2000},
         // The white background shows between them.
         {Pixels::Dark, 255, kWholeFrame, Op::Fewer, kFramePixels * 3 / 4},
     }},
    {"atoms",
     "the large atom near the centre",
     kMiddle,
     kWhite,
     {
         // Only the large atom is faded in, its nucleus a little right of and below the centre.
         {Pixels::Dark, 120, {280, 160, 440, 320}, Op::More, 400},
         {Pixels::Red, 60, {280, 160, 440, 320}, Op::More, 50},
         // Dashed rings and sprites elsewhere are sparse: a corner box of the same size is much lighter.
         {Pixels::Dark, 120, {280, 160, 440, 320}, Op::More, 0, 3, {0, 0, 160, 160}},
         {Pixels::Dark, 200, kWholeFrame, Op::More, 3000},
         {Pixels::Bright, 250, kWholeFrame, Op::More, kFramePixels * 3 / 4},
     }},
    {"chains",
     "dots and red lines",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 120, kWholeFrame, Op::More, 5000},
         {Pixels::Red, 60, kWholeFrame, Op::More, 3000},
         {Pixels::Dark, 120, {220, 140, 420, 340}, Op::More, 1500},
         {Pixels::Bright, 250, kWholeFrame, Op::More, kFramePixels / 2},
     }},
    {"helices",
     "dark sprites and both colours",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 100, kWholeFrame, Op::More, 3000},
         // Blue and red rung halves.
         {Pixels::Blue, 60, kWholeFrame, Op::More, 300},
         {Pixels::Red, 60, kWholeFrame, Op::More, 300},
         // Mostly white background and ribbons.
         {Pixels::Bright, 240, kWholeFrame, Op::More, kFramePixels / 2},
     }},
    {"cluster",
     "the trails",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 200, kWholeFrame, Op::More, 3000},
         // The trails' reddish dots.
         {Pixels::Red, 20, kWholeFrame, Op::More, 2000},
     }},
    {"cells",
     "membranes and green nuclei",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 150, kWholeFrame, Op::More, 3000},
         {Pixels::Green, 15, kWholeFrame, Op::More, 300},
         {Pixels::Bright, 250, kWholeFrame, Op::More, kFramePixels / 2},
     }},
    // The automaton draws nothing until it has stepped: its history is replayed first.
    {"automaton",
     "live cells",
     kView,
     kWhite,
     {
         {Pixels::Dark, 160, kWholeFrame, Op::More, 3000},
         // Green rosettes and spirals.
         {Pixels::Green, 25, kWholeFrame, Op::More, 300},
         {Pixels::Bright, 240, kWholeFrame, Op::More, kFramePixels / 3},
     }},
    // The whole web and two thirds of the blades below a white sky; no spore has risen yet.
    {"web grass",
     "web and grass over the lower half",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 200, {0, 0, 640, 240}, Op::More, 8000},
         {Pixels::Dark, 200, {0, 300, 640, 480}, Op::Fewer, 200},
         {Pixels::Bright, 250, {0, 300, 640, 480}, Op::More, 640 * 180 * 9 / 10},
     }},
    // Between pulses: three tinted bells with dark wireframes and particles.
    {"jellyfish",
     "tinted bells",
     kMiddle,
     kWhite,
     {
         {Pixels::Dark, 200, kWholeFrame, Op::More, 10000},
         {Pixels::Purple, 0, kWholeFrame, Op::More, 10000},
         {Pixels::Bright, 250, kWholeFrame, Op::More, kFramePixels / 2},
     }},
    {"monolith field",
     "the slab, the grid and the streaks",
     kMiddle,
     kWhite,
     {
         // The dark slab stands in the middle of the screen.
         {Pixels::Dark, 100, {220, 140, 420, 340}, Op::More, 5000},
         // Brown grid lines cover the ground in the lower part ...
         {Pixels::NotBright, 235, {0, 0, 640, 120}, Op::More, 2000},
         // ... and grey streaks drift in the air above.
         {Pixels::NotBright, 235, {0, 320, 640, 480}, Op::More, 1000},
         {Pixels::Bright, 250, kWholeFrame, Op::More, kFramePixels / 2},
         // Nothing coloured yet: no ground and no blossoms before 70 %.
         {Pixels::Coloured, 60, kWholeFrame, Op::Fewer, 100},
     }},
    // About sixty translucent coloured flowers with dark outlines.
    {"flower meadow",
     "coloured flowers",
     kMiddle,
     kWhite,
     {
         {Pixels::Coloured, 60, kWholeFrame, Op::More, 5000},
         {Pixels::Dark, 100, kWholeFrame, Op::More, 5000},
         {Pixels::Bright, 250, kWholeFrame, Op::More, kFramePixels / 2},
     }},
    // Hills, towers and grid cover much of the frame.
    {"rising city", "hills and towers", kMiddle, kWhite, {{Pixels::Dark, 200, kWholeFrame, Op::More, kFramePixels / 3}}},
    // Early only a few tiles are up; mid window they add light over much of the frame.
    {"portraits", "a few tiles on black", 1700, kBlack, {{Pixels::Dark, 30, kWholeFrame, Op::More, kFramePixels / 2}}},
    {"portraits",
     "tiles glowing on black",
     kMiddle,
     kBlack,
     {
         {Pixels::Bright, 200, kWholeFrame, Op::More, kFramePixels / 4},
         {Pixels::Dark, 30, kWholeFrame, Op::More, 1000},
     }},
    {"galaxy",
     "the dust",
     kMiddle,
     kBlack,
     {
         {Pixels::Bright, 100, kWholeFrame, Op::More, 3000},
         // Brightest towards the centre of the disc.
         {Pixels::Bright, 100, {220, 190, 420, 290}, Op::More, 0, 1, {0, 0, 100, 100}},
         {Pixels::Dark, 30, kWholeFrame, Op::More, kFramePixels / 2},
     }},
};

const TimelineEntry& timelineEntry(const char* name) {
    for (const TimelineEntry& e : kTimeline) {
        if (std::strcmp(e.name, name) == 0) return e;
    }
    ADD_FAILURE() << "no window " << name;
    return kTimeline[0];
}

std::int32_t momentOf(const char* window, std::int32_t at) {
    const SceneWindow w = timelineWindow(window);
    if (at == kMiddle) return (w.start + w.end) / 2;
    if (at == kView) {
        for (const WindowTimes& row : kWindowTimes) {
            if (std::strcmp(row.name, window) == 0) return row.viewMs;
        }
    }
    return w.start + at;
}

// The frame at t on `background`. A window whose frames build on the ones
// before it has them replayed at 60 frames a second from its start first, and
// is put back to its start after.
std::vector<unsigned char> sceneFrame(const TimelineEntry& entry, std::int32_t t, const Vector3& background) {
    clearColor = background;
    const SceneHistory& history = entry.history;
    if (history.step != nullptr) {
        history.reset();
        for (std::int32_t frame = 0;; ++frame) {
            const auto before = static_cast<std::int32_t>(entry.window.start + frame * 1000 / 60);
            if (before >= t) break;
            history.step(windowProgress(before, entry.window));
        }
    }
    auto p = frameAt(t);
    if (history.reset != nullptr) history.reset();
    return p;
}

class SceneFrames : public ::testing::TestWithParam<FrameRow> {};

TEST_P(SceneFrames, Show) {
    const FrameRow& row = GetParam();
    const TimelineEntry& entry = timelineEntry(row.window);
    const std::int32_t t = momentOf(row.window, row.at);
    ASSERT_TRUE(windowContains(t, entry.window)) << t;
    const auto p = sceneFrame(entry, t, row.background);
    for (const Count& c : row.counts) {
        const int n = countPixels(p, c.pixels, c.level, c.box);
        const int bound = c.n + (c.factor != 0 ? c.factor * countPixels(p, c.pixels, c.level, c.other) : 0);
        const std::string what = std::string(kPixelNames[static_cast<int>(c.pixels)]) + " against " +
                                 std::to_string(c.level) + " in [" + std::to_string(c.box.x0) + ", " +
                                 std::to_string(c.box.y0) + ", " + std::to_string(c.box.x1) + ", " +
                                 std::to_string(c.box.y1) + ")";
        switch (c.op) {
            case Op::More: EXPECT_GT(n, bound) << what; break;
            case Op::Fewer: EXPECT_LT(n, bound) << what; break;
            case Op::Exactly: EXPECT_EQ(n, bound) << what; break;
        }
    }
    clearColor = kWhite;
}

std::string rowName(const ::testing::TestParamInfo<FrameRow>& info) {
    std::string name = std::string(info.param.window) + " " + info.param.shows;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Timeline, SceneFrames, ::testing::ValuesIn(kFrameRows), rowName);

// A new window needs rows of its own here: what its frames must show.
TEST(SceneFramesTable, EveryWindowHasARow) {
    for (const TimelineEntry& entry : kTimeline) {
        const bool has = std::any_of(std::begin(kFrameRows), std::end(kFrameRows),
                                     [&](const FrameRow& row) { return std::strcmp(row.window, entry.name) == 0; });
        EXPECT_TRUE(has) << entry.name << " has no row in kFrameRows";
    }
}

TEST(SceneFramesInTurn, TheCitysSkyTurnsTheBackgroundBlackForWhatFollows) {
    const TimelineEntry& city = timelineEntry("rising city");
    const auto mid = sceneFrame(city, momentOf("rising city", kMiddle), kWhite);
    // The top sky band: 1 - ramp(0.5, 0.2, 1) 31/32 of white, about 162.
    const Rgb top = pixelAt(mid, 2, 477);
    EXPECT_NEAR(top.r, 162, 8);
    EXPECT_EQ(top.r, top.g);
    EXPECT_EQ(top.r, top.b);
    // The background stays white until 70 % of the window ...
    EXPECT_EQ(clearColor.x, 1.0f);
    // ... and the window's last frame leaves it black.
    frameAt(city.window.end);
    EXPECT_EQ(clearColor.x, 0.0f);
    EXPECT_EQ(clearColor.y, 0.0f);
    EXPECT_EQ(clearColor.z, 0.0f);
    clearColor = kWhite;
}

TEST(SceneFramesInTurn, GalaxyLabelsAddLetteringLateInTheWindow) {
    // p = 0.6: no labels yet; the view moment (p = 0.83): labels at full strength, same full dust.
    const TimelineEntry& galaxy = timelineEntry("galaxy");
    const SceneWindow& w = galaxy.window;
    const auto before = sceneFrame(galaxy, w.start + (w.end - w.start) * 3 / 5, kBlack);
    const auto after = sceneFrame(galaxy, momentOf("galaxy", kView), kBlack);
    EXPECT_GT(countPixels(after, Pixels::Bright, 200, kWholeFrame),
              countPixels(before, Pixels::Bright, 200, kWholeFrame) + 1000);
    clearColor = kWhite;
}

}  // namespace
