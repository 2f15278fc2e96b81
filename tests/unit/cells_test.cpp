// The cells at the cluster points on the recording GL.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/demo.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/cells.h"
#include "scenes/credits_cluster.h"
#include "tests/unit/scene_test_util.h"

namespace {

// Seeds the generator before both inits, so the points, wave tables and nuclei are the same in
// each run.
constexpr std::uint32_t kStart = 987654321u;
// This is 2 * 3.141592, slightly under the true value. The rim test wraps its expected angles by
// it, and after three turns the gap to rimAngle's finer constant is about 4e-6, far inside the
// 1e-4 tolerance.
constexpr double kTwoPi = 6.283184;

// The angle of (sin a, cos a) in 0 ... 2 pi.
double rimAngle(const rgl::Vertex& v) {
    // The arguments are swapped from the usual (y, x) because the sine is in x: a vertex at (1, 0)
    // gives a quarter turn.
    const double a = std::atan2(v.x, v.y);
    // atan2 answers in -pi ... pi, so the left half comes out negative and is moved up a turn:
    // (-1, 0) goes from -pi/2 to 3 pi/2.
    return a < 0 ? a + 2 * 3.14159265358979 : a;
}

class Cells : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        seedRandom(kStart);
        creditsClusterInit();
        cellsInit();
        // Drops what the inits recorded, so that call and block indices in the tests start at the
        // first render.
        rgl::reset();
    }
    void TearDown() override {
        cellsFree();
        creditsClusterFree();
        RecordingGlTest::TearDown();
    }
};

TEST_F(Cells, EachCellSitsOnItsClusterPointAndTheCloudContracts) {
    for (float p : {0.0f, 0.5f, 1.0f}) {
        rgl::reset();
        cellsRender(p);
        // glTranslatef(0, 0, -5), then one per cell.
        const auto moves = rgl::callsNamed("glTranslatef");
        // Stops here on a wrong count, since the loop below indexes up to moves[100].
        ASSERT_EQ(moves.size(), 101u);
        // The factor falls from 1 at p = 0 through about 0.912 at p = 0.5 to 0.7 at p = 1.
        const double spread = 0.7 + 0.3 * std::cos(p * 0.5 * 3.141592);
        for (int i = 0; i < kClusterCount; ++i) {
            const Vector3& anchor = clusterPositions()[i];
            ASSERT_NEAR(moves[std::size_t(i) + 1][0], spread * anchor.x, 1e-5) << p << " " << i;
            ASSERT_NEAR(moves[std::size_t(i) + 1][2], spread * anchor.z, 1e-5) << p << " " << i;
        }
    }
}

TEST_F(Cells, FadesAreZeroAtBothEndsAndTheNucleusRestsAtTheStart) {
    for (float p : {0.0f, 1.0f}) {
        rgl::reset();
        cellsRender(p);
        for (const auto& c : rgl::callsNamed("glColor4f")) ASSERT_EQ(c[3], 0) << p;
    }
    // p = 0: no wobble, so no nucleus turns.
    rgl::reset();
    cellsRender(0);
    for (const auto& r : rgl::callsNamed("glRotatef")) ASSERT_EQ(r[0], 0);
    // Mid-window cell 0 (q = 0) still rests; cell 99 turns by sin(17) p 7 40 degrees.
    rgl::reset();
    cellsRender(0.5f);
    const auto turns = rgl::callsNamed("glRotatef");
    // One turn per cell, so the index into turns is the cell number.
    ASSERT_EQ(turns.size(), 100u);
    EXPECT_EQ(turns[0][0], 0);
    EXPECT_NEAR(turns[99][0], std::sin(17.0) * 0.5 * 7 * 40, 1e-3);
    const auto colours = rgl::callsNamed("glColor4f");
    // Four colours per cell for its eight blocks, so the first four entries all belong to cell 0.
    ASSERT_EQ(colours.size(), 400u);
    EXPECT_EQ(colours[0][3], 1);                 // body
    EXPECT_NEAR(colours[1][3], 0.8, 1e-6);       // membranes
    EXPECT_NEAR(colours[2][3], 0.1, 1e-6);       // nucleus fill
    EXPECT_NEAR(colours[3][3], 0.7, 1e-6);       // nucleus outline and specks
}

TEST_F(Cells, EveryCellIsABodyTwoMembranesANucleusAndThreeSpecks) {
    cellsRender(0.3f);
    const auto b = rgl::blocks();
    ASSERT_EQ(b.size(), 800u);
    const GLenum kinds[8] = {GL_TRIANGLE_FAN, GL_LINE_STRIP, GL_LINE_STRIP, GL_TRIANGLE_FAN,
                             GL_LINE_LOOP,    GL_LINE_LOOP,  GL_LINE_LOOP,  GL_LINE_LOOP};
    // One cell adds up to 3 * 64 + 2 * 32 + 3 * 7 = 277 vertices, which over 100 cells gives the
    // 27700 checked at the end.
    const std::size_t sizes[8] = {64, 64, 64, 32, 32, 7, 7, 7};
    for (std::size_t k = 0; k < b.size(); ++k) {
        ASSERT_EQ(b[k].primitive, kinds[k % 8]) << k;
        ASSERT_EQ(b[k].vertices.size(), sizes[k % 8]) << k;
    }
    EXPECT_EQ(rgl::vertexCount(), 27700u);
}

