// The star burst on the recording GL.
#include <cmath>

#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/star_burst.h"
#include "tests/unit/scene_test_util.h"

namespace {

class StarBurst : public RecordingGlTest {
protected:
    // The seed is set before the init, so whatever it draws at random is the same in every test.
    // The reset after it leaves only the render's own calls to be examined.
    void SetUp() override {
        RecordingGlTest::SetUp();
        seedRandom(kInitialRandomState);
        starBurstInit();
        rgl::reset();
    }
    void TearDown() override {
        starBurstFree();
        RecordingGlTest::TearDown();
    }
};

TEST_F(StarBurst, StartsCollapsedAtTheOriginAndInvisible) {
    starBurstRender(0);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 30000u);
    for (const auto& p : v) ASSERT_TRUE(p.x == 0 && p.y == 0 && p.z == 0);
    const auto look = rgl::callsNamed("gluLookAt");
    ASSERT_EQ(look.size(), 1u);
    // gluLookAt takes eye, centre and up as three triples, so index 2 is the eye's z, 3 the
    // centre's x and 7 the up vector's y.
    EXPECT_EQ(look[0][2], -6);
    EXPECT_EQ(look[0][3], 0);
    EXPECT_EQ(look[0][7], 1);
    EXPECT_EQ(rgl::state().color[3], 0.0f);
    EXPECT_FLOAT_EQ(rgl::state().pointSize, 2.5f);
}

TEST_F(StarBurst, HalfwayIsLargestAndFullyFadedIn) {
    // p with e = sin^2(p pi / 2) = 0.5 is p = 0.5.
    starBurstRender(0.5f);
    EXPECT_NEAR(rgl::state().pointSize, 4.0f, 1e-5);
    EXPECT_NEAR(rgl::state().color[3], 0.8f, 1e-5);
}

TEST_F(StarBurst, EndsOnTheShellLookingAtTheTargetPoint) {
    starBurstRender(1);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 30000u);
    for (const auto& p : v) {
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // The slack of 1e-3 absorbs float rounding in the positions and in the square root.
        ASSERT_GE(r, 10.0f - 1e-3f);
        ASSERT_LE(r, 35.0f + 1e-3f);
    }
    const auto look = rgl::callsNamed("gluLookAt");
    // The target is itself one of the drawn points, picked by its place in drawing order, so
    // reordering the vertices breaks this check.
    const rgl::Vertex target = v[26012];
    EXPECT_NEAR(look[0][3], target.x, 1e-4);
    EXPECT_NEAR(look[0][4], target.y, 1e-4);
    EXPECT_NEAR(look[0][5], target.z, 1e-4);
    // The eye is 94 % of the way from (0, 0, -6) to 0.06 past the target in each axis.
    EXPECT_NEAR(look[0][0], 0.94 * (target.x + 0.06), 1e-3);
    // The starting z still weighs 6 %, which adds -0.36; x starts at 0 and needs no such term. A
    // target z of 10 gives -0.36 + 0.94 * 10.06 = 9.0964.
    EXPECT_NEAR(look[0][2], 0.06 * -6 + 0.94 * (target.z + 0.06), 1e-3);
}

TEST_F(StarBurst, DrawsAllItsPointsInOneBlock) {
    starBurstRender(0.7f);
    EXPECT_EQ(rgl::countCalls("glBegin"), 1);
}

}  // namespace
