// The ground web and grass scene on the recording GL.
#include <cmath>
#include <vector>

#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/shared_textures.h"
#include "scenes/web_grass.h"
#include "tests/unit/scene_test_util.h"

namespace {

// The automaton seeds 15010 and takes 2000 draws before this scene's init.
const std::uint32_t kStartState = advanceRandom(15010, 2000);

class WebGrass : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        buildSharedTextures();
        seedRandom(kStartState);
        webGrassInit();
        rgl::reset();
    }
    void TearDown() override {
        webGrassFree();
        releaseSharedTextures();
        RecordingGlTest::TearDown();
    }
};

struct Primitives {
    int lines = 0;       // GL_LINES vertices
    int strips = 0;      // GL_LINE_STRIP blocks
    int stripVertices = 0;
    int quads = 0;       // GL_QUADS blocks
};

Primitives countPrimitives() {
    Primitives n;
    for (const rgl::Block& b : rgl::blocks()) {
        const auto count = static_cast<int>(b.vertices.size());
        if (b.primitive == GL_LINES) n.lines += count;
        if (b.primitive == GL_LINE_STRIP) ++n.strips, n.stripVertices += count;
        if (b.primitive == GL_QUADS) ++n.quads;
    }
    return n;
}

float distance(const Vector3& a, const Vector3& b) { return length(a - b); }

TEST_F(WebGrass, GroundPointsComeFromTheirDrawsInsideTheDisc) {
    // Ground point 0 from draws 1 ... 3: angle 2 pi u1, radius 7 u2, height 0.05 u3.
    seedRandom(kStartState);
    const float u1 = nextRandom();
    const float u2 = nextRandom();
    const float u3 = nextRandom();
    const Vector3 p0 = webGroundPoints()[0];
    EXPECT_FLOAT_EQ(p0.x, sine((u1 + u1) * 3.141592f) * (u2 * 7));
    EXPECT_FLOAT_EQ(p0.y, u3 * 0.05f);
    EXPECT_FLOAT_EQ(p0.z, cosine((u1 + u1) * 3.141592f) * (u2 * 7));
    for (int j = 0; j < 2000; ++j) {
        const Vector3 p = webGroundPoints()[j];
        ASSERT_LE(std::sqrt(p.x * p.x + p.z * p.z), 7.0f + 1e-5f);
        ASSERT_TRUE(p.y >= 0 && p.y <= 0.05f);
    }
}

TEST_F(WebGrass, SporeRootsFollowTheBladeDraws) {
    // Spore 0 uses draws 12001 and 12002; at p = 0.6 it is half-way up its 3 units.
    seedRandom(advanceRandom(kStartState, 12000));
    const float u1 = nextRandom();
    const float u2 = nextRandom();
    const float angle = (u1 + u1) * 3.141592f;
    webGrassRender(0.6f);
    const auto v = rgl::vertices();
    // 2000 links, 3000 blades, then the spore quads.
    const std::size_t first = 2 * 2000 + 10 * 3000;
    ASSERT_GE(v.size(), first + 4);
    const float cx = (v[first].x + v[first + 2].x) / 2;
    const float cy = (v[first].y + v[first + 2].y) / 2;
    const float cz = (v[first].z + v[first + 2].z) / 2;
    EXPECT_NEAR(cx, sine(angle) * (u2 * 7), 1e-4);
    EXPECT_NEAR(cy, 1.5f, 1e-4);
    EXPECT_NEAR(cz, cosine(angle) * (u2 * 7), 1e-4);
}

