// The GL 1.x layer on the recording GLES: what it batches, when it draws, what
// it answers itself, and what GLU hands to GLES.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/gl1/gl1.h"
#include "engine/gl1/gl1_textures.h"
#include "tests/gl1/recording_gles.h"

namespace {

// One batched vertex as the layer lays it out.
struct Drawn {
    // Position after the matrices and before the divide by w, so the tests reach window pixels
    // with (x / w + 1) times half the viewport.
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
    // In window pixels: a smoothed point keeps its centre in the first two and its squared radius
    // in the third; a line keeps its first end in the first two.
    float shape[4];
    // Kind is 0 for plain triangles and square points, 1 for discs and 2 for smoothed lines.
    // Texture is 0 for none, 1 + unit for colour textures and above 4 for alpha ones. Blend is 0
    // when GLES does the blending as asked, otherwise a number from 1 to 5 for the way the vertex
    // itself asks to blend.
    float kind, halfWidth, texture, blend;
};
// The copy in verticesOf takes raw floats, so padding or an added field here would shift every
// later vertex.
static_assert(sizeof(Drawn) == 18 * sizeof(float), "layout of the layer's vertices");

// Cuts the recorded float stream into vertices of 18 floats, in the order they were batched; three
// in a row make a triangle.
std::vector<Drawn> verticesOf(const rgles::Draw& d) {
    std::vector<Drawn> out(d.floats.size() / 18);
    for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], &d.floats[i * 18], sizeof(Drawn));
    return out;
}

// Draws what is batched and returns it (empty when nothing was drawn).
std::vector<Drawn> flushed() {
    // The count taken beforehand tells a new draw from an old one: with an empty batch nothing is
    // added, and the last recorded draw would belong to earlier calls. What a state change has
    // already drawn is not returned either.
    const std::size_t before = rgles::draws().size();
    gl1::flush();
    return rgles::draws().size() > before ? verticesOf(rgles::draws().back()) : std::vector<Drawn>();
}

// Gives each test a newly started layer over the recording GLES. The record is cleared after init,
// so that searches find the test's own calls and not those of starting up.
class Gl1Layer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl1::init(rgles::lookup));
        rgles::clear();
        gl1::resetStats();
    }
    void TearDown() override { gl1::shutdown(); }
};

struct Xy {
    float x, y;
};

