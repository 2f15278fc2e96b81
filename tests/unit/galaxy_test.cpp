// The greetings galaxy on the recording GL.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/curves.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/text_images.h"
#include "scenes/galaxy.h"
#include "tests/unit/scene_test_util.h"

namespace {

// Renders single frames of the galaxy at chosen progress values and checks the recorded GL calls,
// colours and vertex blocks against expected numbers. Every test starts from a scene initialised
// with the generator at 42, and the calls made during set-up are dropped, so call and block
// indexes count from the render itself. The tests rely on a fixed drawing order of dust, stars and
// labels, and find each label by its offset in that order. The recording grows until it is reset,
// so tests that loop over several progress values reset it before each render.
class Galaxy : public RecordingGlTest {
protected:
    void SetUp() override {
        // Has to run first, because it switches the GL to recording before the upload and the init
        // use it.
        RecordingGlTest::SetUp();
        uploadTextImages();
        // The init seeds the generator itself, wherever it stood.
        seedRandom(42);
        galaxyInit();
        // Without this reset the exact counts below, such as 19 texture binds, would include calls
        // made by the upload and the init.
        rgl::reset();
    }
    void TearDown() override {
        galaxyFree();
        // The text image table is global and outlives the fixture, so it is emptied for whatever
        // test runs next.
        textImageCount = 0;
        for (auto& e : textImages) e = TextImageEntry{};
        // Runs last so that a GL error raised by galaxyFree still fails the test.
        RecordingGlTest::TearDown();
    }
};

// Blocks: dust, stars, then 19 anchor points each followed by two text quads.
constexpr std::size_t kDust = 0, kStars = 1, kFirstAnchor = 2;

TEST_F(Galaxy, DustAndStarsLieInAThinDiscAndStarsAreBlueWhite) {
    galaxyRender(0.5f);
    const auto b = rgl::blocks();
    ASSERT_EQ(b[kDust].vertices.size(), 16000u);
    ASSERT_EQ(b[kStars].vertices.size(), 200u);
    double meanRadius = 0;
    for (const auto& v : b[kDust].vertices) {
        // The small slack absorbs float rounding at the edge of the disc, here and in the radius
        // checks.
        ASSERT_LE(std::fabs(v.y), 0.05f + 1e-6f);
        const double r = std::hypot(v.x, v.z);
        ASSERT_LE(r, 2.0 + 1e-5);
        meanRadius += r / 16000;
    }
    // r = 2 g^2 w^2 with w^2 averaging 3/8 and g^2 averaging 1/3.
    EXPECT_NEAR(meanRadius, 0.25, 0.03);
    for (const auto& v : b[kStars].vertices) {
        ASSERT_LE(std::fabs(v.y), 0.05f + 1e-6f);
        ASSERT_LE(std::hypot(v.x, v.z), 2.0 + 1e-5);
    }
    // Colours: one per dust point, one per star, then the labels' one.
    const auto colours = rgl::callsNamed("glColor4f");
    ASSERT_EQ(colours.size(), 16000u + 200u + 1u);
    // Colours are recorded in drawing order: 0 to 15999 belong to the dust, 16000 to 16199 to the
    // stars, and 16200 to the labels.
    for (std::size_t j = 16000; j < 16200; ++j) {
        ASSERT_GE(colours[j][0], 0.9 - 1e-6);
        ASSERT_LE(colours[j][0], 1.0);
        ASSERT_GE(colours[j][1], 0.9 - 1e-6);
        ASSERT_EQ(colours[j][2], 1.0);
    }
}

TEST_F(Galaxy, BuildsUpWithTheFadeInTheFirstHalfAndStaysWhole) {
    struct Case {
        float p;
        std::size_t dust, stars;
    };
    const float early = 0.01f;
    const float fadeEarly = sineWindow(early, 0, 1, 9);
    for (const Case& c : {Case{0, 0, 0},
                          Case{early, std::size_t(fadeEarly * 16000), std::size_t(fadeEarly * 200)},
                          Case{0.2f, 16000, 200}, Case{0.5f, 16000, 200}, Case{0.99f, 16000, 200},
                          Case{1, 16000, 200}}) {
        rgl::reset();
        galaxyRender(c.p);
        const auto b = rgl::blocks();
        // 2 + 19 * 3 = 59 blocks are expected even at p = 0, where the dust and star blocks are
        // present but empty.
        ASSERT_EQ(b.size(), 2u + 19u * 3u) << c.p;
        EXPECT_EQ(b[kDust].vertices.size(), c.dust) << c.p;
        EXPECT_EQ(b[kStars].vertices.size(), c.stars) << c.p;
    }
    // These two checks keep the early case meaningful: the count must lie strictly between nothing
    // and everything, or a partial build-up would go untested.
    EXPECT_GT(std::size_t(fadeEarly * 16000), 0u);
    EXPECT_LT(std::size_t(fadeEarly * 16000), 16000u);
}

TEST_F(Galaxy, LabelsFadeInFrom0Point65AndOnlyTheFirstAnchorIsBlended) {
    struct Case {
        float p;
        float labelAlpha;
    };
    for (const Case& c : {Case{0, 0}, Case{0.64f, 0}, Case{0.65f, 0},
                          Case{0.67f, sineWindow(0.67f, 0, 1, 9) * ramp(0.67f, 0.65f, 0.69f)},
                          Case{0.69f, sineWindow(0.69f, 0, 1, 9)}, Case{0.8f, 1}}) {
        rgl::reset();
        galaxyRender(c.p);
        const auto colours = rgl::callsNamed("glColor4f");
        // The labels set their colour after the dust and stars, so the last glColor4f is theirs
        // even when no points are drawn.
        EXPECT_FLOAT_EQ(float(colours.back()[3]), c.labelAlpha) << c.p;
        const auto b = rgl::blocks();
        for (std::size_t g = 0; g < 19; ++g) {
            // Each label takes three blocks, so label 18 has its anchor at 2 + 3 * 18 = 56 and its
            // quads at 57 and 58.
            const rgl::Block& anchor = b[kFirstAnchor + 3 * g];
            ASSERT_EQ(anchor.vertices.size(), 1u);
            EXPECT_EQ(anchor.blend, g == 0) << c.p << " label " << g;
        }
    }
    EXPECT_EQ(rgl::state().pointSize, 5.0f);
}

TEST_F(Galaxy, GreetingsUseTheirTextImagesAndTheLastHasNoPicture) {
    galaxyRender(0.8f);
    const auto b = rgl::blocks();
    // These are indexes into the dust block, so the frame must be one in which the dust is
    // complete; a partly built disc could be too short for 6097.
    const std::size_t anchors[19] = {925, 1002, 808, 1601, 1025, 708, 920, 1123, 1717, 1124,
                                     1294, 1174, 1615, 1024, 6097, 819, 1422, 1274, 954};
    for (std::size_t g = 0; g < 19; ++g) {
        const rgl::Vertex& a = b[kFirstAnchor + 3 * g].vertices[0];
        const rgl::Vertex& d = b[kDust].vertices[anchors[g]];
        EXPECT_TRUE(a.x == d.x && a.y == d.y && a.z == d.z) << g;
    }
    // One texture bind per label: greeting g shows text image 5 + g, the last binds 0.
    const auto binds = rgl::callsNamed("glBindTexture");
    ASSERT_EQ(binds.size(), 19u);
    // Argument 0 of glBindTexture is the target and argument 1 the texture name. Label 0 uses
    // image 5 and label 17 image 22.
    for (std::size_t g = 0; g < 18; ++g) EXPECT_EQ(binds[g][1], textImages[5 + g].glName) << g;
    EXPECT_EQ(binds[18][1], 0);
    // The last block is the second quad of the last label; with all corners at the origin it
    // covers no area.
    for (const rgl::Vertex& v : b.back().vertices) EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0);
    // Labels are scaled to 0.002 units per picture pixel, turned to face the camera.
    const auto scales = rgl::callsNamed("glScalef");
    ASSERT_EQ(scales.size(), 19u);
    EXPECT_FLOAT_EQ(float(scales[0][0]), 0.002f);
    const auto moves = rgl::callsNamed("glTranslatef");
    ASSERT_EQ(moves.size(), 19u);
    // Label 14 sits on dust point 6097. The factor 500 cancels the 0.002 scale, since 0.002 * 500
    // = 1, and the minus sign follows from the label being turned round.
    EXPECT_FLOAT_EQ(float(moves[14][0]), b[kDust].vertices[6097].x * -500);
}

TEST_F(Galaxy, TheCameraDriftsBackAndUpWhileTheDiscTurns) {
    galaxyRender(0.3f);
    const auto look = rgl::callsNamed("gluLookAt");
    ASSERT_EQ(look.size(), 1u);
    // Arguments 0 to 2 of gluLookAt are the eye position, and argument 6 is the x part of the up
    // vector, so the view is also slightly tilted.
    EXPECT_NEAR(look[0][0], 0.12, 1e-6);
    EXPECT_NEAR(look[0][1], 1.12, 1e-6);
    EXPECT_NEAR(look[0][2], -3.7, 1e-6);
    EXPECT_NEAR(look[0][6], 0.2, 1e-6);
    const auto turns = rgl::callsNamed("glRotatef");
    // Argument 0 of glRotatef is the angle in degrees; only the first rotation of the frame is
    // checked.
    EXPECT_FLOAT_EQ(float(turns[0][0]), 3.0f);
}

}  // namespace
