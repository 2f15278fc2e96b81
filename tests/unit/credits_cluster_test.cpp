// The credits and the random-walk cluster on the recording GL.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/text_images.h"
#include "scenes/credits_cluster.h"
#include "tests/unit/scene_test_util.h"

namespace {

// Checks the credits overlay and the random-walk cluster by rendering them into a recording GL and
// reading back vertices, colours and matrix calls. The fixture seeds the shared random generator
// before it builds the cluster, so a test can replay the same draws from kStart and predict
// anchors or steps. Cluster output comes in pairs, a line block and then a dot block for each of
// 100 trails, so trail i's line is at index 2i. Tests that render several times reset the
// recording before each pass.
constexpr std::uint32_t kStart = 123456789u;
constexpr double kPi = 3.141592;

// The state that nextRandom turns into s, if there is one (the multiplier
// 1117695901 is odd, so s >> 1 follows from s and the low bit).
bool previousState(std::uint32_t s, std::uint32_t& previous) {
    // An odd number times itself is 1 modulo 8, so the multiplier starts as its own inverse in the
    // low 3 bits. Each pass doubles the correct bits: 6, 12, 24, 48, which covers all 32.
    std::uint32_t inverse = 1117695901u;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 1117695901u * inverse;
    for (std::uint32_t low = 0; low < 2; ++low) {
        const std::uint32_t half = (low * 1588635695u - s) * inverse;
        // half stands for previous >> 1, so it must fit in 31 bits. If neither low bit gives such
        // a value, s has no predecessor and the function returns false.
        if (half < 0x80000000u) {
            previous = (half << 1) | low;
            return true;
        }
    }
    return false;
}

class CreditsCluster : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        uploadTextImages();
        // The seed must be set before the init, which draws the anchors and walks from the
        // generator.
        seedRandom(kStart);
        creditsClusterInit();
        // Lies past the shiver that ends at 84500 ms, so line alpha is steady unless a test sets
        // another time.
        demoTimeMs = 94000;
        // Drops the calls recorded during set-up, so tests count only what their own render
        // issues.
        rgl::reset();
    }
    void TearDown() override {
        creditsClusterFree();
        textImageCount = 0;
        for (auto& e : textImages) e = TextImageEntry{};
        demoTimeMs = 0;
        RecordingGlTest::TearDown();
    }
};

TEST_F(CreditsCluster, AnchorsComeFromTheirTrailsDrawsAndLieOnTheShell) {
    // Trail 1's anchor comes from draws 86 ... 88.
    seedRandom(advanceRandom(kStart, 86));
    // Separate variables fix the order of the draws; as function arguments they could be evaluated
    // in any order. Six draws precede a trail's first step and 80 steps follow, hence the 86
    // skipped for trail 1.
    const float u1 = nextRandom(), u2 = nextRandom(), u3 = nextRandom();
    const Vector3 expected = sphericalPoint(u1 * 1.5f + 1.5f, u2 * 3.141592f, (u3 + u3) * 3.141592f);
    EXPECT_EQ(clusterPositions()[1].x, expected.x);
    EXPECT_EQ(clusterPositions()[1].y, expected.y);
    EXPECT_EQ(clusterPositions()[1].z, expected.z);
    for (int i = 0; i < kClusterCount; ++i) {
        const float r = length(clusterPositions()[i]);
        // The radius is u1 * 1.5 + 1.5 with u1 from 0 to 1, so it runs from 1.5 to 3; the margin
        // absorbs rounding.
        ASSERT_GE(r, 1.5f - 1e-5f);
        ASSERT_LE(r, 3.0f + 1e-5f);
    }
}

TEST_F(CreditsCluster, WalksMoveOneStepAlongOneAxisOrStay) {
    // From p = 0.54 on even trail 0 shows its whole walk.
    renderCluster(0.55f);
    const float scale = sineWindow(0.55f, 0, 1, 1);
    const auto b = rgl::blocks();
    ASSERT_EQ(b.size(), 200u);
    int moves = 0;
    for (std::size_t t = 0; t < b.size(); t += 2) {
        ASSERT_EQ(b[t].vertices.size(), 80u);
        // Vertices are relative to the anchor, and the first one is already a step away from it,
        // so the comparison starts at the origin.
        rgl::Vertex last{0, 0, 0};
        for (const rgl::Vertex& v : b[t].vertices) {
            const float d[3] = {std::fabs(v.x - last.x), std::fabs(v.y - last.y), std::fabs(v.z - last.z)};
            int axes = 0;
            for (float e : d) {
                if (e > 1e-6f) {
                    ASSERT_NEAR(e, 0.05f * scale, 1e-5f);
                    ++axes;
                }
            }
            ASSERT_LE(axes, 1);
            moves += axes;
            last = v;
        }
        // Dots on the same points as the line.
        ASSERT_EQ(b[t + 1].vertices.size(), 80u);
        EXPECT_EQ(b[t + 1].vertices.back().x, b[t].vertices.back().x);
    }
    // Six of seven step choices move.
    EXPECT_NEAR(moves / 8000.0, 6.0 / 7.0, 0.03);
}

