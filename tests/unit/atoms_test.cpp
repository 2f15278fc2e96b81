// The atoms scene on the recording GL.
#include <array>
#include <cmath>
#include <vector>

#include "engine/curves.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/atoms.h"
#include "scenes/shared_textures.h"
#include "tests/unit/scene_test_util.h"

namespace {

float distance(const rgl::Vertex& a, const Vector3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The ring colour alpha of every atom drawn: the colour of each atom's first orbit ring.
std::vector<float> ringAlphas() {
    std::vector<float> alphas;
    GLenum previous = 0;
    for (const rgl::Block& b : rgl::blocks()) {
        if (b.primitive == GL_LINES && previous != GL_LINES) alphas.push_back(b.colour[3]);
        previous = b.primitive;
    }
    return alphas;
}

class Atoms : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        buildSharedTextures();
        seedRandom(12345u);
        atomsInit();
        rgl::reset();
    }
    void TearDown() override {
        atomsFree();
        releaseSharedTextures();
        RecordingGlTest::TearDown();
    }
};

TEST(AtomBuild, SeedsItselfAndDrawsInOrbitThenNucleusOrder) {
    const std::uint32_t seed = 777u;
    seedRandom(seed);
    float u[9];
    for (float& x : u) x = nextRandom();

    seedRandom(99u);  // whatever came before does not matter
    Atom atom;
    buildAtom(atom, seed, 1, 1, Vector3(1, 2, 3), 0.5f);
    EXPECT_EQ(randomState, advanceRandom(seed, 9));
    ASSERT_EQ(atom.orbits.size(), 1u);
    ASSERT_EQ(atom.nucleons.size(), 1u);
    const Orbit& orbit = atom.orbits[0];
    EXPECT_FLOAT_EQ(orbit.tilt.x, (u[0] + u[0]) * kPi);
    EXPECT_FLOAT_EQ(orbit.tilt.y, (u[1] + u[1]) * kPi);
    EXPECT_FLOAT_EQ(orbit.tilt.z, (u[2] + u[2]) * kPi);
    EXPECT_FLOAT_EQ(orbit.electronSpeed, u[3] * 30 + 10);
    EXPECT_FLOAT_EQ(orbit.electronPhase, (u[4] + u[4]) * kPi);
    EXPECT_FLOAT_EQ(orbit.radius, (u[5] * 2.4f + 1.3f) * 0.5f);
    // theta = u6 pi, phi = 2 u7 pi, r = u8 0.1 + 0.1; the nucleus does not scale with the atom
    const float theta = u[6] * kPi, phi = 2 * u[7] * kPi, r = u[8] * 0.1f + 0.1f;
    EXPECT_NEAR(atom.nucleons[0].x, r * std::sin(theta) * std::cos(phi), 1e-6);
    EXPECT_NEAR(atom.nucleons[0].y, r * std::sin(theta) * std::sin(phi), 1e-6);
    EXPECT_NEAR(atom.nucleons[0].z, r * std::cos(theta), 1e-6);
    EXPECT_EQ(atom.position.z, 3.0f);
}

class SmallAtom : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        buildSharedTextures();
        buildAtom(atom, 4242u, 2, 3, position, 0.5f);
        rgl::reset();
    }
    void TearDown() override {
        releaseSharedTextures();
        RecordingGlTest::TearDown();
    }
    const Vector3 position{1, -2, 0.5f};
    Atom atom;
};

TEST_F(SmallAtom, NoOpacityMeansNoGlCallAtAll) {
    drawAtom(atom, 0.3f, 0);
    drawAtom(atom, 0.3f, -0.5f);
    EXPECT_EQ(rgl::callCount(), 0u) << rgl::dump();
}