TEST_F(Cells, TheRimAngleRunsOnThroughAllThreeRims) {
    cellsRender(0.3f);
    const auto b = rgl::blocks();
    // A full turn over 63 steps, so vertex 63 of a 64-point rim lands back on vertex 0's angle.
    const double step = 0.09973308;
    // The second cell shows that the running angle starts again at 0 for each body instead of
    // carrying over from the cell before.
    for (std::size_t cell : {std::size_t(0), std::size_t(57)}) {
        const rgl::Block& body = b[cell * 8];
        const rgl::Block& outer = b[cell * 8 + 1];
        const rgl::Block& inner = b[cell * 8 + 2];
        EXPECT_NEAR(rimAngle(body.vertices[0]), 0, 1e-5);
        EXPECT_NEAR(rimAngle(body.vertices[1]), step, 1e-5);
        EXPECT_NEAR(rimAngle(outer.vertices[0]), std::fmod(64 * step, kTwoPi), 1e-4);
        // The count goes on from the outer rim: 128 steps are two turns of 63 and 2 more, about
        // 0.1995. Step 191 is one turn further and has the same angle.
        EXPECT_NEAR(rimAngle(inner.vertices[0]), std::fmod(128 * step, kTwoPi), 1e-4);
        EXPECT_NEAR(rimAngle(inner.vertices[63]), std::fmod(191 * step, kTwoPi), 1e-4);
        // The outer rim and the body share the wave table: same radius at the same m.
        for (std::size_t m = 0; m < 64; m += 9) {
            const double rb = std::hypot(body.vertices[m].x, body.vertices[m].y);
            const double ro = std::hypot(outer.vertices[m].x, outer.vertices[m].y);
            const double ri = std::hypot(inner.vertices[m].x, inner.vertices[m].y);
            EXPECT_NEAR(rb, ro, 1e-6);
            EXPECT_NEAR(ri, rb * 0.07 / 0.09, 1e-6);
            EXPECT_GE(rb, 0.09 * 0.7 - 1e-6);
            EXPECT_LE(rb, 0.09 * 1.3 + 1e-6);
        }
    }
}

TEST_F(Cells, NucleiAreNeverWiderThanTallAndSpecksStayInsideTheCell) {
    cellsRender(0.6f);
    const auto b = rgl::blocks();
    for (std::size_t cell = 0; cell < 100; ++cell) {
        const rgl::Block& fill = b[cell * 8 + 3];
        // The ellipse is symmetric, so its vertices average to the nucleus offset.
        double cx = 0, cy = 0;
        for (const auto& v : fill.vertices) cx += v.x, cy += v.y;
        cx /= 32, cy /= 32;
        ASSERT_LE(std::fabs(cx), 0.035 + 1e-6);
        ASSERT_LE(std::fabs(cy), 0.035 + 1e-6);
        double halfWidth = 0, halfHeight = 0;
        for (const auto& v : fill.vertices) {
            halfWidth = std::fmax(halfWidth, std::fabs(v.x - cx));
            halfHeight = std::fmax(halfHeight, std::fabs(v.y - cy));
            ASSERT_EQ(v.z, 0.0f);
        }
        ASSERT_NEAR(halfHeight, 0.02, 1e-6);
        // The 32 vertices need not hit the ellipse's widest point, so the lower bound is eased by
        // the cosine of one step between them, to about 0.00785.
        ASSERT_GE(halfWidth, 0.008 * std::cos(2 * 3.141592 / 32) - 1e-6);
        ASSERT_LE(halfWidth, 0.016 + 1e-6);
        // The outline repeats the fill.
        ASSERT_EQ(b[cell * 8 + 4].vertices.back().x, fill.vertices.back().x);
        for (std::size_t k = 5; k < 8; ++k) {
            // 0.061 is below 0.063, the smallest body radius the rim test allows (0.09 * 0.7), so
            // a speck stays inside even where the rim dips furthest.
            for (const auto& v : b[cell * 8 + k].vertices) ASSERT_LE(std::hypot(v.x, v.y), 0.056 + 0.005 + 1e-6);
        }
    }
}

TEST_F(Cells, LeavesItsTranslationInTheModelview) {
    cellsRender(0.5f);
    // Element 14 is the z translation of a column-major matrix. The value -5 shows that the
    // per-cell moves are undone while the scene's own first translation stays.
    EXPECT_EQ(rgl::state().modelview.back()[14], -5.0f);
}

}  // namespace
