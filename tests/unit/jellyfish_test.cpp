// The jellyfish scene on the recording GL.
#include <cmath>
#include <vector>

#include "engine/demo.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/jellyfish.h"
#include "tests/unit/scene_test_util.h"

namespace {

// The automaton seeds 15010 and takes 2000 draws, the ground web 13 000 more.
const std::uint32_t kStartState = advanceRandom(15010, 15000);
const SceneWindow kWindow = timelineWindow("jellyfish");

// Vertices per jellyfish: 9 shells of 30 x 69 quads, 30 x 79 wire segments, 11 x 30 tentacle points.
constexpr std::size_t kJellyVertices = 9 * 30 * 69 * 4 + 30 * 79 * 2 + 11 * 30;
constexpr std::size_t kLargePoints = 3 * kJellyVertices;
constexpr std::size_t kSmallPoints = kLargePoints + 500;
constexpr std::size_t kDashVertices = kSmallPoints + 500;
constexpr std::size_t kFrameVertices = kDashVertices + 400;
// Colours per jellyfish: 9 shells, the wireframe, 330 tentacle points.
constexpr std::size_t kJellyColours = 9 + 1 + 330;

class Jellyfish : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        seedRandom(kStartState);
        jellyfishInit();
        rgl::reset();
    }
    void TearDown() override {
        jellyfishFree();
        demoTimeMs = 0;
        smoothingEnabled = true;
        RecordingGlTest::TearDown();
    }
    // Renders the frame at demo time t with the progress the timeline would pass.
    static void renderAt(std::int32_t t) {
        demoTimeMs = t;
        jellyfishRender(windowProgress(t, kWindow));
    }
};

// The wireframe alpha 0.4 A k of jellyfish n (0 ... 2) in the last render.
float wireAlpha(int n) {
    const auto colours = rgl::callsNamed("glColor4f");
    return static_cast<float>(colours[static_cast<std::size_t>(n) * kJellyColours + 9][3]);
}

TEST_F(Jellyfish, ParticlesTakeEightDrawsEachAndDashesSkipTheirFifth) {
    seedRandom(kStartState);
    float r[8];
    for (float& x : r) x = nextRandom();
    seedRandom(advanceRandom(kStartState, 500 * 8));
    float q[8];
    for (float& x : q) x = nextRandom();

    const float p = 0.5f;
    renderAt(175500);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), kFrameVertices);
    const float pi = 3.141592f;
    const Vector3 large = sphericalPoint((1 - r[0] * r[1]) * 5, r[2] * pi, 2 * r[3] * pi);
    const Vector3 small = sphericalPoint((1 - r[4] * r[5]) * 5, r[6] * pi, 2 * r[7] * pi);
    EXPECT_FLOAT_EQ(v[kLargePoints].x, large.x);
    EXPECT_FLOAT_EQ(v[kLargePoints].z, large.z);
    EXPECT_FLOAT_EQ(v[kSmallPoints].x, small.x);
    EXPECT_FLOAT_EQ(v[kSmallPoints].z, small.z);

    // Dash 0: centre from q1 ... q4, spin angles from q6 ... q8 (q5 unused).
    const Vector3 centre = sphericalPoint((1 - q[0] * q[1]) * 5, q[2] * pi, 2 * q[3] * pi);
    const Vector3 angles = Vector3(q[5], q[6], q[7]) * 2 * pi * (p + 0.1f);
    Matrix3 R;
    R.setRotation(angles.x, angles.y, angles.z);
    const Vector3 h = R * Vector3(0, 0.025f, 0);
    const rgl::Vertex a = v[kDashVertices], b = v[kDashVertices + 1];
    EXPECT_NEAR(a.x, centre.x + h.x, 1e-5);
    EXPECT_NEAR(a.y, centre.y + h.y, 1e-5);
    EXPECT_NEAR(a.z, centre.z + h.z, 1e-5);
    EXPECT_NEAR(b.x, centre.x - h.x, 1e-5);
    EXPECT_NEAR(b.z, centre.z - h.z, 1e-5);
}

TEST_F(Jellyfish, PulseWindowsDimOneJellyfishAtATime) {
    // At the middle of each pulse, where the music sounds it, its jellyfish is at 0.2.
    for (int i = 0; i < kJellyfishPulseCount; ++i) {
        const double
 peak = pulsePeakMs(kJellyfishPulses[i]);
        ASSERT_EQ(peak, std::floor(peak)) << "the pulse's middle is a whole millisecond";
        const auto t = static_cast<std::int32_t>(peak);
        const int jellyfish = i / kPulsesPerJellyfish;
        rgl::reset();
        renderAt(t);
        // Fade and throw-away leave A = 1 at all these times.
        EXPECT_NEAR(wireAlpha(jellyfish), 0.4f * 0.2f, 1e-5) << t;
        for (int n = 0; n < kJellyfishCount; ++n) EXPECT_GE(wireAlpha(n), 0.4f * 0.2f - 1e-5f) << t;
    }
    // Between bursts, before the first and after the last, nobody dims.
    for (std::int32_t t : {165000, 172000, 181000, 187000}) {
        rgl::reset();
        renderAt(t);
        for (int n = 0; n < 3; ++n) EXPECT_NEAR(wireAlpha(n), 0.4f, 1e-5) << t << " " << n;
    }
}

