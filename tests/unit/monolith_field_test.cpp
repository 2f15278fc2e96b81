// The grid field with monolith on the recording GL.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/curves.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/monolith_field.h"
#include "tests/unit/scene_test_util.h"

namespace {

// A vertex with the colour current when it was sent and the primitive it belongs to.
struct ColouredVertex {
    rgl::Vertex v;
    float r, g, b, a;
    GLenum primitive;
};

// Every vertex of the log, flattened out of its block.
std::vector<ColouredVertex> colouredVertices() {
    std::vector<ColouredVertex> out;
    for (const rgl::Block& b : rgl::blocks()) {
        for (std::size_t i = 0; i < b.vertices.size(); ++i) {
            // Colours run parallel to vertices within a block, so one index serves both. Send
            // order is kept across blocks, and the tests below index by it.
            const rgl::Colour& c = b.colours[i];
            out.push_back({b.vertices[i], c[0], c[1], c[2], c[3], b.primitive});
        }
    }
    return out;
}

// Filtering keeps the send order, so index arithmetic still holds within one kind of primitive.
std::vector<ColouredVertex> only(const std::vector<ColouredVertex>& all, GLenum primitive) {
    std::vector<ColouredVertex> out;
    for (const auto& v : all) {
        if (v.primitive == primitive) out.push_back(v);
    }
    return out;
}

// Generator state after which the next draw is exactly 1.0f.
constexpr std::uint32_t kBeforeExactOne = 3011026282u;

class MonolithField : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        // Seeding comes before init, so that each test sets the scene up from the same generator
        // state.
        seedRandom(kInitialRandomState);
        monolithFieldInit();
        // Drops whatever init logged; the call and vertex counts in the tests then cover rendering
        // alone.
        rgl::reset();
    }
    void TearDown() override {
        monolithFieldFree();
        RecordingGlTest::TearDown();
    }
    // Wire-grid vertices of the first 6400 line vertices: grid point (i, j) is the
    // first of its four.
    static const ColouredVertex& gridVertex(const std::vector<ColouredVertex>& lines, int i, int j) {
        // Row i sets z and column j sets x, with 40 columns to a row: point (20, 20) starts at (20
        // * 40 + 20) * 4 = 3280.
        return lines[static_cast<std::size_t>((i * 40 + j) * 4)];
    }
};

TEST(MonolithFieldColours, AnExactOneDrawPicksBlackAndSkipsTheTints) {
    seedRandom(kBeforeExactOne);
    // A draw of 1.0 gives trunc(3 * 1.0) = 3, one past the last palette entry, so it needs a
    // colour of its own.
    EXPECT_EQ(drawBlossomColour().x, 0.0f);
    EXPECT_EQ(randomState, advanceRandom(kBeforeExactOne, 1));

    // An ordinary pick: palette entry trunc(3 pick) plus 0.1 of each of three tint draws.
    const std::uint32_t start = 777u;
    seedRandom(start);
    const float pick = nextRandom();
    // A braced list is evaluated left to right, which ties the second, third and fourth draws to
    // x, y and z.
    const float tint[3] = {nextRandom(), nextRandom(), nextRandom()};
    const float palette[3][3] = {{0.9f, 0.15f, 0.07f}, {0.9f, 0.8f, 0.15f}, {0.9f, 0.9f, 0.9f}};
    const auto index = static_cast<std::size_t>(3.0f * pick);
    // Rewinding to the same state hands the function the four draws just taken by hand.
    seedRandom(start);
    const Vector3 c = drawBlossomColour();
    EXPECT_EQ(randomState, advanceRandom(start, 4));
    EXPECT_FLOAT_EQ(c.x, palette[index][0] + 0.1f * tint[0]);
    EXPECT_FLOAT_EQ(c.y, palette[index][1] + 0.1f * tint[1]);
    EXPECT_FLOAT_EQ(c.z, palette[index][2] + 0.1f * tint[2]);
}

