// The double helices on the recording GL.
#include <array>
#include <cmath>
#include <vector>

#include "engine/gl.h"
#include "scenes/helices.h"
#include "scenes/shared_textures.h"
#include "tests/unit/scene_test_util.h"

namespace {

// Per helix: sprite quads, rungs, ribbon edges, right ribbon, left ribbon.
constexpr std::size_t kBlocksPerHelix(int rungs) { return static_cast<std::size_t>(2 * rungs + 4); }

class Helices : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        buildSharedTextures();
        helicesInit();
        rgl::reset();
    }
    void TearDown() override {
        helicesFree();
        releaseSharedTextures();
        RecordingGlTest::TearDown();
    }
};

TEST_F(Helices, RungCountFollowsTheProgress) {
    struct Case {
        float p;
        int rungs;
    };
    for (const Case& k : {Case{0, 0}, Case{0.001f, 1}, Case{0.1005f, 100}, Case{0.259f, 259}, Case{0.7f, 259},
                          Case{1, 259}}) {
        rgl::reset();
        helicesRender(k.p);
        SCOPED_TRACE(k.p);
        // Two sprites per rung, four vertices each; per rung 4 rung, 8 edge and 4 ribbon vertices.
        const auto n = static_cast<std::uint64_t>(k.rungs);
        EXPECT_EQ(rgl::vertexCount(), 2 * (8 * n + 4 * n + 8 * n + 4 * n));
        EXPECT_EQ(rgl::countCalls("glBindTexture"), 2 * 2 * k.rungs);
        // The empty blocks still occur at p = 0.
        EXPECT_EQ(static_cast<std::size_t>(rgl::countCalls("glBegin")), 2 * kBlocksPerHelix(k.rungs));
    }
}