TEST_F(Jellyfish, EndsOfTheWindowDrawEverythingTransparent) {
    const struct {
        float p;
        float z;
    } cases[] = {{0, -6}, {0.86f, -6}, {1, -1006}};
    for (const auto& c : cases) {
        rgl::reset();
        jellyfishRender(c.p);
        EXPECT_EQ(rgl::vertices().size(), kFrameVertices) << c.p;
        EXPECT_NEAR(rgl::callsNamed("glTranslatef")[0][2], c.z, 1e-2) << c.p;
        if (c.p == 0.86f) continue;
        for (const auto& colour : rgl::callsNamed("glColor4f")) ASSERT_EQ(colour[3], 0) << c.p;
    }
}

TEST_F(Jellyfish, SwitchesPointSmoothingOnWhateverTheCommandLineAskedAndSetsOnlyTheDashesWidth) {
    smoothingEnabled = false;
    glLineWidth(2.5f);
    jellyfishRender(0.4f);
    EXPECT_TRUE(rgl::state().isEnabled(GL_POINT_SMOOTH));
    const auto hints = rgl::callsNamed("glHint");
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0][0], GL_POINT_SMOOTH_HINT);
    EXPECT_EQ(hints[0][1], GL_NICEST);
    // The jellyfish lines keep the width found on entry: the only width set is the dashes'.
    EXPECT_EQ(rgl::countCalls("glLineWidth"), 2);
}

TEST_F(Jellyfish, BellAndTentaclesAreBuiltAndDrawnInOrder) {
    // A negative phase, as jellyfish 3 has early in the window.
    drawJellyfish(Vector3(1, 1, 1), -0.4f, 1);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), kJellyVertices);
    for (const auto& p : v) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));

    // First shell quad: slice 0 and slice 1 at profile points 0 and 1.
    const Vector3* s0 = jellyfishBellSlice(0);
    const Vector3* s1 = jellyfishBellSlice(1);
    const Vector3* s29 = jellyfishBellSlice(29);
    auto same = [](const rgl::Vertex& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    EXPECT_TRUE(same(v[0], s0[0]));
    EXPECT_TRUE(same(v[1], s1[0]));
    EXPECT_TRUE(same(v[2], s1[1]));
    EXPECT_TRUE(same(v[3], s0[1]));
    // Wireframe of slice 0: five profile segments, the sixth, then the ring segment at point 5.
    const std::size_t wire = 9 * 30 * 69 * 4;
    EXPECT_TRUE(same(v[wire + 12], s0[5]));
    EXPECT_TRUE(same(v[wire + 13], s1[5]));
    // The last slice's ring segments close onto slice 0.
    const std::size_t lastSlice = wire + 29 * 158;
    EXPECT_TRUE(same(v[lastSlice + 12], s29[5]));
    EXPECT_TRUE(same(v[lastSlice + 13], s0[5]));

    // The shells scale 0, 1/9 ... 8/9, the wireframe 1.03.
    const auto scales = rgl::callsNamed("glScalef");
    ASSERT_EQ(scales.size(), 10u);
    for (int q = 0; q < 9; ++q) EXPECT_FLOAT_EQ(static_cast<float>(scales[static_cast<std::size_t>(q)][0]), static_cast<float>(q) / 9.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(scales[9][0]), 1.03f);

    // Shells without depth test, wireframe tested but not written, writes back on.
    std::vector<std::string> depth;
    for (const rgl::Call& c : rgl::calls()) {
        if (c.is("glDepthMask")) depth.push_back(c[0] != 0 ? "mask on" : "mask off");
        if ((c.is("glEnable") || c.is("glDisable")) && c[0] == GL_DEPTH_TEST) depth.push_back(c.name);
    }
    EXPECT_EQ(depth, (std::vector<std::string>{"mask on", "glDisable", "mask off", "glEnable", "mask on"}));

    // Breathing scales each slice's tip differently; it stays on the axis.
    bool heightsDiffer = false;
    for (int j = 0; j < 30; ++j) {
        const Vector3 tip = jellyfishBellSlice(j)[0];
        EXPECT_EQ(tip.x, 0);
        EXPECT_NEAR(tip.z, 0, 1e-7);
        if (tip.y != s0[0].y) heightsDiffer = true;
    }
    EXPECT_TRUE(heightsDiffer);

    // Tentacles are not breathed: 29 rises of 0.7 * 2/11 from the bell's middle.
    const Vector3* strand = jellyfishTentacle(0);
    EXPECT_FLOAT_EQ(strand[0].x, 0.1f);
    EXPECT_EQ(strand[0].y, 0);
    EXPECT_NEAR(jellyfishTentacle(7)[29].y, 29 * 0.18181818f * 0.7f, 1e-4);
    // Strand alpha 0.4 sin(pi l / 30): clear at the root, darkest half-way.
    const auto colours = rgl::callsNamed("glColor4f");
    EXPECT_EQ(colours[10][3], 0);
    EXPECT_NEAR(colours[10 + 15][3], 0.4, 1e-6);
}

TEST_F(Jellyfish, EachJellyfishRebuildsItsOwnGeometry) {
    drawJellyfish(Vector3(1, 0, 0), 0.3f, 1);
    const auto first = rgl::vertices();
    rgl::reset();
    drawJellyfish(Vector3(1, 0, 0), 0.7f, 1);
    rgl::reset();
    drawJellyfish(Vector3(1, 0, 0), 0.3f, 1);
    const auto again = rgl::vertices();
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(first[i].x == again[i].x && first[i].y == again[i].y && first[i].z == again[i].z) << i;
    }
}

}  // namespace
