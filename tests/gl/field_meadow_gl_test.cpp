// The grid field with monolith and the flower meadow through Mesa.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/gl/frame_util.h"

namespace {

// Pixels in [x0, x1) x [y0, y1) whose channels differ by more than `spread`:
// clearly coloured, neither white, grey nor black.
int colouredPixels(const std::vector<unsigned char>& p, int x0, int y0, int x1, int y1, int spread) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = pixelAt(p, x, y);
            if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > spread) ++n;
        }
    }
    return n;
}

TEST(RealGlFrames, MonolithFieldShowsTheSlabGridAndStreaksMidWindow) {
    const auto p = frameAt(204000);
    // The dark slab stands in the middle of the screen.
    EXPECT_GT(darkPixels(p, 220, 140, 420, 340, 100), 5000);
    // Brown grid lines cover the ground in the lower part of the screen ...
    EXPECT_GT(640 * 120 - brightPixels(p, 0, 0, 640, 120, 235), 2000);
    // ... and grey streaks drift in the air above, on the white background.
    EXPECT_GT(640 * 160 - brightPixels(p, 0, 320, 640, 480, 235), 1000);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 250), 640 * 480 / 2);
    // Nothing coloured yet: no ground and no blossoms before 70 %.
    EXPECT_LT(colouredPixels(p, 0, 0, 640, 480, 60), 100);
}

TEST(RealGlFrames, FlowerMeadowShowsColouredFlowersMidWindow) {
    const auto p = frameAt(229000);
    // About sixty translucent coloured flowers with dark outlines, on white.
    EXPECT_GT(colouredPixels(p, 0, 0, 640, 480, 60), 5000);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 100), 5000);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 250), 640 * 480 / 2);
}

}  // namespace