TEST_F(Helices, OneRungAtTheFirstThousandth) {
    helicesRender(0.001f);
    const auto b = rgl::blocks();
    ASSERT_EQ(b.size(), 2 * kBlocksPerHelix(1));
    // Sprites: the dot-and-ring for j = 0, the ring for j = 1, centred on the
    // rung ends pushed out by s = cos(15 j / 520) 0.05 + 1.1.
    const auto binds = rgl::callsNamed("glBindTexture");
    EXPECT_EQ(binds[0][1], dotRingTexture->glName);
    EXPECT_EQ(binds[1][1], ringTexture->glName);
    const float s1 = static_cast<float>(std::cos(15.0 / 520.0) * 0.05 + 1.1);
    const float expectedX[2] = {1.15f, -s1};
    for (int j = 0; j < 2; ++j) {
        const rgl::Block& quad = b[static_cast<std::size_t>(j)];
        ASSERT_EQ(quad.primitive, static_cast<GLenum>(GL_QUADS));
        float cx = 0, cy = 0, cz = 0;
        for (const auto& v : quad.vertices) cx += v.x / 4, cy += v.y / 4, cz += v.z / 4;
        EXPECT_NEAR(cx, expectedX[j], 1e-5);
        EXPECT_NEAR(cy, 0, 1e-5);
        EXPECT_NEAR(cz, 0, 1e-5);
    }
    // Rung 0 (even): the +x half black, the -x half in the helix colour.
    const rgl::Block& rung = b[2];
    ASSERT_EQ(rung.primitive, static_cast<GLenum>(GL_LINES));
    ASSERT_EQ(rung.vertices.size(), 4u);
    EXPECT_EQ(rung.vertices[0].x, 1.0f);
    EXPECT_EQ(rung.vertices[1].x, 0.0f);
    EXPECT_EQ(rung.vertices[2].x, -1.0f);
    EXPECT_EQ(rung.colours[0][2], 0.0f);
    EXPECT_EQ(rung.colours[2][2], 0.9f);
    // Ribbon edges run from step 0 to step 1, which is turned by -0.1 and 0.1 lower.
    const rgl::Block& edges = b[3];
    ASSERT_EQ(edges.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(edges.vertices[0].x, 1.01f);
    EXPECT_FLOAT_EQ(edges.vertices[0].z, 0.1f);
    const double a = -0.1;
    EXPECT_NEAR(edges.vertices[1].x, 1.01 * std::cos(a) - 0.1 * std::sin(a), 1e-6);
    EXPECT_NEAR(edges.vertices[1].y, -0.1, 1e-7);
    EXPECT_NEAR(edges.vertices[1].z, 1.01 * std::sin(a) + 0.1 * std::cos(a), 1e-6);
    EXPECT_FLOAT_EQ(edges.vertices[4].x, -1.01f);
    // One quad per ribbon, opaque white.
    EXPECT_EQ(b[4].primitive, static_cast<GLenum>(GL_QUAD_STRIP));
    EXPECT_EQ(b[4].vertices.size(), 2u);
    EXPECT_EQ(b[5].vertices.size(), 2u);
    EXPECT_EQ(b[5].vertices[0].x, -1.01f);
    EXPECT_EQ(b[4].colours[0], (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(Helices, RungHalvesAlternateColourAndTheLastStepEndsTheEdges) {
    helicesRender(0.6f);
    const auto b = rgl::blocks();
    ASSERT_EQ(b.size(), 2 * kBlocksPerHelix(259));
    // The second helix is the red one.
    const rgl::Block& rungs = b[kBlocksPerHelix(259) + 518];
    ASSERT_EQ(rungs.vertices.size(), 4u * 259);
    for (std::size_t i = 0; i < 259; ++i) {
        const bool odd = i % 2 == 1;
        EXPECT_EQ(rungs.colours[4 * i][0], odd ? 0.8f : 0.0f) << i;
        EXPECT_EQ(rungs.colours[4 * i + 2][0], odd ? 0.0f : 0.8f) << i;
        // Both halves meet in the middle of the rung.
        EXPECT_EQ(rungs.vertices[4 * i + 1].x, rungs.vertices[4 * i + 3].x);
    }
    // The far end of the last edge segment is step 259: about 25.9 down and
    // turned by about -25.9 radians.
    const rgl::Block& edges = b[519];
    const rgl::Vertex last = edges.vertices[8 * 258 + 1];
    EXPECT_NEAR(last.y, -25.9, 1e-3);
    EXPECT_NEAR(last.x, 1.01 * std::cos(-25.9) - 0.1 * std::sin(-25.9), 1e-3);
    // The ribbons stop at step 258.
    EXPECT_NEAR(b[520].vertices.back().y, -25.8, 1e-3);
}

TEST_F(Helices, FadesItsLinesButNotItsRibbons) {
    struct Case {
        float p, fade;
    };
    const float edge = static_cast<float>(std::asin(1.0 / 3.0) / 3.141592);
    for (const Case& k : {Case{0.5f, 1}, Case{1, 0}, Case{edge * 0.5f, static_cast<float>(3 * std::sin(3.141592 * edge * 0.5))}}) {
        rgl::reset();
        helicesRender(k.p);
        SCOPED_TRACE(k.p);
        const auto b = rgl::blocks();
        const std::size_t rungs = b.size() / 2 - 4;
        // Sprites, rungs and edges carry the fade.
        EXPECT_NEAR(b[0].colours[0][3], k.fade, 1e-5);
        EXPECT_NEAR(b[rungs].colours[0][3], k.fade, 1e-5);
        EXPECT_NEAR(b[rungs + 1].colours[0][3], k.fade, 1e-5);
        EXPECT_EQ(b[rungs + 2].colours[0][3], 1.0f);
    }
}

// Both helices' sprites lie flat in the screen plane, whatever the turn of the helix.
TEST_F(Helices, SpritesFaceTheViewer) {
    const float p = 0.4f;
    helicesRender(p);
    const auto b = rgl::blocks();
    // The two helices' modelview matrices, built with the same transforms.
    rgl::reset();
    glLoadIdentity();
    glTranslatef(p, 4 * p + 4, -7);
    glRotatef(150 * p, 0, 1, 0.1f);
    glPushMatrix();
    glTranslatef(0.6f * p * p + 2, 0, 0);
    const rgl::Mat4 first = rgl::state().modelview.back();
    glPopMatrix();
    glTranslatef(-1.7f, p - 20, 0);
    glRotatef(180, 0, 0, 1);
    const rgl::Mat4 second = rgl::state().modelview.back();
    for (const std::size_t base : {std::size_t{0}, kBlocksPerHelix(259)}) {
        const rgl::Mat4& m = base == 0 ? first : second;
        for (std::size_t j = 0; j < 518; j += 37) {
            const auto& v = b[base + j].vertices;
            ASSERT_EQ(v.size(), 4u);
            const auto c0 = rgl::transform(m, v[0].x, v[0].y, v[0].z);
            const auto c1 = rgl::transform(m, v[1].x, v[1].y, v[1].z);
            const auto c3 = rgl::transform(m, v[3].x, v[3].y, v[3].z);
            // Corner 2 lies 0.2 to the right of corner 1, corner 4 0.2 above it.
            EXPECT_NEAR(c1[0] - c0[0], 0.2, 1e-4);
            EXPECT_NEAR(c1[1] - c0[1], 0, 1e-4);
            EXPECT_NEAR(c1[2] - c0[2], 0, 1e-4);
            EXPECT_NEAR(c3[1] - c0[1], 0.2, 1e-4);
            EXPECT_NEAR(c3[2] - c0[2], 0, 1e-4);
        }
    }
}

}  // namespace