// Each side value is twice the signed area of p with one edge. The point is outside when the signs
// are mixed, so either winding works and the border counts as inside. For (0, 0), (0.5, 0), (0,
// 0.5) and p = (0.1, 0.1) the values are 0.05, 0.15 and 0.05: inside.
bool insideTriangle(Xy p, Xy a, Xy b, Xy c) {
    auto side = [](Xy u, Xy v, Xy q) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// ------------------------------------------------------------------ primitives

struct FillCase {
    GLenum mode;
    std::vector<Xy> vertices;
    // How many triangles the mode must give: a strip, fan or polygon of n vertices gives n - 2, so
    // five make 3; each separate quad gives 2, so eight vertices make 4.
    std::uint64_t triangles;
    std::vector<std::vector<Xy>> region;  // convex pieces the primitive must cover exactly
};

// Compares the union of the drawn triangles with the expected shape, so the layer may split a quad
// along either diagonal. Only the number of triangles, the covered area and the vertex colours are
// fixed.
TEST_F(Gl1Layer, FillModesCoverTheirShapeWithTheColourCurrentAtEachVertex) {
    const std::vector<Xy> square = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const std::vector<FillCase> cases = {
        {GL_TRIANGLES, {{0, 0}, {0.5f, 0}, {0, 0.5f}, {0, 0}, {-0.5f, 0}, {0, -0.5f}}, 2,
         {{{0, 0}, {0.5f, 0}, {0, 0.5f}}, {{0, 0}, {-0.5f, 0}, {0, -0.5f}}}},
        {GL_TRIANGLE_STRIP, {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0, -0.5f}, {0, 0.5f}, {0.5f, -0.5f}}, 3,
         {{{-0.5f, -0.5f}, {0, -0.5f}, {0, 0.5f}, {-0.5f, 0.5f}}, {{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}}},
        {GL_TRIANGLE_FAN, square, 2, {square}},
        {GL_POLYGON, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.8f}, {-0.5f, 0.5f}}, 3,
         {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.8f}, {-0.5f, 0.5f}}}},
        {GL_QUADS,
         {{-0.5f, 0}, {0, 0}, {0, 0.5f}, {-0.5f, 0.5f}, {0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0}, {0, 0.1f}}, 4,
         {{{-0.5f, 0}, {0, 0}, {0, 0.5f}, {-0.5f, 0.5f}}, {{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0}, {0, 0.1f}}}},
        {GL_QUAD_STRIP, {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0, -0.5f}, {0, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}}, 4,
         {square}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The counter is compared exactly for one case, so the triangles of the case before must
        // not remain in it.
        gl1::resetStats();
        // The colour is set once for all vertices but the last.
        glColor4f(1, 0, 0, 1);
        glBegin(c.mode);
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            // Changing the colour inside glBegin shows that each vertex takes the colour current
            // at its own call, not the one at glBegin or glEnd.
            if (i + 1 == c.vertices.size()) glColor4f(0, 0, 1, 0.5f);
            glVertex2f(c.vertices[i].x, c.vertices[i].y);
        }
        glEnd();
        const std::vector<Drawn> v = flushed();
        EXPECT_EQ(gl1::stats().triangles, c.triangles);
        ASSERT_EQ(v.size(), 3 * c.triangles);
        // The last vertex is recognised by its position, since a split primitive may repeat it. A
        // new case therefore needs a last vertex that differs from all its others.
        const Xy last = c.vertices.back();
        for (const Drawn& d : v) {
            const bool isLast = d.x == last.x && d.y == last.y;
            EXPECT_EQ(d.b, isLast ? 1.0f : 0.0f) << d.x << "," << d.y;
            EXPECT_EQ(d.a, isLast ? 0.5f : 1.0f);
            EXPECT_EQ(d.w, 1.0f);
        }
        // Every sample of a grid lies in the triangles exactly when it lies in the shape.
        for (int gy = 0; gy < 40; ++gy) {
            for (int gx = 0; gx < 40; ++gx) {
                // The samples run from about -0.98 to 0.97 in steps of 0.05. The unequal offsets
                // of 0.003 and 0.007 keep them off the upright, level and diagonal edges, where
                // rounding could decide the answer.
                const Xy p{-0.99f + 0.05f * static_cast<float>(gx) + 0.003f, -0.99f + 0.05f * static_cast<float>(gy) + 0.007f};
                bool inShape = false;
                for (const std::vector<Xy>& piece : c.region) {
                    // Fans the piece out from its first corner, which covers it exactly only
                    // because the pieces are convex.
                    for (std::size_t k = 1; k + 1 < piece.size(); ++k) inShape |= insideTriangle(p, piece[0], piece[k], piece[k + 1]);
                }
                bool drawn = false;
                for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
                    drawn |= insideTriangle(p, {v[k].x, v[k].y}, {v[k + 1].x, v[k + 1].y}, {v[k + 2].x, v[k + 2].y});
                }
                EXPECT_EQ(drawn, inShape) << p.x << "," << p.y;
            }
        }
    }
}

