// The credits and the cluster through Mesa.
#include <gtest/gtest.h>

#include "engine/demo.h"
#include "tests/gl/frame_util.h"

namespace {

// Screen text is placed in 1024 x 768 units on the 640 x 480 display.
int pixelX(float x) { return static_cast<int>((x * 1024 + 512) * 640 / 1024); }
int pixelY(float y) { return static_cast<int>((y * 768 + 384) * 480 / 768); }

TEST(RealGlCredits, NamesShowAsDarkLetteringAtFiveSeconds) {
    clearColor = Vector3(1, 1, 1);
    const auto p = frameAt(5000);
    // Group line (304 x 50 units) left of centre, first name (304 x 50) at the centre.
    EXPECT_GT(darkPixels(p, pixelX(-0.4f), pixelY(0), pixelX(-0.4f) + 190, pixelY(0) + 31, 100), 150);
    EXPECT_GT(darkPixels(p, pixelX(0), pixelY(0), pixelX(0) + 190, pixelY(0) + 31, 100), 150);
    // Last name (112 x 60 units) lowest.
    EXPECT_GT(darkPixels(p, pixelX(0), pixelY(-0.15f), pixelX(0) + 70, pixelY(-0.15f) + 37, 100), 100);
    // Nothing far from the lines.
    EXPECT_EQ(darkPixels(p, 0, 300, 640, 480, 250), 0);
    EXPECT_EQ(darkPixels(p, 0, 0, 640, 160, 250), 0);
}

TEST(RealGlCredits, TitleIsLegibleAtTwelveSeconds) {
    clearColor = Vector3(1, 1, 1);
    const auto p = frameAt(12000);
    const int x0 = pixelX(-0.17f), y0 = pixelY(0);
    EXPECT_GT(darkPixels(p, x0, y0, x0 + 190, y0 + 31, 100), 200);
    // The names have faded: nothing dark outside the title's rectangle.
    const int all = darkPixels(p, 0, 0, 640, 480, 200);
    EXPECT_EQ(all, darkPixels(p, x0 - 2, y0 - 2, x0 + 192, y0 + 34, 200));
}

TEST(RealGlCluster, TrailsShowMidWindow) {
    clearColor = Vector3(1, 1, 1);
    const auto p = frameAt(94000);
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 200), 3000);
    // The trails' reddish dots.
    int reddish = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb c = pixelAt(p, x, y);
            if (c.r > c.g + 20 && c.r > c.b + 20) ++reddish;
        }
    }
    EXPECT_GT(reddish, 2000) << reddish;
}

}  // namespace
