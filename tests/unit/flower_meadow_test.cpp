// The flower meadow on the recording GL.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/flower_meadow.h"
#include "tests/unit/scene_test_util.h"

namespace {

// The meadow continues the generator wherever the init before it left it; any
// fixed state will do for the tests.
constexpr std::uint32_t kStart = 2024061u;
// Generator state after which the next draw is exactly 1.0f.
constexpr std::uint32_t kBeforeExactOne = 3011026282u;

struct Range {
    float lo, hi;
};
// Inclusive, with room for the last bit of float rounding.
bool within(float v, Range r) { return v >= r.lo - 1e-6f && v <= r.hi + 1e-6f; }

// Gives each test a meadow built from kStart and an empty call log. The generator state is global,
// so a test that seeds it again also decides what a rebuilt meadow looks like.
class FlowerMeadow : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        seedRandom(kStart);
        flowerMeadowInit();
        // Drops whatever the set-up recorded, so a test sees just the calls it causes itself.
        rgl::reset();
    }
    void TearDown() override {
        flowerMeadowFree();
        RecordingGlTest::TearDown();
    }
    // Hands out a reference into the meadow, so a test that rebuilds the meadow must call this
    // again afterwards.
    static const Flower& flower(int i) { return meadowFlowers()[static_cast<std::size_t>(i)]; }
};

TEST_F(FlowerMeadow, ExactOneDrawsGiveTwentyOneStamensOrABlackFlowerAndShiftLaterDraws) {
    // The chosen start states really put an exact 1 where the tests need it.
    seedRandom(advanceRandom(kMeadowStamenDrawIsOne, 120));
    // advanceRandom(s, n) gives the state after n draws, so this reads draw 121, counting from 1,
    // and the next check reads draw 152.
    ASSERT_EQ(nextRandom(), 1.0f);
    seedRandom(advanceRandom(kMeadowColourDrawIsOne, 151));
    ASSERT_EQ(nextRandom(), 1.0f);

    flowerMeadowFree();
    seedRandom(kMeadowStamenDrawIsOne);
    flowerMeadowInit();
    EXPECT_EQ(flower(0).stamenCount, 21);
    EXPECT_EQ(flower(0).stamens.size(), 21u);

    flowerMeadowFree();
    seedRandom(kMeadowColourDrawIsOne);
    flowerMeadowInit();
    ASSERT_EQ(flower(0).stamenCount, 10);
    EXPECT_EQ(flower(0).colour.x, 0.0f);
    EXPECT_EQ(flower(0).colour.y, 0.0f);
    EXPECT_EQ(flower(0).colour.z, 0.0f);
    // Flower 1 starts right after the pick: its first draws are 153 and 154.
    seedRandom(advanceRandom(kMeadowColourDrawIsOne, 152));
    // The black pick spends one draw and no tints, so flower 1 begins at draw 153: first the
    // distance s from the path, then the angle b.
    const float s = nextRandom();
    const float b = nextRandom();
    // Flower 1 of 500 sits at t = 0.002 on the path, where x is about 0.462 before the offset of
    // up to 0.25.
    const float t = 1.0f / 500;
    const double x = 0.5 * std::sin(35 * t) + 0.7 * std::cos(25 * t) - 0.3 * std::cos(16 * t + 0.4) +
                     0.25 * s * std::sin(6.283184 * b);
    EXPECT_NEAR(flower(1).base.x, x, 1e-5);
}

TEST(FlowerMeadowColours, AnExactOneDrawPicksBlackAndSkipsTheTints) {
    seedRandom(kBeforeExactOne);
    const Vector3 black = drawPetalColour();
    EXPECT_EQ(black.x + black.y + black.z, 0.0f);
    EXPECT_EQ(randomState, advanceRandom(kBeforeExactOne, 1));
}