// Small fixtures on a line: the skip rule, the strict comparison and point 0.
TEST(WebLinks, NearestNeighbourRules) {
    struct Case {
        const char* what;
        std::vector<float> xs;
        std::vector<int> expected;  // links[j].to
    };
    const Case cases[] = {
        // 1 goes to 2; 2 may not go back to 1 and takes 0, much further away.
        {"skip a point already joined to j", {0, 10, 11}, {0, 2, 0}},
        {"chain of skips", {0, 10, 11, 13, 15}, {0, 2, 3, 4, 2}},
        // 1 is equally far from 2 and 3 and keeps 2.
        {"ties keep the lower index", {0, 4, 2, 6}, {0, 2, 0, 1}},
        // 0's nearest is 1 at distance 1, but 0 joins itself.
        {"point 0 joins itself", {0, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> points;
        for (float x : c.xs) points.emplace_back(x, 0, 0);
        std::vector<WebLink> links(points.size());
        findNearestLinks(points.data(), links.data(), static_cast<int>(points.size()));
        for (std::size_t j = 0; j < points.size(); ++j) {
            EXPECT_EQ(links[j].from, static_cast<int>(j)) << c.what;
            EXPECT_EQ(links[j].to, c.expected[j]) << c.what << ", point " << j;
        }
    }
}

TEST_F(WebGrass, LinksOnTheRealPointsAreNearestAmongTheAllowed) {
    const Vector3* pts = webGroundPoints();
    const WebLink* links = webNearestLinks();
    EXPECT_EQ(links[0].from, 0);
    EXPECT_EQ(links[0].to, 0);
    int skipsThatMattered = 0;
    for (int j = 1; j < 2000; ++j) {
        ASSERT_EQ(links[j].from, j);
        const int best = links[j].to;
        ASSERT_NE(best, j);
        // Never the reverse of an earlier link.
        ASSERT_FALSE(best < j && links[best].to == j) << j;
        const float d = distance(pts[j], pts[best]);
        int trueNearest = -1;
        float trueDistance = 1e9f;
        for (int k = 0; k < 2000; ++k) {
            if (k == j) continue;
            const float dk = distance(pts[j], pts[k]);
            if (dk < trueDistance) trueNearest = k, trueDistance = dk;
            // Later points still read (0, 0) when j is searched.
            const bool allowed = k > j || links[k].to != j;
            if (!allowed) continue;
            ASSERT_LE(d, dk) << j << " " << k;
            if (k < best) {
                ASSERT_LT(d, dk) << "tie not kept at the lower index: " << j;
            }
        }
        if (trueNearest != best) ++skipsThatMattered;
    }
    // Mutual nearest pairs are common: the rule sends many second partners elsewhere.
    EXPECT_GT(skipsThatMattered, 100);
}

TEST_F(WebGrass, StartIsOnlyCameraAndState) {
    webGrassRender(0);
    EXPECT_TRUE(rgl::vertices().empty());
    const auto look = rgl::callsNamed("gluLookAt");
    ASSERT_EQ(look.size(), 1u);
    // eye (0, 3.2, -2.5), centre (0, 1, 0), up (0, 1, 0)
    EXPECT_NEAR(look[0][0], 0, 1e-6);
    EXPECT_NEAR(look[0][1], 3.2, 1e-6);
    EXPECT_NEAR(look[0][2], -2.5, 1e-6);
    EXPECT_NEAR(look[0][4], 1, 1e-6);
    EXPECT_EQ(look[0][7], 1);
    EXPECT_EQ(rgl::callsNamed("glRotatef")[0][0], 0);
    EXPECT_EQ(rgl::countCalls("glBegin"), 1);  // the empty web block
}

TEST_F(WebGrass, LinkBladeAndSporeCountsFollowProgress) {
    struct Case {
        float p;
        int links, blades, spores;
    };
    const Case cases[] = {
        {0.05f, 1000, 0, 0},
        {0.1f, 2000, 0, 0},
        // (0.45f - 0.3f) / 0.3f is a hair below 0.5 in single precision: 1499 blades.
        {0.45f, 2000, 1499, 0},
        // Spore 50 starts exactly at 0.6 and is skipped.
        {0.6f, 2000, 3000, 50},
        // Spores 151 ... 249 are still rising when the window ends (at alpha 0).
        {1.0f, 2000, 3000, 99},
    };
    for (const Case& c : cases) {
        rgl::reset();
        webGrassRender(c.p);
        const Primitives n = countPrimitives();
        EXPECT_EQ(n.lines, 2 * c.links) << c.p;
        EXPECT_EQ(n.strips, c.blades) << c.p;
        EXPECT_EQ(n.stripVertices, 10 * c.blades) << c.p;
        EXPECT_EQ(n.quads, c.spores) << c.p;
    }
}

TEST_F(WebGrass, BladesGrowInTurn) {
    webGrassRender(0.45f);
    const auto v = rgl::vertices();
    const std::size_t blades = 2 * 2000;
    // Blade 0 (f = 0) is half grown: its tip stands 0.07 0.5 9 above its root.
    EXPECT_NEAR(v[blades + 9].y - v[blades].y, 0.07f * 0.5f * 9, 1e-5);
    // The last blade drawn, 1498, has only just started: nearly flat.
    const std::size_t last = blades + 10 * 1498;
    EXPECT_LT(v[last + 9].y - v[last].y, 1e-3f);
    EXPECT_GT(v[last + 9].y - v[last].y, 0.0f);
    // Blade 0's alpha grow 0.7 (1 - t) fades towards its tip (colour 0 is the web's).
    const auto colours = rgl::callsNamed("glColor4f");
    EXPECT_NEAR(colours[1][3], 0.5 * 0.7, 1e-6);
    EXPECT_NEAR(colours[10][3], 0.5 * 0.7 * 0.1, 1e-6);
    EXPECT_EQ(colours[1][1], 0.3f);
    // Blade widths are 1.5 + 0.5 sin(17 f); the last width set is 1.
    const auto widths = rgl::callsNamed("glLineWidth");
    ASSERT_EQ(widths.size(), 1500u);
    EXPECT_FLOAT_EQ(static_cast<float>(widths[0][0]), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(widths[1498][0]), sine(1498.0f / 3000 * 17) * 0.5f + 1.5f);
    EXPECT_EQ(widths[1499][0], 1);
}

TEST_F(WebGrass, ViewTurnsOverAtTheEnd) {
    const struct {
        float p;
        double low, high;
    } cases[] = {{0.9f, 0, 4}, {0.95f, 26, 28}, {0.99f, 122, 126}, {1.0f, 180, 180}};
    for (const auto& c : cases) {
        rgl::reset();
        webGrassRender(c.p);
        const auto rot = rgl::callsNamed("glRotatef");
        ASSERT_EQ(rot.size(), 2u);
        EXPECT_GE(rot[0][0], c.low) << c.p;
        EXPECT_LE(rot[0][0], c.high) << c.p;
        EXPECT_EQ(rot[0][0], rot[1][0]);
    }
}

TEST_F(WebGrass, DrawsTheWebWithTheLineWidthFoundOnEntry) {
    glLineWidth(3);
    const std::size_t start = rgl::calls().size();
    webGrassRender(0.7f);
    // No width is set before the web's block ends.
    const auto& calls = rgl::calls();
    std::size_t firstEnd = start;
    while (!calls[firstEnd].is("glEnd")) ++firstEnd;
    for (std::size_t i = start; i < firstEnd; ++i) EXPECT_FALSE(calls[i].is("glLineWidth"));
}

}  // namespace