TEST_F(SmallAtom, DrawsDashedRingsThenElectronsThenNucleus) {
    const float t = 1, alpha = 0.5f;
    drawAtom(atom, t, alpha);
    const auto b = rgl::blocks();
    // 2 rings, 2 electron quads, nucleus dots: even ones disc + rim + ring, odd ones disc + ring
    const std::vector<GLenum> primitives = {
        GL_LINES,   GL_LINES,      GL_QUADS,      GL_QUADS,  // rings, electrons
        GL_POLYGON, GL_LINE_STRIP, GL_LINE_STRIP,            // dot 0
        GL_POLYGON, GL_LINE_STRIP,                           // dot 1
        GL_POLYGON, GL_LINE_STRIP, GL_LINE_STRIP,            // dot 2
    };
    ASSERT_EQ(b.size(), primitives.size()) << rgl::dump();
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].primitive, primitives[i]) << i;

    // Rings and electrons keep their radius from the centre under tilt and spin.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(b[static_cast<std::size_t>(i)].vertices.size(), 256u);
        for (const auto& v : b[static_cast<std::size_t>(i)].vertices)
            ASSERT_NEAR(distance(v, position), atom.orbits[i].radius, 1e-4);
        const auto& q = b[static_cast<std::size_t>(2 + i)].vertices;
        const rgl::Vertex c = {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2, (q[0].z + q[2].z) / 2};
        EXPECT_NEAR(distance(c, position), atom.orbits[i].radius, 1e-4);
    }
    // Nucleus dots sit at the spun offsets: spin angles (7 t, 5 t, -2.1 t); a disc starts 0.06 above its centre.
    Matrix3 spin;
    spin.setRotation(7 * t, 5 * t, -2.1f * t);
    const Vector3 c0 = spin * atom.nucleons[0] + position;
    EXPECT_NEAR(distance(b[4].vertices[0], c0 + Vector3(0, 0.06f, 0)), 0, 1e-5);
    EXPECT_NEAR(distance(b[6].vertices[0], c0 + Vector3(0, 0.1f, 0)), 0, 1e-5);

    // Colours in order: rings, electrons, then per dot.
    const std::vector<std::array<float, 4>> colours = {
        {0, 0, 0, 0.7f * alpha}, {0, 0, 0, alpha},                                   // rings, electrons
        {1, 1, 1, alpha},        {0, 0, 0, alpha},        {0, 0, 0, 0.8f * alpha},  // dot 0
        {0.5f, 0, 0, alpha},     {0, 0, 0, 0.8f * alpha},                           // dot 1
        {1, 1, 1, alpha},        {0, 0, 0, alpha},        {0, 0, 0, 0.8f * alpha},  // dot 2
    };
    const auto calls = rgl::callsNamed("glColor4f");
    ASSERT_EQ(calls.size(), colours.size());
    for (std::size_t i = 0; i < calls.size(); ++i)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(static_cast<float>(calls[i][k]), colours[i][static_cast<std::size_t>(k)]) << i;

    // The electrons are drawn textured with the dot-and-ring sprite, the rest untextured.
    const auto binds = rgl::callsNamed("glBindTexture");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0][1], dotRingTexture->glName);
    const auto& s = rgl::state();
    EXPECT_FALSE(s.isEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(s.isEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(s.isEnabled(GL_BLEND));
    EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(Atoms, AtTheStartOnlyTheCameraAndAZeroScaleReachGl) {
    glEnable(GL_TEXTURE_2D);
    rgl::reset();
    atomsRender(0);
    EXPECT_EQ(callNames(), (std::vector<std::string>{"glLoadIdentity", "gluLookAt", "glScalef"})) << rgl::dump();
    const auto look = rgl::callsNamed("gluLookAt")[0];
    EXPECT_EQ(look[2], -8);
    EXPECT_EQ(look[3], 0);
    EXPECT_EQ(look[7], 1);
    EXPECT_EQ(rgl::callsNamed("glScalef")[0][0], 0);
}

TEST_F(Atoms, SmallAtomsFadeInOneAfterAnother) {
    struct Case {
        float p;
        std::vector<float> alphas;  // per drawn atom, before the ring colour's 0.7
    };
    const Case cases[] = {
        {0.3f, {1}},
        {0.53f, {1}},
        {0.7f, {1, 1, 1, 0.7f, 0.2f}},
        {0.99f, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        rgl::reset();
        atomsRender(c.p);
        const auto alphas = ringAlphas();
        ASSERT_EQ(alphas.size(), c.alphas.size()) << c.p;
        for (std::size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], 0.7f * c.alphas[i], 1e-5) << c.p << " " << i;
    }
    // During the fade-in of the whole scene the large atom's alpha follows ramp(p, 0, 0.05).
    rgl::reset();
    atomsRender(0.025f);
    ASSERT_EQ(ringAlphas().size(), 1u);
    EXPECT_NEAR(ringAlphas()[0], 0.7f * 0.5f, 1e-6);
}

TEST_F(Atoms, ClusterGrowsInAndShrinksAway) {
    struct Case {
        float p, zoom;
    };
    const Case cases[] = {
        {0.015f, std::sin(kPi / 8)}, {0.03f, 1}, {0.5f, 1}, {0.98f, 0.5f}, {1, 0},
    };
    for (const Case& c : cases) {
        rgl::reset();
        atomsRender(c.p);
        const auto scale = rgl::callsNamed("glScalef");
        ASSERT_EQ(scale.size(), 1u);
        EXPECT_NEAR(scale[0][0], c.zoom, 1e-5) << c.p;
        EXPECT_EQ(scale[0][0], scale[0][2]);
    }
    // At the end every atom still draws, at the camera's final place, scaled to nothing.
    const auto look = rgl::callsNamed("gluLookAt")[0];
    EXPECT_FLOAT_EQ(static_cast<float>(look[1]), 1.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(look[2]), -6.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(look[3]), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(look[4]), 0.8f);
    EXPECT_EQ(ringAlphas().size(), 8u);
}

TEST_F(Atoms, ElectronSpritesScaleWithTheZoomTwice) {
    // At p = 0.98 the zoom is 0.5: the view axes carry it, so a sprite side is 2 * 0.1 * 0.5.
    atomsRender(0.98f);
    int sprites = 0;
    for (const rgl::Block& b : rgl::blocks(GL_QUADS)) {
        ++sprites;
        const Vector3 c1(b.vertices[1].x, b.vertices[1].y, b.vertices[1].z);
        EXPECT_NEAR(distance(b.vertices[0], c1), 0.1f, 1e-5);
    }
    // one electron per orbit of all eight atoms
    EXPECT_EQ(sprites, 16 + 3 + 6 + 8 + 7 + 8 + 3 + 5);
}

}  // namespace
