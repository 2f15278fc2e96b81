// The shared builders on the recording GL: their vertex streams and the state they leave.
#include <cmath>

#include "engine/gl.h"
#include "geometry/bezier.h"
#include "geometry/geometry.h"
#include "tests/unit/gl_fixture.h"

namespace {

using Geometry = RecordingGlTest;

// Checks the shared geometry helpers against values worked out by hand. Interpolation and the
// Bezier curve are plain arithmetic and need no GL, while the view axes and the drawing helpers
// run on the recording fixture, which supplies the matrix they read or captures the vertices,
// colours and calls they emit. Vertices are compared here per component within a tolerance,
// because the rotated and trigonometric results are not exact. Successive draws add to one
// recording, so a test with several shapes either indexes past the first or resets in between.
// Zero and negative sizes are covered as well as ordinary ones.
void expectVertex(const rgl::Vertex& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(Lerp, EndsMidpointAndExtrapolation) {
    const Vector3 a(1, -2, 3), b(5, 6, -7);
    const Vector3 at0 = lerpVector(a, b, 0), at1 = lerpVector(a, b, 1), mid = lerpVector(a, b, 0.5f);
    EXPECT_EQ(at0.x, a.x); EXPECT_EQ(at0.y, a.y); EXPECT_EQ(at0.z, a.z);
    EXPECT_EQ(at1.x, b.x); EXPECT_EQ(at1.y, b.y); EXPECT_EQ(at1.z, b.z);
    // Each component is the average of its ends: (1 + 5) / 2 = 3, (-2 + 6) / 2 = 2 and (3 - 7) / 2
    // = -2.
    EXPECT_FLOAT_EQ(mid.x, 3); EXPECT_FLOAT_EQ(mid.y, 2); EXPECT_FLOAT_EQ(mid.z, -2);
    // The weight is not clamped to 0 ... 1: a weight of 2 goes as far beyond b as b is from a.
    const Vector3 two = lerpVector(Vector3(), Vector3(1, 1, 1), 2);
    EXPECT_EQ(two.x, 2); EXPECT_EQ(two.y, 2); EXPECT_EQ(two.z, 2);
}

TEST(Bezier, BernsteinFormWithoutClamping) {
    QuadraticBezier q;
    // A curve that was never set must still be usable, with its control points at the origin.
    EXPECT_EQ(q.pointAt(0.3f).x, 0.0f);
    q.set(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
    const Vector3 m = q.pointAt(0.5f);
    // At t = 0.5 the weights are 1/4, 1/2 and 1/4, so the end point gives x = 0.25 and the middle
    // point y = 0.5. The curve does not pass through its middle control point.
    EXPECT_FLOAT_EQ(m.x, 0.25f); EXPECT_FLOAT_EQ(m.y, 0.5f); EXPECT_FLOAT_EQ(m.z, 0.0f);
    q.set(Vector3(1, 2, 3), Vector3(-4, 5, 6), Vector3(7, -8, 9));
    const Vector3 s = q.pointAt(0), e = q.pointAt(1), far = q.pointAt(2);
    EXPECT_EQ(s.x, 1); EXPECT_EQ(s.y, 2); EXPECT_EQ(s.z, 3);
    EXPECT_EQ(e.x, 7); EXPECT_EQ(e.y, -8); EXPECT_EQ(e.z, 9);
    // t = 2: p0 - 4 p1 + 4 p2
    EXPECT_FLOAT_EQ(far.x, 1 + 16 + 28); EXPECT_FLOAT_EQ(far.y, 2 - 20 - 32); EXPECT_FLOAT_EQ(far.z, 3 - 24 + 36);
}

TEST_F(Geometry, ViewAxesFollowTheModelview) {
    Vector3 r, u, b;
    getViewAxes(r, u, b);
    // With the identity matrix the view axes are the coordinate axes themselves.
    EXPECT_EQ(r.x, 1); EXPECT_EQ(u.y, 1); EXPECT_EQ(b.z, 1);
    glTranslatef(4, 5, 6);
    glRotatef(90, 0, 1, 0);
    getViewAxes(r, u, b);
    // The axes are the rows of the rotation part of the modelview, not its columns: columns would
    // give (0, 0, -1) here. The translation by (4, 5, 6) must leave no trace.
    expectVertex({r.x, r.y, r.z}, 0, 0, 1);
    expectVertex({u.x, u.y, u.z}, 0, 1, 0);
    expectVertex({b.x, b.y, b.z}, -1, 0, 0);
    // One matrix read per call shows that the axes are fetched afresh and follow later changes.
    EXPECT_EQ(rgl::countCalls("glGetFloatv"), 2);
}

TEST_F(Geometry, CircleHasFortyEightVerticesAndClosesOnItself) {
    drawCircleOutline(Vector3(0, 0, 0), 1);
    // A disc of radius 0 still emits its full 48 vertices, all on the centre.
    drawDisc(Vector3(1, 2, 3), 0);
    const auto begins = rgl::callsNamed("glBegin");
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[0][0], GL_LINE_STRIP);
    EXPECT_EQ(begins[1][0], GL_POLYGON);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 96u);
    expectVertex(v[0], 0, 1, 0);
    // 48 vertices span 47 steps. Twelve of them make about 1.604 radians, just past a quarter
    // turn, measured from the top and towards +x.
    const float theta = 12.0f * 6.283184f / 47.0f;
    expectVertex(v[12], std::sin(theta), std::cos(theta), 0);
    // The tolerance is wider because 6.283184 falls about 1.3e-6 short of a full turn, which
    // already exceeds the default 1e-6.
    expectVertex(v[47], 0, 1, 0, 1e-5f);
    for (int i = 48; i < 96; ++i) expectVertex(v[static_cast<std::size_t>(i)], 1, 2, 3);
    // A negative radius mirrors the circle through its centre.
    rgl::reset();
    drawCircleOutline(Vector3(0, 0, 0), -2);
    expectVertex(rgl::vertices()[0], 0, -2, 0);
    // The outline sets no colour of its own and is drawn in whatever colour the caller left
    // current.
    EXPECT_EQ(rgl::countCalls("glColor4f"), 0);
}

TEST_F(Geometry, BillboardCornersAndTextureCoordinates) {
    drawBillboardQuad(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), 1);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 4u);
    // Corners are the centre plus or minus each axis times the half-size, starting at the lower
    // left and going anticlockwise. A half-size of 1 gives a side of 2.
    expectVertex(v[0], -1, -1, 0);
    expectVertex(v[1], 1, -1, 0);
    expectVertex(v[2], 1, 1, 0);
    expectVertex(v[3], -1, 1, 0);
    const auto st = rgl::callsNamed("glTexCoord2f");
    const float expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(st[static_cast<std::size_t>(k)][0], expected[k][0]);
        EXPECT_EQ(st[static_cast<std::size_t>(k)][1], expected[k][1]);
    }
    // Each texture coordinate comes right before its vertex.
    const auto& c = rgl::calls();
    // GL attaches the current texture coordinate when a vertex is issued, so the opposite order
    // would shift each coordinate to the next corner.
    EXPECT_TRUE(c[1].is("glTexCoord2f"));
    EXPECT_TRUE(c[2].is("glVertex3f"));
    // A negative half-size turns the quad by 180 degrees.
    rgl::reset();
    drawBillboardQuad(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), -1);
    expectVertex(rgl::vertices()[0], 1, 1, 0);
}