TEST_F(FlowerMeadow, FlowersFollowTheirLayout) {
    ASSERT_EQ(meadowFlowers().size(), 500u);
    EXPECT_EQ(flower(0).petalCount, 55);
    EXPECT_EQ(flower(1).petalCount, 11);
    int daisies = 0;
    for (int i = 0; i < 500; ++i) {
        const Flower& f = flower(i);
        const float t = static_cast<float>(i) / 500.0f;
        ASSERT_EQ(f.base.y, 0.0f);
        const float r = std::sqrt(f.base.x * f.base.x + f.base.z * f.base.z);
        if (i % 2 == 0) {
            ASSERT_LE(r, 1.2f + 1e-5f) << i;
        } else {
            // Within 0.25 of the looping path.
            const double td = static_cast<double>(t);
            const double px = 0.5 * std::sin(35 * td) + 0.7 * std::cos(25 * td) - 0.3 * std::cos(16 * td + 0.4);
            const double pz = 0.78 * std::cos(33.4 * td) - 0.5 * std::cos(21 * td - 0.4) + 0.25 * std::sin(14.2 * td + 2.1);
            ASSERT_LE(std::hypot(f.base.x - px, f.base.z - pz), 0.25 + 1e-5) << i;
        }
        ASSERT_FLOAT_EQ(f.start, t);
        // Lifetimes start 0.002 apart and last 0.12, so about sixty overlap. Flower 499 runs from
        // 0.998 to 1.118, past the end of the scene.
        ASSERT_FLOAT_EQ(f.end, t + 0.12f);
        if (f.petalCount >= 50) ++daisies;
        // The second range is open only to multiples of 26. With the final count of 20 this makes
        // each of them a daisy, since 0, 26 and so on up to 494 are 20 flowers.
        ASSERT_TRUE(within(static_cast<float>(f.petalCount), {6, 16}) ||
                    (i % 26 == 0 && within(static_cast<float>(f.petalCount), {50, 60})))
            << i;
        ASSERT_EQ(f.petalAlpha.size(), static_cast<std::size_t>(f.petalCount));
        ASSERT_EQ(f.petalScale.size(), static_cast<std::size_t>(f.petalCount));
        ASSERT_TRUE(f.stamenCount >= 10 && f.stamenCount <= 21);
        ASSERT_EQ(f.stamens.size(), static_cast<std::size_t>(f.stamenCount));
        for (float tilt : {f.tilt.x, f.tilt.y, f.tilt.z}) ASSERT_TRUE(within(tilt, {-0.5f, 0.5f}));
        ASSERT_TRUE(within(f.petalReach, {0.17f, 0.23f}));
        ASSERT_TRUE(within(f.sideReach, {0.18f, 0.23f}));
        ASSERT_TRUE(within(f.midReach, {0.15f, 0.17f}));
        ASSERT_TRUE(within(f.midDip, {0.05f, 0.15f}));
        ASSERT_TRUE(within(f.petalLift, {0.08f, 0.13f}));
        ASSERT_TRUE(within(f.petalSpread, {0.2f, 0.4f}));
        for (float a : f.petalAlpha) ASSERT_TRUE(within(a, {0.9f, 1.1f}));
        for (float s : f.petalScale) ASSERT_TRUE(within(s, {0.85f, 1.15f}));
        for (const Stamen& st : f.stamens) {
            ASSERT_EQ(st.inner.y, 0.0f);
            ASSERT_NEAR(std::hypot(st.inner.x, st.inner.z), 0.01, 1e-6);
            ASSERT_TRUE(within(st.outer.y, {0.02f, 0.05f}));
        }
        // Red, yellow, pink, blue or white: red from 0.9 except blue (0.11).
        ASSERT_TRUE(within(f.colour.x, {0.9f, 1.0f}) || within(f.colour.x, {0.11f, 0.21f})) << i;
    }
    EXPECT_EQ(daisies, 20);
}

// A small flower to read drawFlower's output against.
Flower twoPetalFlower() {
    Flower f;
    f.base = Vector3(1, 0, 2);
    f.colour = Vector3(0.9f, 0.25f, 0.7f);
    f.petalCount = 2;
    f.petalReach = 0.2f;
    f.petalSpread = 0.3f;
    f.sideReach = 0.2f;
    f.midReach = 0.16f;
    f.midDip = 0.1f;
    f.petalLift = 0.1f;
    f.petalAlpha = {1.0f, 0.9f};
    f.petalScale = {1.0f, 0.5f};
    f.stamenCount = 1;
    f.stamens = {Stamen{Vector3(0.01f, 0, 0), Vector3(0.02f, 0.04f, 0)}};
    return f;
}

