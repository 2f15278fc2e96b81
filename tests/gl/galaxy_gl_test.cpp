// The greetings galaxy through Mesa.
#include <gtest/gtest.h>

#include "engine/demo.h"
#include "tests/gl/frame_util.h"

namespace {

// By window 14 the city has turned the background black.
class RealGlGalaxy : public ::testing::Test {
protected:
    void SetUp() override { clearColor = Vector3(0, 0, 0); }
    void TearDown() override { clearColor = Vector3(1, 1, 1); }
};

TEST_F(RealGlGalaxy, DustShowsMidWindow) {
    const auto p = frameAt(289000);
    EXPECT_GT(brightPixels(p, 0, 0, 640, 480, 100), 3000);
    // Brightest towards the centre of the disc.
    EXPECT_GT(brightPixels(p, 220, 190, 420, 290, 100), brightPixels(p, 0, 0, 100, 100, 100));
    EXPECT_GT(darkPixels(p, 0, 0, 640, 480, 30), 640 * 480 / 2);
}

TEST_F(RealGlGalaxy, LabelsAddLetteringLateInTheWindow) {
    // p = 0.6: no labels yet; p = 0.83: labels at full strength, same full dust.
    const auto before = frameAt(291100);
    const auto after = frameAt(296000);
    EXPECT_GT(brightPixels(after, 0, 0, 640, 480, 200), brightPixels(before, 0, 0, 640, 480, 200) + 1000);
}

}  // namespace