TEST_F(Gl1Layer, PointsAreDiscsOrSquaresInWindowPixelsAndGoWholeByTheirCentre) {
    glViewport(0, 0, 640, 480);
    struct Case {
        bool smooth;
        float size;
        float radiusSquared;  // smoothed: the disc, of diameter max(size, 2)
        float half;           // the square's half side in pixels
    };
    // A smoothed size 5 has radius 2.5, squared 6.25, and a quad 0.01 pixels larger on each side;
    // size 1 is raised to 2, giving radius 1. A square of size 3 reaches 1.5 pixels from its
    // centre, and size 0.4 is raised to 1, giving 0.5.
    for (const Case& c : {Case{true, 5, 6.25f, 2.51f}, Case{true, 1, 1, 1.01f}, Case{false, 3, 0, 1.5f}, Case{false, 0.4f, 0, 0.5f}}) {
        SCOPED_TRACE(c.size);
        if (c.smooth) glEnable(GL_POINT_SMOOTH);
        else glDisable(GL_POINT_SMOOTH);
        glPointSize(c.size);
        glBegin(GL_POINTS);
        glVertex2f(0.25f, -0.5f);  // pixel (400, 120)
        glVertex2f(1.5f, 0);       // outside: dropped whole
        glEnd();
        const std::vector<Drawn> v = flushed();
        // One point is a quad of two triangles, so six vertices mean the second point added
        // nothing: its centre falls at x = (1.5 + 1) * 320 = 800, beyond the 640 pixels.
        ASSERT_EQ(v.size(), 6u);
        for (const Drawn& d : v) {
            EXPECT_EQ(d.kind, c.smooth ? 1.0f : 0.0f);
            // Undoes the projection into the 640 x 480 viewport: for the centre, (0.25 + 1) * 320
            // = 400 and (-0.5 + 1) * 240 = 120. Each corner must lie the half side away from it in
            // both directions.
            const float px = (d.x / d.w + 1) * 320, py = (d.y / d.w + 1) * 240;
            EXPECT_NEAR(std::abs(px - 400), c.half, 1e-3);
            EXPECT_NEAR(std::abs(py - 120), c.half, 1e-3);
            if (c.smooth) {
                EXPECT_FLOAT_EQ(d.shape[0], 400);
                EXPECT_FLOAT_EQ(d.shape[1], 120);
                EXPECT_FLOAT_EQ(d.shape[2], c.radiusSquared);
            }
        }
    }
}

TEST_F(Gl1Layer, LinesAreQuadsAlongThemAndStopAtTheNearPlane) {
    glViewport(0, 0, 640, 480);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(3);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90, 4.0 / 3, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_LINE_STRIP);
    glVertex3f(0, 0, -10);
    glVertex3f(1, 0, -10);
    glVertex3f(1, 0, 5);  // behind the eye
    glEnd();
    const std::vector<Drawn> v = flushed();
    // Two segments of six vertices each: the second crosses the near plane and is shortened there,
    // neither dropped nor split.
    ASSERT_EQ(v.size(), 12u);
    for (const Drawn& d : v) {
        EXPECT_EQ(d.kind, 2.0f);
        EXPECT_EQ(d.halfWidth, 1.5f);
        // A positive w and z >= -w put a vertex on the visible side of the near plane. The factor
        // leaves room for rounding where the cut end lies on the plane itself.
        EXPECT_GT(d.w, 0);
        EXPECT_GE(d.z, -d.w * 1.0001f);
    }
    // The first segment runs along the centre row; the quad reaches just beyond half a pixel past the half width.
    EXPECT_FLOAT_EQ(v[0].shape[0], 320);
    EXPECT_FLOAT_EQ(v[0].shape[1], 240);
    // Half the width is 1.5 pixels, plus half a pixel for the soft edge and 0.01 to spare: 2.01
    // pixels above or below row 240.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(std::abs((v[static_cast<std::size_t>(i)].y / v[static_cast<std::size_t>(i)].w + 1) * 240 - 240), 2.01f, 1e-3);
    // The loop closes; the separate lines pair their vertices.
    glMatrixMode(GL_PROJECTION);
    // Without the perspective these flat vertices at z = 0 lie inside the view; with it they would
    // sit at the eye, in front of the near plane.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_LINE_LOOP);
    for (Xy p : {Xy{0, 0}, Xy{0.5f, 0}, Xy{0.5f, 0.5f}}) glVertex2f(p.x, p.y);
    glEnd();
    glBegin(GL_LINES);
    for (Xy p : {Xy{0, 0}, Xy{0.5f, 0}, Xy{0.5f, 0.5f}}) glVertex2f(p.x, p.y);
    glEnd();
    // Three vertices make three segments as a loop, but just one as separate lines, where the odd
    // last vertex has no partner. That gives 4 segments of 6 vertices, 24 in all.
    EXPECT_EQ(flushed().size(), (3u + 1u) * 6u);
}