TEST(MonolithFieldFlow, SinePlusCosinePerComponent) {
    const Vector3 zero = flowField(Vector3(0, 0, 0), 0);
    EXPECT_FLOAT_EQ(zero.x, 1.0f);
    EXPECT_FLOAT_EQ(zero.y, 1.0f);
    EXPECT_FLOAT_EQ(zero.z, 1.0f);
    // The second argument enters every term scaled by 4.2, so 0.3 becomes q = 1.26.
    const double x = 0.5, y = -1, z = 2, q = 4.2 * 0.3;
    const Vector3 f = flowField(Vector3(0.5f, -1, 2), 0.3f);
    EXPECT_NEAR(f.x, std::sin(0.7 * 8 * x + 6 * q) + std::cos(0.7 * (5 * x + 7 * y) + 5 * q), 1e-5);
    EXPECT_NEAR(f.y, std::sin(0.7 * (4 * y + 5.5 * z) + 4 * q) + std::cos(0.7 * (0.4 * z * y + 5 * y + 7 * x) + 3 * q),
                1e-5);
    EXPECT_NEAR(f.z, std::sin(0.7 * (11 * z + 12 * y) + 5 * q) + std::cos(0.7 * (6 * x + 7 * y) + 3 * q), 1e-5);
}

TEST_F(MonolithField, GridWeightsFallOffToZeroOutsideTheCircle) {
    // Full fade: every grid vertex carries its weight as alpha.
    monolithFieldRender(0.5f);
    const auto lines = only(colouredVertices(), GL_LINES);
    // 1600 grid points send two segments of two ends each, and 20000 streaks send two ends each.
    // The later indexing relies on this split.
    ASSERT_EQ(lines.size(), 6400u + 40000u);
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const ColouredVertex& g = gridVertex(lines, i, j);
            ASSERT_NEAR(g.v.x, 0.3f * static_cast<float>(j - 20), 1e-5) << i << "," << j;
            ASSERT_NEAR(g.v.z, 0.3f * static_cast<float>(i - 20), 1e-5);
            ASSERT_GE(g.v.y, 0.0f);
            ASSERT_LE(g.v.y, 0.03f);
            ASSERT_EQ(g.r, 0.2f);
            // Back to cell units: a height of at most 0.03 is at most 0.1 of a cell, so L is
            // nearly the flat distance.
            const float dx = static_cast<float>(j - 20), dz = static_cast<float>(i - 20), dy = g.v.y / 0.3f;
            const float L = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Points within 1e-4 of the radius meet neither check, since rounding could put them
            // on either side.
            if (L > 20.0f + 1e-4f) {
                ASSERT_EQ(g.a, 0.0f) << i << "," << j;
            }
            if (L < 20.0f - 1e-4f) {
                // At L = 10 the falloff is 0.5 * 0.5 = 0.25, so alpha must lie between 0.125 and
                // 0.3.
                const float falloff = (1 - L / 20) * (1 - L / 20);
                ASSERT_GE(g.a, falloff * 0.5f - 1e-5f) << i << "," << j;
                ASSERT_LE(g.a, falloff * 1.2f + 1e-5f) << i << "," << j;
            }
        }
    }
    // Index 0 lies 20 cells from the centre but index 39 only 19, so just the first row and column
    // reach zero weight.
    for (int k = 0; k < 40; ++k) {
        EXPECT_EQ(gridVertex(lines, 0, k).a, 0.0f);
        EXPECT_EQ(gridVertex(lines, k, 0).a, 0.0f);
    }
    EXPECT_GT(gridVertex(lines, 39, 20).a, 0.0f);
    // The height can put the centre point up to 0.1 cell away, and (1 - 0.1 / 20)^2 is about 0.99.
    EXPECT_GE(gridVertex(lines, 20, 20).a, 0.5f * 0.99f);
    // The wrap-around: the row segment of column 39 runs back to column 0.
    const auto& wrapEnd = lines[static_cast<std::size_t>((20 * 40 + 39) * 4 + 1)];
    // Without the wrap this end would lie one cell further on, at x = 0.3 * 20 = 6.
    EXPECT_NEAR(wrapEnd.v.x, -6.0f, 1e-5);
    EXPECT_EQ(wrapEnd.a, 0.0f);
}

