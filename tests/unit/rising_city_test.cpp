// The rising city on the recording GL.
#include <array>
#include <cmath>
#include <vector>

#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/rising_city.h"
#include "tests/unit/scene_test_util.h"

namespace {

using rgl::Block;
using rgl::blocks;
using rgl::Colour;

// Compares axis by axis, so the tolerance is a box around the point, not a distance. A difference
// equal to the tolerance already fails.
bool near(const rgl::Vertex& v, float x, float y, float z, float tolerance = 1e-5f) {
    return std::fabs(v.x - x) < tolerance && std::fabs(v.y - y) < tolerance && std::fabs(v.z - z) < tolerance;
}

// The slab's block (its first vertex is the bottom corner at (-3.08, 1, 2.98)), or null.
const Block* findSlab(const std::vector<Block>& all) {
    // The result points into the caller's vector, which must therefore outlive it. The tests keep
    // the block list in a local for this reason; a temporary would leave the pointer dangling.
    for (const Block& b : all)
        if (b.primitive == GL_QUADS && b.vertices.size() == 24 && near(b.vertices[0], -3.08f, 1, 2.98f)) return &b;
    // Null is a normal answer here: the vanishing test takes it to mean that the slab was not
    // drawn.
    return nullptr;
}

// The hill surface: the quad block with one colour per grid cell.
const Block* findHills(const std::vector<Block>& all) {
    // Told apart by the number of colours, 59 * 59 = 3481, and not by vertices: a colour is set
    // even for cells whose quad is left out, so the vertex count varies with the terrain.
    for (const Block& b : all)
        if (b.primitive == GL_QUADS && b.coloursSet.size() == 59u * 59u) return &b;
    return nullptr;
}

class RisingCity : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        // An arbitrary state: the init seeds the generator itself, so the layout must not depend
        // on this value. The cube test replays from that inner seed, not from this one.
        seedRandom(12345);
        risingCityInit();
        rgl::reset();
        // risingCityRender() writes this global, so each test starts from a known white and
        // TearDown() puts it back for whatever runs next.
        clearColor = Vector3(1, 1, 1);
    }
    void TearDown() override {
        risingCityFree();
        clearColor = Vector3(1, 1, 1);
        RecordingGlTest::TearDown();
    }
};

TEST_F(RisingCity, LastCubeFliesFromItsFarPointWithItsJitter) {
    // Cube 499 takes draws 250 + 4 * 499 ... + 3 after the seed; 499 mod 4 = 3 starts it at z = -10.
    seedRandom(16088);
    // Skips 2246 draws: 5 for each of the 50 towers, then 4 for each of the 499 cubes before this
    // one.
    for (int i = 0; i < 250 + 4 * 499; ++i) nextRandom();
    // The order of these four draws matters: grey first, from 0.5 to 0.8, then the x, y and z
    // jitter, each within 0.3 of 0.
    const float grey = 0.5f + 0.3f * nextRandom();
    const float jx = (nextRandom() - 0.5f) * 0.6f;
    const float jy = (nextRandom() - 0.5f) * 0.6f;
    const float jz = (nextRandom() - 0.5f) * 0.6f;
    // It flies from p = 0.849 to 1.119; at p = 0.9 it is 0.051 / 0.27 of the way.
    risingCityRender(0.9f);
    const auto strips = blocks(GL_QUAD_STRIP);
    ASSERT_FALSE(strips.empty());
    // The last strip in the log is cube 499 as long as the cubes are drawn after the towers and in
    // index order.
    const Block& cube = strips.back();
    ASSERT_EQ(cube.vertices.size(), 8u);
    const float g = 0.051f / 0.27f;
    // T0 and B2 are opposite corners: their midpoint is the centre.
    const rgl::Vertex t0 = cube.vertices[0], b2 = cube.vertices[5];
    EXPECT_NEAR((t0.x + b2.x) / 2, jx, 1e-4);
    EXPECT_NEAR((t0.y + b2.y) / 2, 2.1f + jy, 1e-4);
    // The same jitter is added to both end points, so it passes through the blend unchanged: z
    // runs from -6 + jz to 4 + jz, and at g = 0.189 it is about -4.11 + jz.
    EXPECT_NEAR((t0.z + b2.z) / 2, (4 - 10 + jz) * (1 - g) + (4 + jz) * g, 1e-3);
    // The cube's edge is 0.06, and vertex 0 lies on its -x side, hence the negative sign.
    EXPECT_NEAR(t0.x - b2.x, -0.06f, 1e-5);
    EXPECT_FLOAT_EQ(cube.colour[0], grey);
    EXPECT_FLOAT_EQ(cube.colour[3], 1.0f);

    // At p = 1 it is still in flight, drawn with alpha 0.
    rgl::reset();
    risingCityRender(1);
    const auto last = blocks(GL_QUAD_STRIP).back();
    ASSERT_EQ(last.vertices.size(), 8u);
    // Only z changes during this cube's flight, so x is still the jitter less half an edge.
    EXPECT_NEAR(last.vertices[0].x, jx - 0.03f, 1e-4);
    EXPECT_EQ(last.colour[3], 0.0f);
}