// ------------------------------------------------------------------ batching

TEST_F(Gl1Layer, MatricesColoursSizesSmoothingTexturesAndTheDemosBlendingShareOneDraw) {
    GLuint names[2];
    glGenTextures(2, names);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drops the calls of the set-up, so that the searches below judge only what the eight
    // triangles and the changes between them send to GLES.
    rgles::clear();
    auto triangle = [] {
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0), glVertex2f(0.1f, 0), glVertex2f(0, 0.1f);
        glEnd();
    };
    triangle();
    glTranslatef(0.2f, 0, 0), glRotatef(30, 0, 0, 1), glColor4f(0, 1, 0, 0.5f), glPointSize(4), glLineWidth(2);
    glEnable(GL_POINT_SMOOTH), glEnable(GL_LINE_SMOOTH), glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    triangle();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    triangle();
    glBindTexture(GL_TEXTURE_2D, names[1]);
    triangle();
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glDisable(GL_BLEND);
    triangle();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    triangle();
    glBlendFunc(GL_ONE, GL_ONE);
    triangle();
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    triangle();
    // A search gives -1 when no such call is on record. This has to be checked before flushed(),
    // which draws the batch itself.
    EXPECT_EQ(rgles::find("glDrawArrays"), -1) << "drawn before the frame asked";
    const std::vector<Drawn> v = flushed();
    ASSERT_EQ(v.size(), 24u);
    EXPECT_EQ(rgles::draws().size(), 1u);
    // Each triangle names its texture unit (1 + unit; 0 none) and how it blends:
    // 1 over, 5 opaque, 2 added light, 3 added, 4 darkened.
    const float texture[8] = {0, 0, 1, 2, 1, 0, 0, 0};
    const float blend[8] = {1, 1, 1, 1, 5, 2, 3, 4};
    // Triangle k starts at vertex 3 * k, and its first vertex stands for the whole. The fifth
    // returns to the first texture and finds it still on unit 0, hence 1 again in the table.
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(v[3 * k].texture, texture[k]) << k;
        EXPECT_EQ(v[3 * k].blend, blend[k]) << k;
    }
    // Both triangles begin at (0, 0), which the rotation leaves in place, so the second must start
    // at x = 0.2.
    EXPECT_NE(v[3].x, v[0].x) << "the translation applies on the CPU";
    // GLES blends one way for all of them.
    EXPECT_EQ(rgles::findWith("glDisable", GL_BLEND), -1);
    EXPECT_EQ(rgles::find("glBlendFunc"), -1);
}

TEST_F(Gl1Layer, AStateChangeDrawsTheBatchBeforeItReachesGles) {
    GLuint name = 0;
    glGenTextures(1, &name);
    struct Change {
        const char* what;
        std::function<void()> call;
        const char* gles;  // the GLES call that must come after the draw
    };
    const std::vector<Change> changes = {
        {"depth test", [] { glEnable(GL_DEPTH_TEST); }, "glEnable"},
        {"depth mask", [] { glDepthMask(GL_FALSE); }, "glDepthMask"},
        {"blending on", [] { glEnable(GL_BLEND); }, "glEnable"},
        {"a blend function the vertices cannot carry",
         [] {
             glBlendFunc(GL_DST_COLOR, GL_ZERO);
             glEnable(GL_BLEND);
         },
         "glBlendFunc"},
        {"viewport", [] { glViewport(0, 0, 320, 240); }, "glViewport"},
        {"scissor box", [] { glScissor(1, 2, 3, 4); }, "glScissor"},
        {"scissor test", [] { glEnable(GL_SCISSOR_TEST); }, "glEnable"},
        {"clear", [] { glClear(GL_COLOR_BUFFER_BIT); }, "glClear"},
        {"sampled texture's filter", [] { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST); }, "glTexParameteri"},
        {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); }, "glEnable"},
    };
    // Every change starts from a restarted layer. Left over from the case before, an enabled depth
    // test or blend would make the next call a repetition, which need not draw the batch.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        gl1::shutdown();
        ASSERT_TRUE(gl1::init(rgles::lookup));
        // A texture is enabled and bound so that the batch samples it; the filter case depends on
        // that, as its change must wait for the triangle using the old filter.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        rgles::clear();
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(0, 1);
        glEnd();
        c.call();
        const long draw = rgles::find("glDrawArrays");
        ASSERT_GE(draw, 0);
        // The second argument is where the search starts, so this finds the first such call after
        // the draw. The next check searches from the beginning and must land on the same call,
        // which proves that none went out ahead of the draw.
        EXPECT_GT(rgles::find(c.gles, static_cast<std::size_t>(draw)), draw);
        EXPECT_EQ(rgles::find(c.gles), rgles::find(c.gles, static_cast<std::size_t>(draw)));
    }
}