TEST_F(FlowerMeadow, DrawFlowerEmitsStemPetalsOutlinesAndStamens) {
    const Flower f = twoPetalFlower();
    // The arguments after the flower are its life progress and its opacity. grow is sin(pi * 0.5)
    // = 1, so the sizes appear unscaled.
    drawFlower(f, 0.5f, 0.5f);  // grow = 1
    std::vector<std::string> begins;
    for (const rgl::Call& c : rgl::callsNamed("glBegin")) begins.push_back(std::to_string(static_cast<int>(c[0])));
    const std::string L = std::to_string(GL_LINES), S = std::to_string(GL_TRIANGLE_STRIP),
                      O = std::to_string(GL_LINE_STRIP);
    // One block for the stem, then for each petal two filled strips and two outlines, then one
    // block for the stamens.
    EXPECT_EQ(begins, (std::vector<std::string>{L, S, S, O, O, S, S, O, O, L}));
    const auto v = rgl::vertices();
    // 124 vertices: the stem at 0, petal 0 from 2, petal 1 from 62 and the stamens at 122. Within
    // a petal come two strips of 20 and two outlines of 10. The fixed indices here and in the next
    // tests depend on this layout.
    ASSERT_EQ(v.size(), 2u + 2 * (20 + 20 + 10 + 10) + 2u);
    // Stem from 0.4 below the base up to it.
    EXPECT_FLOAT_EQ(v[0].y, -0.4f);
    EXPECT_FLOAT_EQ(v[1].x, 1.0f);
    EXPECT_FLOAT_EQ(v[1].z, 2.0f);
    // Petal 0 (theta 0): both strips start at the centre and end at the tip (0, lift, reach).
    for (std::size_t at : {std::size_t{2}, std::size_t{22}}) {
        EXPECT_FLOAT_EQ(v[at].x, 1.0f);
        EXPECT_FLOAT_EQ(v[at].z, 2.0f);
        // A strip has ten pairs of vertices, and at + 18 is the first vertex of the last pair.
        EXPECT_NEAR(v[at + 18].x, 1.0f, 1e-6);
        EXPECT_NEAR(v[at + 18].y, 0.1f, 1e-6);
        EXPECT_NEAR(v[at + 18].z, 2.2f, 1e-6);
    }
    // Petal 1 (theta pi, scale 0.5): tip at half the reach and lift towards -z.
    EXPECT_NEAR(v[62 + 18].y, 0.05f, 1e-6);
    EXPECT_NEAR(v[62 + 18].z, 2.0f - 0.1f, 1e-6);
    // Stamens scaled by grow, not tilted.
    EXPECT_FLOAT_EQ(v[122].x, 1.01f);
    EXPECT_FLOAT_EQ(v[123].y, 0.04f);

    // Colours: stem, translucent petals with blending, opaque grey outlines.
    const auto colours = rgl::callsNamed("glColor4f");
    ASSERT_EQ(colours.size(), 2u + 2 * 2 + 1);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[0][3]), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[1][1]), 0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[2][0]), 0.9f);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[2][3]), 0.5f);
    // The outline's grey is 0.5 at opacity 0.5; at the end of the scene, with opacity 0, it is 1.
    EXPECT_FLOAT_EQ(static_cast<float>(colours[3][0]), 0.5f);
    // The flower's opacity of 0.5 times the petal's own 0.9.
    EXPECT_FLOAT_EQ(static_cast<float>(colours[4][3]), 0.45f);
    EXPECT_FLOAT_EQ(static_cast<float>(colours[6][1]), 0.7f);
    const std::vector<std::string> names = callNames();
    std::size_t firstOutline = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "glBegin" && static_cast<GLenum>(rgl::calls()[i][0]) == GL_LINE_STRIP) {
            firstOutline = i;
            break;
        }
    }
    EXPECT_EQ(names[firstOutline - 2], "glDisable");
    // Blending must be back on after the outlines, or the petals drawn next would come out opaque.
    EXPECT_TRUE(rgl::state().isEnabled(GL_BLEND));
}

TEST_F(FlowerMeadow, TiltTurnsThePetalsButNotTheStamens) {
    Flower f = twoPetalFlower();
    f.tilt = Vector3(0, 0.5f, 0);
    drawFlower(f, 0.5f, 0.7f);
    // Index 20 is the tip of petal 0, here at about (0.904, 0.1, 2.176).
    const auto v = rgl::vertices();
    // (0, lift, reach) turned by 0.5 about y: (-reach sin 0.5, lift, reach cos 0.5).
    EXPECT_NEAR(v[20].x, 1.0 - 0.2 * std::sin(0.5), 1e-5);
    EXPECT_NEAR(v[20].y, 0.1, 1e-5);
    EXPECT_NEAR(v[20].z, 2.0 + 0.2 * std::cos(0.5), 1e-5);
    EXPECT_FLOAT_EQ(v[122].x, 1.01f);
    EXPECT_FLOAT_EQ(v[122].z, 2.0f);
}

