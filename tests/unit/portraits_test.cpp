// The floating portraits on the recording GL.
#include <array>
#include <cmath>
#include <vector>

#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/portraits.h"
#include "scenes/rising_city.h"
#include "scenes/shared_textures.h"
#include "tests/unit/scene_test_util.h"

namespace {

// One tile as the log shows it: its textured quad, with the state at its glBegin.
using TileDraw = rgl::Block;
// Reads the log as it stands, so a test that renders more than once must call rgl::reset() in
// between, or the indices would run on from the earlier frame's tiles.
std::vector<TileDraw> tileDraws() { return rgl::blocks(GL_QUADS); }

// Corners 0 and 2 lie diagonally opposite, so their mean is the centre whichever way the quad is
// turned.
rgl::Vertex middle(const TileDraw& t) {
    const auto& q = t.vertices;
    return {(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2, (q[0].z + q[2].z) / 2};
}

// Length of the edge from corner 0 to corner 1, measured in all three axes so that it does not
// depend on the tile's orientation. It is exactly 0 once the corners coincide.
float side(const TileDraw& t) {
    const auto& q = t.vertices;
    return std::sqrt((q[1].x - q[0].x) * (q[1].x - q[0].x) + (q[1].y - q[0].y) * (q[1].y - q[0].y) +
                     (q[1].z - q[0].z) * (q[1].z - q[0].z));
}

// The generator state just before portraitsInit(). SetUp() and expectedTile() must agree on it,
// since the expected layouts are counted in draws from here.
constexpr std::uint32_t kStart = 4242;

// Centre and half size of tile i from the draws it takes (four per tile).
struct TileLayout {
    float x, y, z, half;
};
// Jumps straight to tile i's draws instead of replaying the earlier ones: tile 77 starts 308 draws
// after kStart. The generator is put back afterwards, so calling this between renders does not
// disturb the test.
TileLayout expectedTile(int i) {
    const std::uint32_t saved = randomState;
    seedRandom(advanceRandom(kStart, static_cast<std::uint64_t>(4 * i)));
    const float r1 = nextRandom(), r2 = nextRandom(), r3 = nextRandom(), r4 = nextRandom();
    seedRandom(saved);
    // With draws from 0 to 1 this gives x from 0.3 to 3.5, y within 1.5 of 0, z within 5 of 0 and
    // a half size from 0.2 to 0.7.
    return {3.5f - 3.2f * r1, 3 * r2 - 1.5f, 10 * r3 - 5, 0.5f * r4 + 0.2f};
}

class FloatingPortraits : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        buildSharedTextures();
        // Must come directly before the init: a draw made in between would shift each tile away
        // from what expectedTile() computes.
        seedRandom(kStart);
        portraitsInit();
        // Drops the calls logged during setup, so the counts in the tests cover the rendering
        // alone.
        rgl::reset();
    }
    void TearDown() override {
        portraitsFree();
        releaseSharedTextures();
        RecordingGlTest::TearDown();
    }
};