TEST_F(Gl1Layer, RepeatedStateIsForwardedWithoutADrawAndBlendingAsAskedDrawsOnChange) {
    glEnable(GL_DEPTH_TEST);
    // The vertices have no number for this pair of factors, so GLES must do the blending itself,
    // and switching it off later becomes a real state change.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_BLEND);
    rgles::clear();
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(0, 1);
    glEnd();
    // Both values are already in force, the depth mask by GL's default. The calls still reach
    // GLES, but the batch stays whole because nothing changes for it.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    EXPECT_EQ(rgles::find("glDrawArrays"), -1);
    EXPECT_GE(rgles::findWith("glEnable", GL_DEPTH_TEST), 0);
    EXPECT_GE(rgles::find("glDepthMask"), 0);
    // GLES blends as asked here, so blending off really goes off, after the draw.
    glDisable(GL_BLEND);
    const long draw = rgles::find("glDrawArrays");
    ASSERT_GE(draw, 0);
    EXPECT_GT(rgles::findWith("glDisable", GL_BLEND), draw);
}

TEST_F(Gl1Layer, WithDestinationAlphaGlesBlendsAsAskedAndEachChangeDraws) {
    // Destination alpha would come out differently from blending shared on the vertices.
    gl1::shutdown();
    // The bits are set before init and put back straight after it, so the test passes only if the
    // layer decides during init whether the vertices may carry the blending.
    rgles::setAlphaBits(8);
    ASSERT_TRUE(gl1::init(rgles::lookup));
    rgles::setAlphaBits(0);
    rgles::clear();
    auto triangle = [] {
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(0, 1);
        glEnd();
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    triangle();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    triangle();
    glDisable(GL_BLEND);
    triangle();
    gl1::flush();
    // The new blend function draws the first triangle, switching blending off draws the second,
    // and the flush draws the third.
    ASSERT_EQ(rgles::draws().size(), 3u);
    // A draw's call is its index in the record of all calls, so the search begins at the first
    // draw and must find the new blend function behind it.
    const long second = rgles::findWith("glBlendFunc", GL_SRC_ALPHA, static_cast<std::size_t>(rgles::draws()[0].call));
    EXPECT_GT(second, static_cast<long>(rgles::draws()[0].call));
    EXPECT_GT(rgles::findWith("glDisable", GL_BLEND), static_cast<long>(rgles::draws()[1].call));
    // Zero tells that the vertex asks for no blending of its own, as GLES already has the state
    // that was asked for.
    for (const rgles::Draw& d : rgles::draws()) EXPECT_EQ(verticesOf(d)[0].blend, 0.0f);
}

TEST_F(Gl1Layer, TexturesBeyondTheUnitsTheBatchSamplesDrawItFirst) {
    GLuint names[5];
    glGenTextures(5, names);
    glEnable(GL_TEXTURE_2D);
    rgles::clear();
    for (GLuint n : names) {
        glBindTexture(GL_TEXTURE_2D, n);
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(0, 1);
        glEnd();
    }
    // Four units hold the first four; the fifth needs one of them back.
    ASSERT_EQ(rgles::draws().size(), 1u);
    long bind = -1;
    // Steps from one bind to the next until the search gives -1, leaving the index of the last
    // one. That must be the fifth texture, bound after the draw that frees a unit.
    for (long i = 0; (i = rgles::find("glBindTexture", static_cast<std::size_t>(i))) >= 0; ++i) bind = i;
    ASSERT_GE(bind, 0);
    EXPECT_LT(static_cast<long>(rgles::draws()[0].call), bind);
    EXPECT_EQ(rgles::calls()[static_cast<std::size_t>(bind)].args[1], names[4]);
    const std::vector<Drawn> v = verticesOf(rgles::draws()[0]);
    // Four triangles of three vertices: the fifth is not in this draw, since it waits in the new
    // batch.
    ASSERT_EQ(v.size(), 12u);
    std::vector<float> units;
    for (std::size_t k = 0; k < 4; ++k) units.push_back(v[3 * k].texture);
    EXPECT_EQ(units, (std::vector<float>{1, 2, 3, 4}));
}

// ------------------------------------------------------------------ queries

TEST_F(Gl1Layer, QueriesAreAnsweredFromTheLayersOwnState) {
    glMatrixMode(GL_MODELVIEW);
    // The stack starts with one matrix, so two pushes make the depth of 3 expected below.
    glPushMatrix();
    glPushMatrix();
    glTranslatef(1, 2, 3);
    glColor4f(2, -1, 0.5f, 1);
    glTexCoord2f(0.25f, 0.75f);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(6);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    rgles::clear();

    GLint i[4] = {};
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, i);
    EXPECT_EQ(i[0], 3);
    glGetIntegerv(GL_MATRIX_MODE, i);
    EXPECT_EQ(i[0], GL_MODELVIEW);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, i);
    EXPECT_EQ(static_cast<GLuint>(i[0]), name);
    glGetIntegerv(GL_BLEND_DST, i);
    EXPECT_EQ(i[0], GL_ONE);
    GLfloat f[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, f);
    // Matrices are stored by columns, so the translation sits in elements 12 to 14: 1 + 2 + 3 = 6.
    EXPECT_EQ(f[12] + f[13] + f[14], 6);
    glGetFloatv(GL_CURRENT_COLOR, f);
    EXPECT_EQ(f[0], 2) << "the current colour is kept as given";
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, f);
    EXPECT_EQ(f[1], 0.75f);
    glGetFloatv(GL_POINT_SIZE, f);
    EXPECT_EQ(f[0], 6);
    // Starts as the opposite of the expected answer, so a query that writes nothing fails the
    // test.
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_POINT_SMOOTH), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    // The message is built only when the check fails, so front() is not reached on an empty
    // record.
    EXPECT_TRUE(rgles::calls().empty()) << rgles::calls().front().name;
}

