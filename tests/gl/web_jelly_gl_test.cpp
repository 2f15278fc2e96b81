// The ground web and the jellyfish drawn through Mesa.
#include <gtest/gtest.h>

#include <vector>

#include "tests/gl/frame_util.h"

namespace {

// Pixels whose red and blue both stand clearly above green: the bells' purples.
int purplePixels(const std::vector<unsigned char>& p) {
    int n = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb c = pixelAt(p, x, y);
            if (c.r - c.g > 30 && c.b - c.g > 10) ++n;
        }
    }
    return n;
}

TEST(RealGlFrames, GroundWebAndGrassCoverTheLowerHalfMidWindow) {
    // p = 0.5: the whole web and two thirds of the blades below a white sky;
    // no spore has risen yet.
    const auto p = frameAt(150500);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 240, 200), 8000);
    EXPECT_LT(darkPixels(p, 0, 300, 640, 480, 200), 200);
    EXPECT_GT(brightPixels(p, 0, 300, 640, 480, 250), 640 * 180 * 9 / 10);
}

TEST(RealGlFrames, JellyfishShowMidWindow) {
    // p = 0.5, between pulses: three tinted bells with dark wireframes and
    // particles on the white background.
    const auto p = frameAt(175500);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 200), 10000);
    EXPECT_GT(purplePixels(p), 10000);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 250), 640 * 480 / 2);
}

}  // namespace