TEST_F(RisingCity, SkyBandsSetTheBackgroundForTheFollowingFrames) {
    struct Case {
        float p, level, topShade;
    };
    // level w = 1 - ramp(p, 0.7, 0.9); the top band is w (1 - ramp(p, 0.2, 1) 31/32).
    const Case cases[] = {{0, 1, 1},
                          {0.6f, 1, 1 - 0.5f * 31 / 32},
                          {0.7f, 1, 1 - 0.625f * 31 / 32},
                          {0.8f, 0.5f, 0.5f * (1 - 0.75f * 31 / 32)},
                          {0.9f, 0, 0},
                          {1, 0, 0}};
    // Worked row p = 0.8: the level is 1 - 0.5 = 0.5, and the top band is 0.5 * (1 - 0.75 * 31 /
    // 32) = 0.137. The factor 31 / 32 belongs to the last of 32 bands, counted from 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(citySkyLevel(c.p), c.level, 1e-5);
        rgl::reset();
        // Starts from a grey that no row expects, so a render that failed to write the background
        // would be noticed.
        clearColor = Vector3(0.3f, 0.3f, 0.3f);
        risingCityRender(c.p);
        EXPECT_NEAR(clearColor.x, c.level, 1e-5);
        EXPECT_EQ(clearColor.x, clearColor.y);
        EXPECT_EQ(clearColor.x, clearColor.z);
        // The sky has to be the first thing drawn, since it neither tests against nor hides what
        // comes later by depth.
        const Block sky = blocks().front();
        ASSERT_EQ(sky.primitive, static_cast<GLenum>(GL_QUADS));
        ASSERT_EQ(sky.coloursSet.size(), 32u);
        // Four vertices for each of the 32 bands, which take one colour each and run from the
        // horizon upwards.
        ASSERT_EQ(sky.vertices.size(), 128u);
        EXPECT_NEAR(sky.coloursSet.front()[0], c.level, 1e-5);
        EXPECT_NEAR(sky.coloursSet.back()[0], c.topShade, 1e-5);
        EXPECT_EQ(sky.coloursSet.back()[3], 1.0f);
        // the upper half of the unit overlay, horizon at 0.5
        EXPECT_TRUE(near(sky.vertices.front(), 0, 0.5f, 0));
        EXPECT_TRUE(near(sky.vertices.back(), 0, 1, 0));
    }
}

TEST_F(RisingCity, SkyPassDrawsOpaqueWithoutDepthWritesAndRestoresTheMatrices) {
    // Blending is switched on beforehand so that the pass has to turn it off itself; otherwise the
    // check could pass on a default.
    glEnable(GL_BLEND);
    risingCityRender(0.5f);
    const auto& log = rgl::calls();
    bool blendOff = false, maskOff = false;
    std::size_t i = 0;
    // Stops at the first glBegin, which belongs to the sky, so only state set before its first
    // vertex counts. Later calls that turn blending or depth writes back on do not affect the
    // result.
    for (; i < log.size() && !log[i].is("glBegin"); ++i) {
        if (log[i].is("glDisable") && log[i][0] == GL_BLEND) blendOff = true;
        if (log[i].is("glDepthMask")) maskOff = log[i][0] == GL_FALSE;
    }
    EXPECT_TRUE(blendOff);
    EXPECT_TRUE(maskOff);
    // A stack depth of 1 shows that each push was matched by a pop. For the modelview just the
    // depth is checked, not the matrix.
    EXPECT_EQ(rgl::state().projection.size(), 1u);
    EXPECT_EQ(rgl::state().projection.back(), rgl::identity());
    EXPECT_EQ(rgl::state().modelview.size(), 1u);
}