TEST_F(Gl1Layer, MisuseIsReportedByGlGetErrorAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void()> call;
        GLenum error;
    };
    // The stacks hold 32 modelview and 4 projection matrices and start with one each. 31 pushes
    // fill the first and the 32nd overflows; for the projection the fourth push does.
    const std::vector<Case> cases = {
        {"pop of the last matrix", [] { glPopMatrix(); }, GL_STACK_UNDERFLOW},
        {"33rd modelview", [] { for (int k = 0; k < 32; ++k) glPushMatrix(); }, GL_STACK_OVERFLOW},
        {"5th projection", [] { glMatrixMode(GL_PROJECTION); for (int k = 0; k < 4; ++k) glPushMatrix(); }, GL_STACK_OVERFLOW},
        {"state inside glBegin", [] { glBegin(GL_POINTS); glEnable(GL_BLEND); glEnd(); }, GL_INVALID_OPERATION},
        {"glEnd alone", [] { glEnd(); }, GL_INVALID_OPERATION},
        {"vertex outside glBegin", [] { glVertex3f(0, 0, 0); }, GL_INVALID_OPERATION},
        {"query of an unknown value", [] { GLint v; glGetIntegerv(GL_LIGHT0, &v); }, GL_INVALID_ENUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gl1::shutdown();
        ASSERT_TRUE(gl1::init(rgles::lookup));
        c.call();
        EXPECT_EQ(glGetError(), c.error);
        // Reading the error clears it, and one misuse must leave just one behind.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
        GLint modelview = 0, projection = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
        EXPECT_LE(modelview, 32);
        EXPECT_LE(projection, 4);
        // Popping the last matrix must leave it in place, so neither depth may fall to 0.
        EXPECT_GE(std::min(modelview, projection), 1);
    }
}

