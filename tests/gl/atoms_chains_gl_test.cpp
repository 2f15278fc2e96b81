// The atoms and the random-walk chains drawn through Mesa.
#include <gtest/gtest.h>

#include "tests/gl/frame_util.h"

namespace {

// Pixels in [x0, x1) x [y0, y1) whose red clearly exceeds green and blue.
int reddishPixels(const std::vector<unsigned char>& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = pixelAt(p, x, y);
            if (c.r > c.g + 60 && c.r > c.b + 60) ++n;
        }
    }
    return n;
}

TEST(RealGlFrames, AtomsShowTheLargeAtomNearTheCentreMidWindow) {
    // 51 500 ms is the middle of window 2; only the large atom is faded in, its
    // nucleus a little right of and below the screen centre.
    const auto p = frameAt(51500);
    const int nucleus = darkPixels(p, 280, 160, 440, 320, 120);
    EXPECT_GT(nucleus, 400);
    EXPECT_GT(reddishPixels(p, 280, 160, 440, 320), 50);
    // Dashed rings and sprites elsewhere are sparse: a corner box of the same size is much lighter.
    EXPECT_GT(nucleus, 3 * darkPixels(p, 0, 0, 160, 160, 120));
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 200), 3000);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 250), 640 * 480 * 3 / 4);
}

TEST(RealGlFrames, ChainsShowDotsAndRedLinesMidWindow) {
    // 73 000 ms is the middle of window 3, before the helices start.
    const auto p = frameAt(73000);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 120), 5000);
    EXPECT_GT(reddishPixels(p, 0, 0, 640, 480), 3000);
    EXPECT_GT(darkPixels(p, 220, 140, 420, 340, 120), 1500);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 250), 640 * 480 / 2);
}

}  // namespace