TEST_F(FlowerMeadow, DrawsOnlyStrictlyInsideItsLifetimeAndGrowsWithASineArch) {
    const Flower f = twoPetalFlower();
    struct Case {
        float lp;
        bool drawn;
    };
    // The limits 0.0001 and 0.9999 are themselves excluded; the cases sit on them and just inside
    // them.
    for (const Case c : {Case{0, false}, Case{0.0001f, false}, Case{0.0002f, true}, Case{0.25f, true},
                         Case{0.9998f, true}, Case{0.9999f, false}, Case{1, false}}) {
        rgl::reset();
        drawFlower(f, c.lp, 0.7f);
        // Outside its lifetime a flower makes no GL call at all, not even a state change.
        ASSERT_EQ(rgl::calls().empty(), !c.drawn) << c.lp;
        if (!c.drawn) continue;
        // The petal tip sits at grow = sin(pi lp) of its full lift.
        const auto v = rgl::vertices();
        EXPECT_NEAR(v[20].y, 0.1 * std::sin(3.141592 * c.lp), 1e-6) << c.lp;
        // The stem keeps its full length.
        EXPECT_FLOAT_EQ(v[0].y, -0.4f);
    }
}

TEST_F(FlowerMeadow, StartDrawsNothingButSetsItsState) {
    // Starts with depth writes off, so that the last check proves the scene turns them on itself.
    rgl::state().depthMask = false;
    // Flower 0 is at life progress 0 and the others have not begun, so only the state calls
    // remain.
    flowerMeadowRender(0);
    EXPECT_EQ(callNames(), (std::vector<std::string>{"glDisable", "glEnable", "glBlendFunc", "glLoadIdentity",
                                                     "glDisable", "gluLookAt", "glDepthMask", "glEnable"}));
    const auto look = rgl::callsNamed("gluLookAt");
    const double expected[9] = {1.8, 1.3, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(look[0][i], expected[i], 1e-6) << i;
    const auto& s = rgl::state();
    EXPECT_TRUE(s.isEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(s.depthMask);
}

TEST_F(FlowerMeadow, EndDrawsTheLastFlowersWithOpaqueWhiteOutlines) {
    flowerMeadowRender(1);
    // Two GL_LINES blocks (stem and stamens) per live flower: 441 ... 499.
    int lineBlocks = 0;
    for (const rgl::Call& c : rgl::callsNamed("glBegin")) lineBlocks += static_cast<GLenum>(c[0]) == GL_LINES;
    // Flower 440 ends at 0.88 + 0.12 = 1 and is just out, which leaves 59 flowers with two blocks
    // each.
    EXPECT_EQ(lineBlocks, 2 * 59);
    const auto v = rgl::vertices();
    EXPECT_FLOAT_EQ(v[0].x, flower(441).base.x);
    EXPECT_FLOAT_EQ(v[0].y, -0.4f);
    for (const rgl::Call& c : rgl::callsNamed("glColor4f")) {
        const bool outline = c[0] == 1 && c[1] == 1 && c[2] == 1;
        if (!outline) {
            ASSERT_EQ(c[3], 0.0);
        }
    }
    const auto look = rgl::callsNamed("gluLookAt");
    // The camera's target has moved from the origin at the start to y = 1, z = 3 here.
    EXPECT_NEAR(look[0][4], 1, 1e-6);
    EXPECT_NEAR(look[0][5], 3, 1e-6);
}

TEST_F(FlowerMeadow, AboutSixtyFlowersLiveMidWindowAndTheLastColourIsTheStamens) {
    flowerMeadowRender(0.5f);
    int stems = 0;
    for (const rgl::Call& c : rgl::callsNamed("glBegin")) stems += static_cast<GLenum>(c[0]) == GL_LINES;
    stems /= 2;
    // Flowers 191 to 249 are 59. Flowers 190 and 250 sit on the very ends of their lifetimes, and
    // the range leaves room for them.
    EXPECT_GE(stems, 59);
    EXPECT_LE(stems, 61);
    EXPECT_FLOAT_EQ(rgl::state().color[0], 0.9f);
}

}  // namespace