TEST_F(FloatingPortraits, TilesAndPointsRestWhereTheirDrawsPutThem) {
    // Mid window every early tile is full size, risen and not yet leaving.
    portraitsRender(0.5f);
    const auto tiles = tileDraws();
    ASSERT_EQ(tiles.size(), 250u);
    for (int i : {0, 1, 77, 120}) {
        SCOPED_TRACE(i);
        const TileLayout e = expectedTile(i);
        const rgl::Vertex m = middle(tiles[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(m.x, e.x, 1e-5);
        EXPECT_NEAR(m.y, e.y, 1e-5);
        EXPECT_NEAR(m.z, e.z, 1e-5);
        EXPECT_NEAR(side(tiles[static_cast<std::size_t>(i)]), 2 * e.half, 1e-5);
        EXPECT_GT(e.x, 0.3f);
        EXPECT_LE(e.x, 3.5f);
    }
    // The first point takes the three draws after the tiles'.
    seedRandom(advanceRandom(kStart, 1000));
    const float r1 = nextRandom(), r2 = nextRandom(), r3 = nextRandom();
    const auto points = rgl::callsNamed("glVertex3f");
    // The 200 points are the last vertices of the frame, so the first of them is found by counting
    // back from the end, however many vertices the tiles and frames took.
    const rgl::Call& first = points[points.size() - 200];
    EXPECT_FLOAT_EQ(static_cast<float>(first[0]), 3.5f - 3.2f * r1);
    EXPECT_FLOAT_EQ(static_cast<float>(first[1]), 3 * r2 - 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(first[2]), 10 * r3 - 5);
}

TEST_F(FloatingPortraits, AtBothEndsEveryTileIsCollapsedAndEverythingTransparent) {
    struct Case {
        float p, dx, dy;  // offset of every tile from its resting centre
    };
    // At p = 0 the tiles wait 7 below their resting place; at p = 1 they have gone 100 along x,
    // the full value of 100 leave^11.
    const Case cases[] = {{0, 0, -7}, {1, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        rgl::reset();
        portraitsRender(c.p);
        for (const rgl::Call& colour : rgl::callsNamed("glColor4f")) ASSERT_EQ(colour[3], 0.0);
        const auto tiles = tileDraws();
        ASSERT_EQ(tiles.size(), 250u);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            ASSERT_EQ(side(tiles[i]), 0.0f) << i;
        }
        // A collapsed tile has its corners at its centre, so vertex 0 can stand for the middle.
        const TileLayout e = expectedTile(3);
        EXPECT_NEAR(tiles[3].vertices[0].x, e.x + c.dx, 1e-4);
        EXPECT_NEAR(tiles[3].vertices[0].y, e.y + c.dy, 1e-4);
    }
}

TEST_F(FloatingPortraits, TilesPopUpInTurnAndShrinkAwayAlongX) {
    struct Case {
        int tile;
        float p;
        float sizeFactor;  // of the tile's full size
        float dx;          // 100 leave^11
    };
    // Tile i appears over 0.01 from 0.004 i and leaves over 0.1, ending at 0.9 + 0.0004 i; the
    // size is sin(appear pi / 2) (1 - leave). Tile 249 at 0.998: appear 0.2 gives 0.309, leave
    // 0.984 leaves 0.016 of that.
    const Case cases[] = {
        {10, 0.04f, 0, 0},                 // appears from p = 0.04
        {10, 0.045f, 0.70710677f, 0},      // appear 0.5: sin(pi / 4)
        {10, 0.05f, 1, 0},                 // full size from 0.05
        {0, 0.85f, 0.5f, 100 * std::pow(0.5f, 11.0f)},
        {0, 0.9f, 0, 100},                 // gone at 0.9 + 0.0004 i
        {249, 0.995f, 0, 100 * std::pow(0.954f, 11.0f)},  // the last tile only shows after 0.996
        {249, 0.998f, 0.30901697f * 0.016f, 100 * std::pow(0.984f, 11.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile << " at " << c.p);
        rgl::reset();
        portraitsRender(c.p);
        // Indexing by tile number works because a tile of size 0 is still drawn and keeps its
        // place in the log.
        const TileDraw t = tileDraws()[static_cast<std::size_t>(c.tile)];
        const TileLayout e = expectedTile(c.tile);
        EXPECT_NEAR(side(t), 2 * e.half * c.sizeFactor, 2e-4);
        // The tolerance is wide because 100 leave^11 is steep near the end: an error in p is
        // magnified up to 11000 times.
        EXPECT_NEAR(middle(t).x, e.x + c.dx, 1e-2);
    }
}

TEST_F(FloatingPortraits, TilesAlternatePortraitsAndBlendOneInThreeNormally) {
    portraitsRender(0.5f);
    const auto tiles = tileDraws();
    ASSERT_EQ(tiles.size(), 250u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        const TileDraw& t = tiles[i];
        EXPECT_EQ(t.texture, i % 2 == 1 ? portraitTextureA->glName : portraitTextureB->glName);
        EXPECT_EQ(t.blendDst, static_cast<GLenum>(i % 3 == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE));
        EXPECT_TRUE(t.texturing);
        EXPECT_FALSE(t.depthTest);
        EXPECT_FLOAT_EQ(t.colour[3], 0.5f);
        EXPECT_EQ(t.texCoords, (std::vector<rgl::TexCoord>{{0, 1}, {0, 0}, {1, 0}, {1, 1}}));
    }
    // Frames and points add light; only the points are depth-tested.
    EXPECT_EQ(rgl::countCalls("glLineWidth"), 1);
    EXPECT_EQ(rgl::countCalls("glBindTexture"), 250);
    // Two blend changes for each of the 250 tiles, with one more before and one after them.
    EXPECT_EQ(rgl::countCalls("glBlendFunc"), 1 + 500 + 1);
}

TEST_F(FloatingPortraits, CameraDriftsAndTurnsToPlusX) {
    portraitsRender(0);
    auto look = rgl::callsNamed("gluLookAt");
    ASSERT_EQ(look.size(), 1u);
    // Argument order of gluLookAt: eye, target, up vector.
    const std::array<double, 9> start{-1, 0, -7, 3.6, 0, 0, 0, 0.7, 0};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(look[0][k], start[static_cast<std::size_t>(k)], 1e-5) << k;
    rgl::reset();
    portraitsRender(1);
    look = rgl::callsNamed("gluLookAt");
    EXPECT_NEAR(look[0][0], -4, 1e-5);
    EXPECT_NEAR(look[0][1], std::sin(1.9 * 3.141592), 1e-5);
    EXPECT_NEAR(look[0][2], 3, 1e-5);
    // Floats near 10000 are about 0.001 apart, so the tighter tolerance of the other values could
    // not hold here. With the target this far out, the view runs almost exactly along +x.
    EXPECT_NEAR(look[0][3], 10008.6, 1e-2);
    EXPECT_NEAR(look[0][5], 2, 1e-5);
    // the roll sin(pi p) is back to (almost) none
    EXPECT_NEAR(look[0][7], 0.7, 1e-5);
    EXPECT_NEAR(look[0][8], 0, 1e-5);
}

}  // namespace