TEST_F(Geometry, SlabFacesColoursAndExtent) {
    drawStandingSlab(Vector3(0, 0, 0), 0.5f, 1);
    // All six faces share one glBegin, giving 6 * 4 = 24 vertices.
    EXPECT_EQ(rgl::countCalls("glBegin"), 1);
    const auto colours = rgl::callsNamed("glColor4f");
    // Three colours serve six faces, since a colour stays current until the next one is set.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[0][0]), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[1][0]), 0.14f);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[2][0]), 0.2f);
    for (const auto& c : colours) EXPECT_FLOAT_EQ(static_cast<float>(c[3]), 0.5f);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 24u);
    // The bounds start far outside the slab so that the first vertex replaces them. The result
    // shows a slab 0.4 wide, 0.9 high and 0.1 deep that stands on the base point and is centred on
    // it in x and z.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& p : v) {
        const float q[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
    }
    EXPECT_FLOAT_EQ(lo[0], -0.2f); EXPECT_FLOAT_EQ(hi[0], 0.2f);
    EXPECT_FLOAT_EQ(lo[1], 0.0f); EXPECT_FLOAT_EQ(hi[1], 0.9f);
    EXPECT_FLOAT_EQ(lo[2], -0.05f); EXPECT_FLOAT_EQ(hi[2], 0.05f);
    // Face 3 (x = -0.2 s): B(-,-), B(-,+), T(-,+), T(-,-).
    expectVertex(v[8], -0.2f, 0, -0.05f);
    // Faces are counted from 1, so face 3 starts at vertex (3 - 1) * 4 = 8 and face 5 at 16.
    expectVertex(v[9], -0.2f, 0, 0.05f);
    expectVertex(v[10], -0.2f, 0.9f, 0.05f);
    expectVertex(v[11], -0.2f, 0.9f, -0.05f);
    // Face 5 starts at the top: T(-,-), B(-,-).
    expectVertex(v[16], -0.2f, 0.9f, -0.05f);
    expectVertex(v[17], -0.2f, 0, -0.05f);
    // Size 0 collapses to the base point.
    rgl::reset();
    drawStandingSlab(Vector3(1, 2, 3), 0, 0);
    for (const auto& p : rgl::vertices()) expectVertex(p, 1, 2, 3);
}

}  // namespace