TEST_F(MonolithField, StartSendsGridAndStreaksInvisibleFromTheStartCamera) {
    monolithFieldRender(0);
    const auto all = colouredVertices();
    ASSERT_EQ(all.size(), 6400u + 40000u);
    for (const auto& v : all) ASSERT_EQ(v.a, 0.0f);
    EXPECT_EQ(rgl::countCalls("glBegin"), 2);
    EXPECT_EQ(rgl::countCalls("glPointSize"), 0);
    const auto look = rgl::callsNamed("gluLookAt");
    ASSERT_EQ(look.size(), 1u);
    // Eye, centre and up vector, in the argument order of gluLookAt.
    const double expected[9] = {-0.6, 0.4, -5, 0.4, 0.2, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(look[0][i], expected[i], 1e-6) << i;

    // Streaks at h = 0: streak k is k/20000 along its line; streak 0 starts at
    // z = -3 just above the centre, the others travel from z = 3 to -3 within
    // |x| <= 3.5 and 0 <= y <= 1.75, each bent by at most 0.02.
    const ColouredVertex& first = all[6400];
    EXPECT_NEAR(first.v.z, -3.0f, 1e-6);
    EXPECT_LE(std::fabs(first.v.x), 0.2f);
    EXPECT_GE(first.v.y, 0.4f);
    EXPECT_LE(first.v.y, 0.65f);
    // Starts at 1 because streak 0 is already at z = -3, where the formula would give 3.
    for (int k = 1; k < 20000; ++k) {
        const rgl::Vertex& P = all[static_cast<std::size_t>(6400 + 2 * k)].v;
        const rgl::Vertex& Q = all[static_cast<std::size_t>(6400 + 2 * k + 1)].v;
        // Streak 5000 is a quarter of the way along: 3 - 6 * 0.25 = 1.5.
        ASSERT_NEAR(P.z, 3.0f - 6.0f * static_cast<float>(k) / 20000.0f, 1e-4) << k;
        ASSERT_LE(std::fabs(P.x), 3.5f) << k;
        ASSERT_GE(P.y, 0.0f);
        ASSERT_LE(P.y, 1.75f);
        ASSERT_LE(std::fabs(Q.x - P.x), 0.02f + 1e-6f);
        ASSERT_LE(std::fabs(Q.z - P.z), 0.02f + 1e-6f);
    }
}

TEST_F(MonolithField, OnlyStreaksWithinTheHalfDiscShow) {
    monolithFieldRender(0.5f);
    const auto lines = only(colouredVertices(), GL_LINES);
    ASSERT_EQ(lines.size(), 6400u + 40000u);
    int visible = 0, outside = 0;
    for (int k = 1; k < 20000; ++k) {
        const ColouredVertex& P = lines[static_cast<std::size_t>(6400 + 2 * k)];
        ASSERT_EQ(P.r, 0.2f);
        // Weight (1 - L/3.5)^2 raised to 0.3 vanishes outside radius 3.5.
        if (std::sqrt(P.v.x * P.v.x + P.v.y * P.v.y) > 3.5f + 1e-4f) {
            ++outside;
            ASSERT_EQ(P.a, 0.0f) << k;
        } else if (P.a > 0) {
            ++visible;
        }
    }
    // Both counts need a floor, or the loop could pass without meeting a streak outside the disc
    // or a visible one inside it.
    EXPECT_GT(outside, 500);
    EXPECT_GT(visible, 10000);
}

TEST_F(MonolithField, EndSendsGroundSlabAndAllBlossomsInvisibleAndSwingsAway) {
    // Cleared beforehand, so the check after rendering shows that the scene turns depth writes on
    // itself.
    rgl::state().depthMask = false;
    monolithFieldRender(1);
    const auto all = colouredVertices();
    // Only the grid's lines remain; the 40000 streak vertices are no longer sent.
    EXPECT_EQ(only(all, GL_LINES).size(), 6400u);
    // The ground takes four vertices for each of 1600 cells, and the slab four for each of six
    // faces.
    EXPECT_EQ(only(all, GL_QUADS).size(), 6400u + 24u);
    EXPECT_EQ(only(all, GL_POINTS).size(), 12000u);
    for (const auto& v : all) ASSERT_EQ(v.a, 0.0f);
    EXPECT_TRUE(rgl::state().depthMask);
    const auto look = rgl::callsNamed("gluLookAt");
    ASSERT_EQ(look.size(), 1u);
    EXPECT_NEAR(look[0][0], -2.6, 1e-5);
    EXPECT_NEAR(look[0][2], -1, 1e-5);
    // The target swings on a radius of 50: x is about -6.7 and z about 49.5, far from the start
    // target at z = 0.
    EXPECT_NEAR(look[0][3], 0.4 - 50 * std::sin(3.0), 1e-4);
    EXPECT_NEAR(look[0][4], 0.7 - 5 * std::sin(2.0), 1e-4);
    EXPECT_NEAR(look[0][5], -50 * std::cos(3.0), 1e-4);
    EXPECT_NEAR(look[0][8], -0.2, 1e-6);
}

TEST_F(MonolithField, SlabFadesInBetweenThirtyEightAndFortyPercent) {
    struct Case {
        float p;
        bool drawn;
        float alpha;
    };
    // Alpha ramps as (p - 0.38) / 0.02, so 0.39 gives 0.5, and it holds at 1 from 0.4 on. At zero
    // the slab is not sent at all.
    for (const Case c : {Case{0.38f, false, 0}, Case{0.39f, true, 0.5f}, Case{0.4f, true, 1}, Case{0.45f, true, 1}}) {
        rgl::reset();
        monolithFieldRender(c.p);
        // Before the ground ramp starts the slab is the only quad block.
        const auto quads = only(colouredVertices(), GL_QUADS);
        ASSERT_EQ(quads.size(), c.drawn ? 24u : 0u) << c.p;
        if (!c.drawn) continue;
        EXPECT_NEAR(quads[0].a, c.alpha, 1e-4) << c.p;
        EXPECT_NEAR(quads[0].v.y, -0.007f, 1e-6);
        // Vertex 4 opens the second face, which here starts at the top, 0.9 above the base.
        EXPECT_NEAR(quads[4].v.y, 0.9f - 0.007f, 1e-6);
        EXPECT_TRUE(rgl::state().depthMask);
    }
}

TEST_F(MonolithField, BlossomsSpreadFromTheCentreInIndexOrder) {
    monolithFieldRender(0.7f);
    EXPECT_TRUE(only(colouredVertices(), GL_POINTS).empty());

    rgl::reset();
    monolithFieldRender(0.8f);
    const auto half = only(colouredVertices(), GL_POINTS);
    // Halfway from 0.7 to 0.9 half of the 12000 points are out; float rounding may cost the last
    // one.
    EXPECT_GE(half.size(), 5999u);
    EXPECT_LE(half.size(), 6000u);

    rgl::reset();
    monolithFieldRender(0.9f);
    const auto points = only(colouredVertices(), GL_POINTS);
    ASSERT_EQ(points.size(), 12000u);
    const float fade = sineWindow(0.9f, 0, 1, 10);
    for (std::size_t n = 0; n < points.size(); ++n) {
        const ColouredVertex& pt = points[n];
        // Integer division puts six consecutive points in one group: n = 13 gives m = 2, and the
        // last group is 1999.
        const float m = static_cast<float>(n / 6);
        ASSERT_EQ(pt.v.y, 0.0f);
        // The allowed radius grows with the group, from 0.03 at m = 0 to about 6.03 at m = 1999.
        ASSERT_LE(std::sqrt(pt.v.x * pt.v.x + pt.v.z * pt.v.z), 0.003f * m + 0.03f + 1e-4f) << n;
        ASSERT_NEAR(pt.a, fade * (1 - m / 2000) * 0.6f, 1e-5) << n;
        // Red, yellow or white, tinted by up to 0.1.
        ASSERT_GE(pt.r, 0.9f);
        ASSERT_LE(pt.r, 1.0f);
        // Each bound is a palette value plus the 0.1 tint and a small margin: red has green up to
        // 0.25 and blue up to 0.17, yellow has blue up to 0.25.
        const bool red = pt.g < 0.26f && pt.b < 0.18f, yellow = pt.g >= 0.8f && pt.b < 0.26f,
                   white = pt.g >= 0.9f && pt.b >= 0.9f;
        ASSERT_TRUE(red || yellow || white) << n;
    }
    EXPECT_EQ(rgl::state().pointSize, 3.0f);
}

}  // namespace