TEST_F(Gl1Layer, GluCamerasTransformAsGluBuildsThem) {
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    // The latest matrix applies to the vertex first: the rotation turns (1, 0, 0) to (0, 1, 0),
    // and then the camera moves it 5 units ahead.
    glRotatef(90, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex3f(1, 0, 0);  // rotated onto (0, 1, 0), 5 in front of the eye
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 4);  // 1 in front: on the near plane
    glEnd();
    const std::vector<Drawn> v = flushed();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].x, 0, 1e-6);
    EXPECT_NEAR(v[0].y, 1, 1e-6);
    // With near 1 and far 10, z = (11 * 5 - 20) / 9 = 35 / 9 at distance 5, while w is the
    // distance itself. At distance 1 it is (11 - 20) / 9 = -1, the near plane.
    EXPECT_NEAR(v[0].z, 35.0 / 9, 1e-5);
    EXPECT_NEAR(v[0].w, 5, 1e-6);
    EXPECT_NEAR(v[2].z / v[2].w, -1, 1e-6);
}

// ------------------------------------------------------------------ textures

TEST(Gl1Textures, GluRoundsSizesToTheNearestPowerOfTwo) {
    // A size halfway between two powers goes up: 3 to 4, 6 to 8, 12 to 16. 304 is below 384, the
    // middle of 256 and 512, and goes down. Zero has no power and gives -1.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {7, 8}, {12, 16}, {50, 64}, {304, 256}, {0, -1}};
    for (const auto& [in, out] : cases) EXPECT_EQ(gl1::nearestPower(in), out) << in;
}

TEST(Gl1Textures, ScalingWeighsTexelsByAreaAndHalvingRoundsToNearest) {
    const unsigned char row[3] = {0, 90, 180};
    // Each of the four new texels covers 0.75 of an old one. The second takes 0.25 of 0 and 0.5 of
    // 90, which is 45 / 0.75 = 60; the third takes 0.5 of 90 and 0.25 of 180, which is 120.
    EXPECT_EQ(gl1::scaleImage(row, 3, 1, 1, 4, 1), (std::vector<unsigned char>{0, 60, 120, 180}));
    const unsigned char block[8] = {0, 255, 1, 2, 255, 0, 3, 3};  // 4 x 2
    // The left 2 x 2 block sums to 510, and 127.5 rounds to 128; the right one sums to 9, and 2.25
    // rounds to 2.
    EXPECT_EQ(gl1::halveImage(block, 4, 2, 1), (std::vector<unsigned char>{128, 2}));
    const unsigned char column[2] = {10, 21};  // 1 x 2: pairs
    // One texel wide, the image can only be halved in height: (10 + 21) / 2 = 15.5 rounds to 16.
    EXPECT_EQ(gl1::halveImage(column, 1, 2, 1), (std::vector<unsigned char>{16}));
}

