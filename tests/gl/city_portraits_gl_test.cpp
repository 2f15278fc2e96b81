// The rising city and the floating portraits through Mesa.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/curves.h"
#include "engine/demo.h"
#include "tests/gl/frame_util.h"

namespace {

constexpr int kFramePixels = 640 * 480;

// The city turns the background black for the rest of the run; the other
// frame tests share this process and expect white.
class CityAndPortraitsFrames : public ::testing::Test {
protected:
    void SetUp() override { clearColor = Vector3(1, 1, 1); }
    void TearDown() override { clearColor = Vector3(1, 1, 1); }
};

TEST_F(CityAndPortraitsFrames, CityMidWindowShowsHillsTowersAndTheGreySky) {
    const auto p = frameAt(250700);  // p = 0.5
    // hills, towers and grid cover much of the frame
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 200), kFramePixels / 3);
    // the top sky band: 1 - ramp(0.5, 0.2, 1) * 31/32 of white, about 162
    const Rgb top = pixelAt(p, 2, 477);
    EXPECT_NEAR(top.r, 162, 8);
    EXPECT_EQ(top.r, top.g);
    EXPECT_EQ(top.r, top.b);
    // the background stays white until 70 % of the window
    EXPECT_EQ(clearColor.x, 1.0f);
}

TEST_F(CityAndPortraitsFrames, BackgroundIsBlackAfterTheCityAndThePortraitsGlowOnIt) {
    frameAt(262000);  // the city's last frame, p = 1
    EXPECT_EQ(clearColor.x, 0.0f);
    EXPECT_EQ(clearColor.y, 0.0f);
    EXPECT_EQ(clearColor.z, 0.0f);
    // early in the portraits' window only a few tiles are up: mostly black
    const auto early = frameAt(263000);
    EXPECT_GT(darkPixels(early, 0, 0, 640, 480, 30), kFramePixels / 2);
    // mid window the tiles add light over much of the frame, the black shows between
    const auto mid = frameAt(270650);
    EXPECT_GT(brightPixels(mid, 0, 0, 640, 480, 200), kFramePixels / 4);
    EXPECT_GT(darkPixels(mid, 0, 0, 640, 480, 30), 1000);
}

}  // namespace