TEST_F(CreditsCluster, ADrawOfExactlyOneLeavesTheWalkInPlace) {
    // SetUp has already built a cluster, so it is freed before the init below builds another.
    creditsClusterFree();
    // Find a start state whose seventh draw (trail 0's first step) is 1.0f.
    std::uint32_t start = 0;
    bool found = false;
    for (std::uint32_t top = 0xFFFFFFFFu; top > 0xFFFFFF00u && !found; --top) {
        std::uint32_t s = top;
        found = true;
        // Walks back seven draws from a state near the top of the range. Some states have no
        // predecessor, so a broken chain moves the search on to the next lower top.
        for (int i = 0; i < 7 && found; ++i) found = previousState(s, s);
        start = s;
    }
    ASSERT_TRUE(found);
    seedRandom(advanceRandom(start, 6));
    ASSERT_EQ(nextRandom(), 1.0f);
    // The check above consumed draws, so the generator is rewound before the init.
    seedRandom(start);
    creditsClusterInit();
    rgl::reset();
    // At mid-range the walk is not scaled down to nothing, so a first vertex at zero means that
    // the step itself did not move.
    renderCluster(0.5f);
    const auto b = rgl::blocks();
    ASSERT_FALSE(b[0].vertices.empty());
    EXPECT_EQ(b[0].vertices[0].x, 0.0f);
    EXPECT_EQ(b[0].vertices[0].y, 0.0f);
    EXPECT_EQ(b[0].vertices[0].z, 0.0f);
}

TEST_F(CreditsCluster, TrailsGrowByIndexAndCollapseAtTheEnds) {
    struct Case {
        float p;
        int firstLength, lastLength;
    };
    // Trail 99 at p = 0 shows 99/250 * 150 = 59.4, cut to 59 points; at p = 0.1 it shows 74.4, cut
    // to 74. At p = 1 both trails exceed the 80 points of a walk and are capped there.
    for (const Case& c : {Case{0, 0, 59}, Case{0.1f, 15, 74}, Case{1, 80, 80}}) {
        rgl::reset();
        renderCluster(c.p);
        const auto b = rgl::blocks();
        ASSERT_EQ(b.size(), 200u);
        EXPECT_EQ(b[0].vertices.size(), std::size_t(c.firstLength)) << c.p;
        EXPECT_EQ(b[198].vertices.size(), std::size_t(c.lastLength)) << c.p;
        // Longer with the index: trail i shows (i/250 + p) 150 points.
        for (std::size_t t = 2; t < b.size(); t += 2) ASSERT_GE(b[t].vertices.size(), b[t - 2].vertices.size());
        if (c.p == 0 || c.p == 1) {
            // fadeB = 0 scales every point onto its anchor, and fadeA = 0 hides them.
            for (const auto& v : rgl::vertices()) ASSERT_TRUE(v.x == 0 && v.y == 0 && v.z == 0);
            for (const auto& col : rgl::callsNamed("glColor4f")) ASSERT_EQ(col[3], 0);
        }
    }
}

TEST_F(CreditsCluster, LinesShiverOnceBetween83000And84500Ms) {
    struct Case {
        std::int32_t t;
        // Factor on the line alpha: (1 - q) * 0.3 * sin(6 pi q) + 0.8 with q = (t - 83000) / 1500,
        // and 0.8 outside that span. At 83375, q = 1/4 gives 0.8 - 0.225 = 0.575, a trough.
        double shiver;
    };
    // q = 1/12 is the first crest: (11/12) 0.3 + 0.8.
    for (const Case& c : {Case{82000, 0.8}, Case{83000, 0.8}, Case{83125, 11.0 / 12 * 0.3 + 0.8},
                          Case{83375, 0.75 * 0.3 * std::sin(1.5 * kPi) + 0.8}, Case{84500, 0.8}, Case{95000, 0.8}}) {
        demoTimeMs = c.t;
        rgl::reset();
        renderCluster(0.5f);
        const double fadeA = sineWindow(0.5f, 0, 1, 3);
        const auto colours = rgl::callsNamed("glColor4f");
        ASSERT_EQ(colours.size(), 200u);
        EXPECT_NEAR(colours[0][3], fadeA * fadeA * 0.8 * c.shiver, 1e-5) << c.t;
        // Trail 99's line has the same alpha as trail 0's, so the shiver does not depend on the
        // index.
        EXPECT_NEAR(colours[198][3], fadeA * fadeA * 0.8 * c.shiver, 1e-5) << c.t;
        // The dots do not shiver.
        EXPECT_NEAR(colours[1][3], fadeA * fadeA * 0.4, 1e-6) << c.t;
        EXPECT_FLOAT_EQ(float(colours[1][0]), 0.7f);
    }
}

