// Vector and matrix math, the random generator and the progress curves.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/math.h"
#include "engine/random.h"

namespace {

void expectVec(const Vector3& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(Math, InPlaceOperatorsChangeTheirOperandAndReturnTheNewValue) {
    Vector3 a(1, 2, 3);
    const Vector3 r = (a += Vector3(10, 20, 30));
    expectVec(a, 11, 22, 33);
    expectVec(r, 11, 22, 33);
    const Vector3 s = (a *= 2.0f);
    expectVec(a, 22, 44, 66);
    expectVec(s, 22, 44, 66);
    EXPECT_FLOAT_EQ(length(Vector3(3, 4, 0)), 5.0f);
    EXPECT_FLOAT_EQ(length(Vector3()), 0.0f);
}

TEST(Math, RotationMatrix) {
    Matrix3 m;
    // A new matrix holds zeros, not the identity, so id needs setIdentity before it can serve as
    // the reference.
    for (float e : m.m) EXPECT_EQ(e, 0.0f);
    Matrix3 id;
    id.setIdentity();
    const Matrix3 r0 = m.setRotation(0, 0, 0);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(r0.m[i], id.m[i]) << i;
    // b = pi/2 maps x to z.
    expectVec(m.setRotation(0, 3.141592f / 2, 0) * Vector3(1, 0, 0), 0, 0, 1);
    // a = c = 0, b = phi: (x cos - z sin, y, x sin + z cos).
    const float phi = 0.7f;
    // The z result is about 5.11, where one float step is already near 5e-7, so the default
    // tolerance of 1e-6 would leave almost no room.
    expectVec(m.setRotation(0, phi, 0) * Vector3(2, 3, 5), 2 * std::cos(phi) - 5 * std::sin(phi), 3,
              2 * std::sin(phi) + 5 * std::cos(phi), 1e-5f);
    // The general entries, against the transposed z-y-x product.
    m.setRotation(0.3f, -1.1f, 2.2f);
    const double a = 0.3, b = -1.1, c = 2.2;
    EXPECT_NEAR(m.m[3], std::sin(a) * std::sin(b) * std::cos(c) - std::cos(a) * std::sin(c), 1e-6);
    EXPECT_NEAR(m.m[7], std::sin(c) * std::cos(a) * std::sin(b) - std::sin(a) * std::cos(c), 1e-6);
    // a *= M applies M.
    Vector3 v(1, 0, 0);
    v *= m;
    // The unit x vector picks out the first column, so entries 0, 3 and 6 show that the matrix is
    // stored row by row.
    expectVec(v, m.m[0], m.m[3], m.m[6]);
}

TEST(Random, FirstValueFromTheInitialState) {
    seedRandom(kInitialRandomState);
    // An even state s steps to 0 - (s >> 1) * 1117695901. The arithmetic is unsigned so that it
    // wraps modulo 2^32.
    const std::uint32_t expected = 0u - (93186752u >> 1) * 1117695901u;
    const float value = nextRandom();
    EXPECT_EQ(randomState, expected);
    EXPECT_EQ(value, static_cast<float>(static_cast<double>(expected) / 4294967291.0));
}

TEST(Random, ReseedingRepeatsTheSequence) {
    seedRandom(15010);
    float first[50];
    for (float& f : first) f = nextRandom();
    seedRandom(15010);
    for (float f : first) EXPECT_EQ(nextRandom(), f);
    // Odd states use the other multiplier.
    seedRandom(3);
    nextRandom();
    // 3 >> 1 is 1, so the new state is 1588635695 - 1117695901 = 470939794.
    EXPECT_EQ(randomState, 1588635695u - 1u * 1117695901u);
}

TEST(Random, BothEndsAreReachable) {
    // An even state of 0 steps to 0 again, which gives the low end exactly.
    seedRandom(0);
    EXPECT_EQ(nextRandom(), 0.0f);
    // An odd state whose successor is near 2^32 - 1: the quotient rounds to 1.
    std::uint32_t inverse = 1117695901u;  // Newton iteration for the inverse mod 2^32
    // An odd number is its own inverse modulo 8, so the start has 3 correct bits. Each round
    // doubles them: 6, 12, 24, then 48, past the 32 needed.
    for (int i = 0; i < 5; ++i) inverse *= 2u - 1117695901u * inverse;
    ASSERT_EQ(inverse * 1117695901u, 1u);
    bool found = false;
    for (std::uint32_t target = 0xFFFFFFFFu; target > 0xFFFFFF80u && !found; --target) {
        // Solves target = 1588635695 - half * 1117695901 for half, which is the odd-state step run
        // backwards.
        const std::uint32_t half = (1588635695u - target) * inverse;
        // half stands for state >> 1 and must fit in 31 bits; otherwise the shift below would drop
        // its top bit and lead to another successor.
        if ((half >> 31) != 0) continue;
        seedRandom((half << 1) | 1u);
        EXPECT_EQ(nextRandom(), 1.0f);
        EXPECT_EQ(randomState, target);
        found = true;
    }
    // Without this check the test would pass silently if the loop skipped each candidate.
    EXPECT_TRUE(found);
    // Every value of a long run stays inside 0..1.
    seedRandom(kInitialRandomState);
    for (int i = 0; i < 100000; ++i) {
        const float u = nextRandom();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

TEST(Curves, RampAndSineWindow) {
    // In an empty window the start itself still gives 0 and a value past it gives 1, with no 0 / 0
    // on the way.
    EXPECT_EQ(ramp(0.2f, 0.2f, 0.2f), 0.0f);
    EXPECT_EQ(ramp(0.21f, 0.2f, 0.2f), 1.0f);
    EXPECT_FLOAT_EQ(ramp(0.5f, 0, 2), 0.25f);
    EXPECT_EQ(ramp(-1, 0, 1), 0.0f);
    EXPECT_EQ(ramp(3, 0, 1), 1.0f);

    EXPECT_FLOAT_EQ(sineWindow(0.5f, 0, 1, 1), 1.0f);
    for (float k : {1.0f, 2.0f, 9.0f}) {
        EXPECT_EQ(sineWindow(0, 0, 1, k), 0.0f);
        EXPECT_EQ(sineWindow(1, 0, 1, k), 0.0f);
    }
    // Gain 9 holds at 1 from asin(1/9)/pi to 1 - asin(1/9)/pi.
    const float edge = static_cast<float>(std::asin(1.0 / 9.0) / 3.141592);
    EXPECT_EQ(sineWindow(edge + 1e-4f, 0, 1, 9), 1.0f);
    EXPECT_EQ(sineWindow(1 - edge - 1e-4f, 0, 1, 9), 1.0f);
    // The slope here is about 9 * pi = 28, so 0.001 outside the edge the value is about 0.97:
    // below the plateau, yet above 0.9.
    EXPECT_LT(sineWindow(edge - 1e-3f, 0, 1, 9), 1.0f);
    EXPECT_LT(sineWindow(1 - edge + 1e-3f, 0, 1, 9), 1.0f);
    EXPECT_GT(sineWindow(edge - 1e-3f, 0, 1, 9), 0.9f);
}

TEST(Curves, SphericalPoint) {
    const Vector3 p = sphericalPoint(2, 3.141592f / 2, 0);
    EXPECT_NEAR(p.x, 2, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // The second argument is the angle from the z axis, so z depends on it and the radius alone.
    const Vector3 q = sphericalPoint(3, 0.4f, 1.3f);
    EXPECT_NEAR(length(q), 3, 1e-5);
    EXPECT_NEAR(q.z, 3 * std::cos(0.4), 1e-5);
}

TEST(Timeline, WindowContainsAndProgress) {
    const SceneWindow w{17000, 40200};
    EXPECT_TRUE(windowContains(17000, w));
    EXPECT_TRUE(windowContains(40200, w));
    EXPECT_FALSE(windowContains(16999, w));
    EXPECT_FALSE(windowContains(40201, w));
    // Times outside the window clamp to 0 or 1. 28600 lies 11600 into a length of 23200, which is
    // half.
    EXPECT_EQ(windowProgress(0, w), 0.0f);
    EXPECT_EQ(windowProgress(-5, w), 0.0f);
    EXPECT_EQ(windowProgress(50000, w), 1.0f);
    EXPECT_EQ(windowProgress(28600, w), 11600.0f / 23200.0f);
}

}  // namespace
