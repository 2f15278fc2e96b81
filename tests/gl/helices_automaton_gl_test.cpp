// The double helices and the cell automaton drawn through Mesa.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/demo.h"
#include "runtime/play/timeline.h"
#include "scenes/automaton.h"
#include "tests/gl/frame_util.h"

namespace {

// Pixels where one channel stands out above both others by `margin`.
int tintedPixels(const std::vector<unsigned char>& p, int channel, int margin) {
    int n = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb c = pixelAt(p, x, y);
            const int v[3] = {c.r, c.g, c.b};
            const int other1 = v[(channel + 1) % 3], other2 = v[(channel + 2) % 3];
            if (v[channel] > other1 + margin && v[channel] > other2 + margin) ++n;
        }
    }
    return n;
}

TEST(RealGlFrames, HelicesShowDarkSpritesAndBothColoursMidWindow) {
    const auto p = frameAt(87500);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 100), 3000);
    // Blue and red rung halves.
    EXPECT_GT(tintedPixels(p, 2, 60), 300);
    EXPECT_GT(tintedPixels(p, 0, 60), 300);
    // Mostly white background and ribbons.
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 240), 640 * 480 / 2);
}

// The automaton draws nothing until it has stepped: replay the window's
// frames at 60 per second up to the frame shown.
TEST(RealGlFrames, AutomatonShowsLiveCellsMidWindow) {
    const SceneWindow window = timelineWindow("automaton");
    automatonReset();
    const std::int32_t shown = 130600;
    for (std::int32_t frame = 0;; ++frame) {
        const auto t = static_cast<std::int32_t>(window.start + frame * 1000 / 60);
        if (t >= shown) break;
        automatonAdvance(windowProgress(t, window));
    }
    const auto p = frameAt(shown);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 160), 3000);
    // Green rosettes and spirals.
    EXPECT_GT(tintedPixels(p, 1, 25), 300);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 240), 640 * 480 / 3);
    automatonReset();
}

}  // namespace