TEST_F(RisingCity, AtBothEndsOnlyTheSkyAndTheSlabAreVisible) {
    for (float p : {0.0f, 1.0f}) {
        SCOPED_TRACE(p);
        rgl::reset();
        risingCityRender(p);
        int visible = 0;
        for (const rgl::Call& c : rgl::callsNamed("glColor4f"))
            if (c[3] != 0) ++visible;
        // 32 opaque sky bands and the slab's three greys at alpha 1
        EXPECT_EQ(visible, 35);
        const auto all = blocks();
        const Block* slab = findSlab(all);
        ASSERT_NE(slab, nullptr);
        for (const Colour& c : slab->coloursSet) EXPECT_EQ(c[3], 1.0f);
    }
}

TEST_F(RisingCity, SlabVanishesBetweenSixtyAndSixtyTwoPercentAndReturnsAsTheFadeEnds) {
    struct Case {
        float p;
        float alpha;  // < 0: not drawn
    };
    // Near the end the scene's fade is 7 sin(pi p), here about 0.44, which leaves the slab an
    // alpha of about 0.56.
    const float fadeAt98 = 7 * sine(0.98f * 3.141592f);
    // The slab fades out linearly from 0.6 to 0.62, so 0.61 gives one half. It comes back as the
    // complement of the fade, which drops below 1 at about p = 0.954; at 0.8 it is still absent.
    const Case cases[] = {{0.3f, 1}, {0.6f, 1}, {0.61f, 0.5f}, {0.62f, -1}, {0.8f, -1}, {0.98f, 1 - fadeAt98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        rgl::reset();
        risingCityRender(c.p);
        const auto all = blocks();
        const Block* slab = findSlab(all);
        if (c.alpha < 0) {
            EXPECT_EQ(slab, nullptr);
        } else {
            ASSERT_NE(slab, nullptr);
            EXPECT_NEAR(slab->coloursSet.front()[3], c.alpha, 1e-4);
        }
    }
}

TEST_F(RisingCity, HillsAreDrawnWhereTheGroundIsRaisedAndTheGridEverywhere) {
    risingCityRender(0.5f);
    const auto all = blocks();
    const Block* hills = findHills(all);
    ASSERT_NE(hills, nullptr);
    ASSERT_EQ(hills->vertices.size() % 4, 0u);
    // Strictly fewer vertices than a full grid: at least one flat cell must have been skipped.
    ASSERT_LT(hills->vertices.size(), 59u * 59u * 4u);
    bool hillTop = false;
    for (std::size_t q = 0; q < hills->vertices.size(); q += 4) {
        float highest = 0;
        for (std::size_t k = q; k < q + 4; ++k) {
            const rgl::Vertex& v = hills->vertices[k];
            highest = std::max(highest, v.y);
            // the hill on the origin peaks at height 1; the far corner has no hill
            if (near(v, 0, 1, 0)) hillTop = true;
            ASSERT_FALSE(near(v, -6, 0, -6, 1e-4f));
        }
        // A quad with all four corners on the ground would leave highest at 0 and fail, so each
        // quad drawn must touch a raised point.
        ASSERT_GT(highest, 0.0f);
    }
    EXPECT_TRUE(hillTop);
    // the cell shade runs 0.7 ... 1 times the tint, whose green at p = 0.5 is 0.95 * 0.75 + 0.8 * 0.25
    float minGreen = 1, maxGreen = 0;
    // Covers the shades of the undrawn cells too, since their colours are also set.
    for (const Colour& c : hills->coloursSet) {
        minGreen = std::min(minGreen, c[1]);
        maxGreen = std::max(maxGreen, c[1]);
    }
    EXPECT_NEAR(minGreen, 0.7f * 0.9125f, 1e-5);
    EXPECT_NEAR(maxGreen, 0.9125f, 1e-5);

    const auto lines = blocks(GL_LINES);
    // The wireframe keeps the segment pairs of cells with a raised corner.
    const Block* wire = nullptr;
    // Both pointers refer into lines. The two line blocks are recognised by colour alone, so
    // changing either colour in the scene means changing the matching test below.
    const Block* ground = nullptr;
    for (const Block& b : lines) {
        if (std::fabs(b.colour[0] - 0.065f) < 1e-6f) wire = &b;
        if (b.colour[0] == 0.1f && b.colour[2] == 0.4f) ground = &b;
    }
    ASSERT_NE(wire, nullptr);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(wire->vertices.size() % 4, 0u);
    for (std::size_t s = 0; s < wire->vertices.size(); s += 4) {
        const auto& v = wire->vertices;
        // Vertex s + 2 is left out because it repeats the cell's own point: both segments start
        // there, one going to each neighbour.
        ASSERT_TRUE(v[s].y > 0 || v[s + 1].y > 0 || v[s + 3].y > 0) << s;
    }
    // Every raised grid point shows in the hill quads; a cell gets its two wire
    // segments when its own point or its neighbour in +x or +z is raised.
    bool raised[60][60] = {};
    for (const rgl::Vertex& v : hills->vertices) {
        if (v.y <= 0) continue;
        // Turns a position back into a grid index: the spacing is 0.2 and the origin has index 30,
        // so x = -6 gives 0 and x = 5.8 gives 59. Rounding absorbs the float error that truncation
        // would turn into the wrong cell.
        const long column = std::lround(v.x / 0.2f + 30), row = std::lround(v.z / 0.2f + 30);
        // Neighbouring quads share corners, so a point may be marked several times; a flag makes
        // that harmless where a counter would not be.
        raised[row][column] = true;
    }
    std::size_t wireCells = 0;
    // Stops at 59 so that i + 1 and j + 1 stay inside the 60 by 60 array. The diagonal corner [i +
    // 1][j + 1] is not counted: a cell raised there alone gets no wire.
    for (int i = 0; i < 59; ++i)
        for (int j = 0; j < 59; ++j)
            if (raised[i][j] || raised[i][j + 1] || raised[i + 1][j]) ++wireCells;
    EXPECT_EQ(wire->vertices.size(), wireCells * 4);
    EXPECT_FLOAT_EQ(ground->colour[3], 0.6f);
    ASSERT_EQ(ground->vertices.size(), 59u * 59u * 4u);
    float lo = 0, hi = 0;
    for (const rgl::Vertex& v : ground->vertices) {
        ASSERT_EQ(v.y, 0.0f);
        lo = std::min({lo, v.x, v.z});
        hi = std::max({hi, v.x, v.z});
    }
    // The grid is not symmetric: 59 cells of 0.2 starting at -6 end at 5.8.
    EXPECT_NEAR(lo, -6, 1e-5);
    EXPECT_NEAR(hi, 5.8, 1e-5);
}

TEST_F(RisingCity, TowerGrowsLayerByLayerAndCarriesAMastWhenTall) {
    Tower tall;
    tall.base = Vector3(1, 0, 2);
    tall.colour = Vector3(0.5f, 0.5f, 0.5f);
    tall.height = 4;
    tall.width = 0.3f;
    tall.growStart = 0.2f;
    tall.growEnd = 0.3f;
    tall.bandInterval = 3;
    // Differs from the tall tower in height alone, so a missing mast can be blamed on nothing
    // else.
    Tower low = tall;
    low.height = 2.5f;
    struct Case {
        const Tower* tower;
        float g;  // growth reached
        std::size_t layers;
        bool mast;
    };
    // The layer count is 130 g cut down to a whole number: 0.504 gives 65.52, so 65, and 0.004
    // gives 0.52, so none, though the mast already shows. Keeping clear of whole products stops
    // rounding in p from tipping a count.
    const Case cases[] = {
        {&tall, 0, 0, false},        {&tall, 0.00005f, 0, false}, {&tall, 0.004f, 0, true},
        {&tall, 0.504f, 65, true},     {&tall, 1, 130, true},       {&low, 1, 130, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        rgl::reset();
        // Maps growth onto the tower's own window from 0.2 to 0.3, so g = 0.504 is p = 0.2504. The
        // last argument is the fade, which returns as the layers' alpha.
        drawTower(*c.tower, 0.2f + 0.1f * c.g, 0.8f);
        const auto strips = blocks(GL_QUAD_STRIP);
        const auto lines = blocks(GL_LINES);
        const auto points = blocks(GL_POINTS);
        ASSERT_EQ(strips.size(), c.layers);
        ASSERT_EQ(lines.size(), c.mast ? 1u : 0u);
        ASSERT_EQ(points.size(), c.mast ? 1u : 0u);
        if (c.layers > 0) {
            // every bandInterval-th layer darker and a little blue, the rest in the tower's grey
            EXPECT_FLOAT_EQ(strips[0].colour[0], 0.4f);
            // Layers 0 and 3 are bands, as multiples of the interval 3, and layer 1 is plain. Red
            // falls from 0.5 to 0.4 while blue falls just to 0.44.
            EXPECT_FLOAT_EQ(strips[0].colour[2], 0.44f);
            EXPECT_FLOAT_EQ(strips[1].colour[0], 0.5f);
            EXPECT_FLOAT_EQ(strips[3].colour[2], 0.44f);
            EXPECT_FLOAT_EQ(strips[0].colour[3], 0.8f);
            // the faces towards -z and +x of a 0.3 wide layer
            ASSERT_EQ(strips[0].vertices.size(), 6u);
            EXPECT_TRUE(near(strips[0].vertices[0], 0.85f, 0, 1.85f));
            EXPECT_TRUE(near(strips[0].vertices[5], 1.15f, c.tower->height / 130, 2.15f));
            const rgl::Vertex top = strips.back().vertices[5];
            EXPECT_NEAR(top.y, c.tower->height * static_cast<float>(c.layers) / 130, 1e-4);
        }
        if (c.mast) {
            // The mast stands on the smoothly growing height, not on the last whole layer: at g =
            // 0.504 it starts at 2.016 while the layers end at 2. Its own length of 0.2 g is
            // scaled by g again, which puts the tip at about 2.067.
            EXPECT_TRUE(near(lines[0].vertices[0], 1, 4 * c.g, 2, 1e-4f));
            EXPECT_TRUE(near(lines[0].vertices[1], 1, (4 + 0.2f * c.g) * c.g, 2, 1e-4f));
            EXPECT_TRUE(near(points[0].vertices[0], 1, (4 + 0.2f * c.g) * c.g, 2, 1e-4f));
            EXPECT_NEAR(rgl::state().pointSize, 2.5f * c.g, 1e-4);
            // The mast is fainter than the tower: 0.6 of the fade 0.8.
            EXPECT_FLOAT_EQ(lines[0].colour[3], 0.48f);
            EXPECT_EQ(lines[0].colour[0], 0.0f);
        }
    }
}

TEST_F(RisingCity, CubeShowsOnlyStrictlyBetweenItsEndPoints) {
    FlyingCube cube;
    cube.startTime = 0.4f;
    cube.endTime = 0.5f;
    cube.from = Vector3(-10, 2, 0);
    cube.to = Vector3(0, 2, 0);
    cube.colour = Vector3(0.6f, 0.6f, 0.6f);
    struct Case {
        float p;
        bool drawn;
    };
    // Both end times count as outside. At 0.40002 the cube has covered only 0.0002 of its path,
    // yet it must already be drawn.
    const Case cases[] = {{0.39f, false}, {0.4f, false}, {0.40002f, true}, {0.45f, true}, {0.5f, false}, {0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        rgl::reset();
        drawFlyingCube(cube, c.p, 0.5f);
        const auto all = blocks();
        // One strip wraps the four sides, and a block of two quads closes the top and bottom.
        ASSERT_EQ(all.size(), c.drawn ? 2u : 0u);
        if (!c.drawn) continue;
        EXPECT_EQ(all[0].primitive, static_cast<GLenum>(GL_QUAD_STRIP));
        EXPECT_EQ(all[1].primitive, static_cast<GLenum>(GL_QUADS));
        ASSERT_EQ(all[0].vertices.size(), 8u);
        ASSERT_EQ(all[1].vertices.size(), 8u);
    }
    // Halfway it is at the midpoint, at full sine-window strength times the fade.
    rgl::reset();
    drawFlyingCube(cube, 0.45f, 0.5f);
    const Block top = blocks()[1];
    // The midpoint is (-5, 2, 0) and half an edge is 0.03; vertices 0 and 6 are opposite corners,
    // so together they fix both position and size.
    EXPECT_TRUE(near(top.vertices[0], -5.03f, 2.03f, -0.03f, 1e-4f));
    EXPECT_TRUE(near(top.vertices[6], -4.97f, 1.97f, 0.03f, 1e-4f));
    EXPECT_FLOAT_EQ(blocks()[0].colour[3], 0.5f);
    EXPECT_FLOAT_EQ(blocks()[0].colour[0], 0.6f);
}

TEST_F(RisingCity, BeamFadesInAndSweepsAdditively) {
    SearchBeam beam;
    beam.base = Vector3(0, 0.5f, 4);
    beam.fadeStart = 0.5f;
    beam.fadeEnd = 0.6f;
    beam.sweepRate = 15;
    beam.reach = 1;
    // The start of the fade, its middle and a point well past its end, where the ramp must stay at
    // 1. The lamp alphas are 0, 0.1 and 0.2.
    for (float p : {0.5f, 0.55f, 0.9f}) {
        SCOPED_TRACE(p);
        rgl::reset();
        drawSearchBeam(beam, p, 0.5f);
        const Block b = blocks().at(0);
        ASSERT_EQ(b.primitive, static_cast<GLenum>(GL_TRIANGLES));
        ASSERT_EQ(b.vertices.size(), 12u);
        // lamp alpha fade * 0.4 * ramp(p, 0.5, 0.6), far square transparent
        const float lamp = 0.5f * 0.4f * (p >= 0.6f ? 1 : (p - 0.5f) / 0.1f);
        // Two colours for each of the four triangles: the lamp's at the tip, then the transparent
        // one for the two far corners.
        ASSERT_EQ(b.coloursSet.size(), 8u);
        EXPECT_NEAR(b.coloursSet[0][3], lamp, 1e-5);
        EXPECT_EQ(b.coloursSet[1][3], 0.0f);
        EXPECT_TRUE(near(b.vertices[0], 0, 0.5f, 4));
        // the far square is centred on base + (sin 15p, 4.8, cos 15p)
        const float cx = (b.vertices[1].x + b.vertices[5].x) / 2;
        const float cz = (b.vertices[1].z + b.vertices[5].z) / 2;
        // Vertices 1 and 5 are opposite corners of the far square, so their mean is its centre. It
        // circles the base at radius 1, the beam's reach, by an angle of 15 p radians.
        EXPECT_NEAR(cx, std::sin(15 * p), 1e-5);
        EXPECT_NEAR(cz, 4 + std::cos(15 * p), 1e-5);
        EXPECT_NEAR(b.vertices[1].y, 5.3f, 1e-5);
        const auto& s = rgl::state();
        EXPECT_TRUE(s.isEnabled(GL_BLEND));
        EXPECT_TRUE(s.isEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
        EXPECT_TRUE(s.depthMask);
    }
}

TEST_F(RisingCity, CameraStartsLowTiltedDownAndShootsUpAtTheEnd) {
    struct Case {
        float p;
        std::array<double, 6> look;
    };
    // At p = 0 the view drops 1.35 over a distance of 6.5, about 12 degrees down. At p = 1 it
    // climbs 23.75 for 7.5 sideways, so it points steeply up.
    const Case cases[] = {{0, {0, 0.35, -6.5, 0, -1, 0}}, {1, {4.5, 42.75, -4.1, 12, 66.5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        rgl::reset();
        risingCityRender(c.p);
        const auto look = rgl::callsNamed("gluLookAt");
        ASSERT_EQ(look.size(), 1u);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(look[0][k], c.look[static_cast<std::size_t>(k)], 1e-4) << k;
        EXPECT_EQ(look[0][7], 1);
    }
}

TEST_F(RisingCity, SetsNoLineWidthAndClearsOnlyTheDepthBuffer) {
    risingCityRender(0.7f);
    EXPECT_EQ(rgl::countCalls("glLineWidth"), 0);
    EXPECT_EQ(rgl::countCalls("glClear"), 1);
    // An exact comparison, so adding the colour bit to the clear would fail. The sky bands cover
    // just the upper half of the overlay, and the rest relies on the background colour set through
    // clearColor.
    EXPECT_EQ(rgl::callsNamed("glClear")[0][0], GL_DEPTH_BUFFER_BIT);
}

}  // namespace
