// The cells through Mesa.
#include <gtest/gtest.h>

#include "engine/demo.h"
#include "tests/gl/frame_util.h"

namespace {

TEST(RealGlCells, MembranesShowMidWindow) {
    // The background colour is a global that outlasts a test, so it is set to white before
    // drawing.
    clearColor = Vector3(1, 1, 1);
    const auto p = frameAt(114000);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 150), 3000);
    // Some nuclei show green.
    int green = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb c = pixelAt(p, x, y);
            // Green must lead both others by more than 15: (100, 116, 100) counts, (100, 115, 100)
            // does not.
            if (c.g > c.r + 15 && c.g > c.b + 15) ++green;
        }
    }
    EXPECT_GT(green, 300) << green;
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 250), 640 * 480 / 2);
}

}  // namespace