TEST_F(Gl1Layer, Build2DMipmapsUploadsEveryLevelOfThePowerOfTwoImageInItsFormat) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // A row takes 304 * 3 = 912 bytes, a multiple of 4, so GL's default row alignment adds no
    // padding to this buffer.
    std::vector<unsigned char> rgb(304 * 50 * 3, 200);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 304, 50, GL_RGB, GL_UNSIGNED_BYTE, rgb.data()), 0);
    // 304 x 50 becomes 256 x 64 before the first upload. Each level halves both sides, and a side
    // that has reached 1 stays there until the other does too.
    const std::vector<std::array<int, 2>> sizes = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4},
                                                   {8, 2},    {4, 1},    {2, 1},   {1, 1}};
    ASSERT_EQ(rgles::uploads().size(), sizes.size());
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const rgles::Upload& u = rgles::uploads()[k];
        EXPECT_EQ(u.level, static_cast<int>(k));
        EXPECT_EQ((std::array<int, 2>{u.width, u.height}), sizes[k]);
        EXPECT_EQ(u.format, static_cast<GLenum>(GL_RGB));
        EXPECT_EQ(u.bytes.back(), 200) << "a uniform image stays uniform at every level";
    }

    // 32-bit words 0xAARRGGBB read as BGRA 8_8_8_8_REV arrive as RGBA bytes.
    rgles::clear();
    // Here alpha is 0x80, red 0xFF, green 0x40 and blue 0x20, four different values, so any swap
    // of channels would show in the bytes.
    const std::uint32_t words[4] = {0x80FF4020u, 0x80FF4020u, 0x80FF4020u, 0x80FF4020u};
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 2, 2, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, words), 0);
    ASSERT_EQ(rgles::uploads().size(), 2u);
    EXPECT_EQ(rgles::uploads()[0].format, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(rgles::uploads()[0].bytes, (std::vector<unsigned char>{0xFF, 0x40, 0x20, 0x80, 0xFF, 0x40, 0x20, 0x80,
                                                                     0xFF, 0x40, 0x20, 0x80, 0xFF, 0x40, 0x20, 0x80}));

    // An alpha texture keeps one channel and modulates only alpha when drawn.
    rgles::clear();
    const unsigned char alpha[8] = {0, 0, 0, 0, 255, 255, 255, 255};  // 4 x 2: rows of GL's default alignment
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA, 4, 2, GL_ALPHA, GL_UNSIGNED_BYTE, alpha), 0);
    // Levels of 4 x 2, 2 x 1 and 1 x 1. In the second, each texel averages two zeros and two 255s:
    // 127.5, rounded to 128.
    ASSERT_EQ(rgles::uploads().size(), 3u);
    EXPECT_EQ(rgles::uploads()[1].format, static_cast<GLenum>(GL_ALPHA));
    EXPECT_EQ(rgles::uploads()[1].bytes, (std::vector<unsigned char>{128, 128}));
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0), glVertex2f(1, 0), glVertex2f(0, 1);
    glEnd();
    const std::vector<Drawn> v = flushed();
    ASSERT_FALSE(v.empty());
    EXPECT_GT(v[0].texture, 4) << "alpha textures are told apart from colour ones";

    // An unsupported source format is reported through the return value, in GLU's own error codes.
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 2, 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, alpha), GLU_INVALID_ENUM);
}

TEST_F(Gl1Layer, ClampBecomesClampToEdge) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    rgles::clear();
    // GLES has no GL_CLAMP, so the layer must replace it, while GL_REPEAT passes unchanged. In the
    // record, args[2] is the value being set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const long s = rgles::find("glTexParameteri");
    ASSERT_GE(s, 0);
    EXPECT_EQ(rgles::calls()[static_cast<std::size_t>(s)].args[2], GL_CLAMP_TO_EDGE);
    EXPECT_EQ(rgles::calls()[static_cast<std::size_t>(rgles::find("glTexParameteri", static_cast<std::size_t>(s) + 1))].args[2],
              GL_REPEAT);
}

TEST_F(Gl1Layer, ReadPixelsPacksRgbRowsAtTheCallersAlignment) {
    // 3 x 2 RGBA: pixel (x, y) = (10 x + y, 100 + y, 200, 255).
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c : {10 * x + y, 100 + y, 200, 255}) rgba.push_back(static_cast<unsigned char>(c));
        }
    }
    rgles::setFramebuffer(3, 2, rgba);
    // Filled with 7 to show which bytes the read leaves alone: a row of 3 pixels is 9 bytes,
    // padded to 12, so the last three of each row must still be 7.
    std::vector<unsigned char> out(24, 7);
    glReadPixels(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, out.data());  // the default alignment, 4
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 100, 200, 10, 100, 200, 20, 100, 200, 7, 7, 7,
                                               1, 101, 200, 11, 101, 200, 21, 101, 200, 7, 7, 7}));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> tight(18, 7);
    glReadPixels(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, tight.data());
    // With alignment 1 the second row follows directly at byte 9, where the red of pixel (0, 1) is
    // 10 * 0 + 1 = 1.
    EXPECT_EQ(tight[9], 1);
}

}  // namespace