TEST_F(CreditsCluster, ClusterTurnsEachTrailAboutItsAxis) {
    renderCluster(0.4f);
    const auto moves = rgl::callsNamed("glTranslatef");
    const auto turns = rgl::callsNamed("glRotatef");
    // One move sets the view back by 5, then each trail adds a move to its anchor and a turn, so
    // trail i's move is at index i + 1.
    ASSERT_EQ(moves.size(), 101u);
    ASSERT_EQ(turns.size(), 100u);
    EXPECT_EQ(moves[0][2], -5);
    EXPECT_EQ(moves[100][0], clusterPositions()[99].x);
    EXPECT_FLOAT_EQ(float(turns[7][0]), 0.4f * 150);
    for (const auto& t : turns) {
        for (int k = 1; k <= 3; ++k) ASSERT_LE(std::fabs(t[k]), 0.5);
    }
    // Element 14 is the z translation of a column-major matrix. Only the view's -5 is left, so no
    // trail's own transform leaks out.
    EXPECT_EQ(rgl::state().modelview.back()[14], -5.0f);
}

TEST_F(CreditsCluster, CreditsFadeInOneAfterAnotherAndTheTitleFollows) {
    struct Case {
        float p;
        bool title;  // drawn at all
    };
    // Group line at (-0.4, 0), names at (0, 0), (0, -0.07), (0, -0.15), title at (-0.17, 0).
    const float xs[5] = {-0.4f, 0, 0, 0, -0.17f};
    const float ys[5] = {0, 0, -0.07f, -0.15f, 0};
    for (const Case& c : {Case{0.1f, false}, Case{0.15f, false}, Case{0.3f, false}, Case{0.5f, false},
                          Case{0.55f, true}, Case{0.6f, true}, Case{0.88f, true}}) {
        rgl::reset();
        renderCredits(c.p);
        const auto colours = rgl::callsNamed("glColor4f");
        const auto moves = rgl::callsNamed("glTranslatef");
        const auto binds = rgl::callsNamed("glBindTexture");
        // The first four lines are issued even while their alpha is 0; the title is left out up to
        // and including p = 0.5.
        const std::size_t lines = c.title ? 5 : 4;
        ASSERT_EQ(colours.size(), lines) << c.p;
        ASSERT_EQ(moves.size(), lines) << c.p;
        ASSERT_EQ(binds.size(), lines) << c.p;
        const float alphas[5] = {sineWindow(c.p, 0.15f, 0.35f, 2), sineWindow(c.p, 0.2f, 0.4f, 2),
                                 sineWindow(c.p, 0.22f, 0.42f, 2), sineWindow(c.p, 0.24f, 0.44f, 2),
                                 sineWindow(c.p, 0.5f, 0.9f, 2)};
        for (std::size_t k = 0; k < lines; ++k) {
            // Red carries the fade as well as alpha, so both must match exactly.
            EXPECT_EQ(colours[k][0], alphas[k]) << c.p << " line " << k;
            EXPECT_EQ(colours[k][3], alphas[k]) << c.p << " line " << k;
            // Positions are fractions of a 1024 by 768 screen measured from its centre: x = -0.4
            // lands at 102.4 and y = -0.07 at 330.24.
            EXPECT_FLOAT_EQ(float(moves[k][0]), xs[k] * 1024 + 512) << k;
            EXPECT_FLOAT_EQ(float(moves[k][1]), ys[k] * 768 + 384) << k;
            EXPECT_EQ(binds[k][1], textImages[k].glName) << k;
        }
        if (c.p <= 0.15f) {
            for (const auto& col : colours) EXPECT_EQ(col[3], 0) << c.p;
        }
    }
    // The title is fully in before p = 0.6 and falls again towards 0.9.
    EXPECT_EQ(sineWindow(0.59f, 0.5f, 0.9f, 2), 1.0f);
    EXPECT_LT(sineWindow(0.88f, 0.5f, 0.9f, 2), 1.0f);
    // After the last pass, blending and texturing must be off and both matrix stacks back to one
    // entry, or later drawing would inherit the overlay's state.
    EXPECT_FALSE(rgl::state().isEnabled(GL_BLEND));
    EXPECT_FALSE(rgl::state().isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(rgl::state().modelview.size(), 1u);
    EXPECT_EQ(rgl::state().projection.size(), 1u);
}

}  // namespace
