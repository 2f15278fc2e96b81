// The frame geometry: the picture rectangle at any output size, pixel sizes
// scaled with it, and the GL state and per-frame clears that follow it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/random.h"
#include "engine/text_images.h"
#include "scenes/shared_textures.h"
#include "runtime/play/driver.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/gl_state.h"
#include "runtime/play/timeline.h"
#include "scenes/timeline.h"
#include "tests/unit/gl_fixture.h"

namespace {

TEST(FrameGeometry, LargestCentredFourByThreePicture) {
    struct Case {
        int w, h;
        int x, y, pw, ph;
    } cases[] = {
        {640, 480, 0, 0, 640, 480},        {1920, 1080, 240, 0, 1440, 1080}, {1440, 1080, 0, 0, 1440, 1080},
        {2880, 2160, 0, 0, 2880, 2160},    {3840, 2160, 480, 0, 2880, 2160}, {1280, 1024, 0, 32, 1280, 960},
        {1280, 960, 0, 0, 1280, 960},      {1001, 480, 180, 0, 640, 480},    {16, 16384, 0, 8186, 16, 12},
        {16384, 16384, 0, 2048, 16384, 12288},
    };
    for (const Case& c : cases) {
        const FrameGeometry g = fitFrame(c.w, c.h);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(g.width, c.w) << what;
        EXPECT_EQ(g.height, c.h) << what;
        EXPECT_EQ(g.pictureX, c.x) << what;
        EXPECT_EQ(g.pictureY, c.y) << what;
        EXPECT_EQ(g.pictureWidth, c.pw) << what;
        EXPECT_EQ(g.pictureHeight, c.ph) << what;
        EXPECT_EQ(g.filled(), c.pw == c.w && c.ph == c.h) << what;
    }
    EXPECT_EQ(fitFrame(1440, 1080).scale(), 2.25f);
    EXPECT_EQ(FrameGeometry().scale(), 1.0f);
}

class FrameAtSize : public RecordingGlTest {
protected:
    void TearDown() override {
        frameGeometry = FrameGeometry();
        pixelSizeLimits = PixelSizeLimits();
        RecordingGlTest::TearDown();
    }
};

TEST_F(FrameAtSize, PixelSizesScaleWithThePictureAndStopAtTheGlLimit) {
    // At 640 x 480 every value comes back as it was, whatever the limits.
    pixelSizeLimits.pointMax = 2;
    for (const float v : {0.5f, 1.0f, 1.5f, 2.5f, 5.0f}) {
        EXPECT_EQ(pointPixels(v), v);
        EXPECT_EQ(linePixels(v), v);
    }
    frameGeometry = fitFrame(1920, 1080);
    pixelSizeLimits = PixelSizeLimits{1, 20, 1, 4};
    testing::internal::CaptureStderr();
    EXPECT_EQ(pointPixels(2), 4.5f);
    EXPECT_EQ(linePixels(1.5f), 3.375f);
    EXPECT_EQ(pointPixels(10), 20.0f);  // 22.5 clamped
    EXPECT_EQ(linePixels(2), 4.0f);     // 4.5 clamped
    EXPECT_EQ(pointPixels(0.1f), 1.0f);  // 0.225 raised to the smallest
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("20.0"), std::string::npos) << said;
}

TEST_F(FrameAtSize, DefaultFrameSetsNoScissorAndReadsNoLimits) {
    setFixedGlState();
    drawDemoFrame(1000, nullptr, 0);
    EXPECT_EQ(rgl::countCalls("glScissor"), 0);
    EXPECT_EQ(rgl::countCalls("glGetFloatv"), 0);
    EXPECT_FALSE(rgl::state().isEnabled(GL_SCISSOR_TEST));
}

TEST_F(FrameAtSize, BarsAreClearedBlackBeforeEveryFrameAndScenesDrawInsideThePicture) {
    frameGeometry = fitFrame(1920, 1080);
    rgl::state().pointSizeRange = {1, 63};
    rgl::state().lineWidthRange = {0.5f, 7};
    setFixedGlState();
    EXPECT_EQ(rgl::state().viewport, (std::array<int, 4>{240, 0, 1440, 1080}));
    EXPECT_EQ(rgl::state().scissor, (std::array<int, 4>{240, 0, 1440, 1080}));
    EXPECT_TRUE(rgl::state().isEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(pixelSizeLimits.pointMax, 63);
    EXPECT_EQ(pixelSizeLimits.lineMin, 0.5f);
    const auto persp = rgl::callsNamed("gluPerspective");
    ASSERT_EQ(persp.size(), 1u);
    EXPECT_EQ(static_cast<float>(persp[0][1]), 1.3333334f);  // the picture's aspect, not the frame's

    // Whatever the clear colour, two frames each start with the black bars,
    // then clear the picture (inside the scissor box) to clearColor.
    clearColor = Vector3(0.25f, 0.5f, 0.75f);
    rgl::reset();
    rgl::state().enabled.push_back(GL_SCISSOR_TEST);
    drawDemoFrame(1000, nullptr, 0);
    drawDemoFrame(1017, nullptr, 0);
    std::vector<std::string> expected;
    for (int frame = 0; frame < 2; ++frame) {
        expected.insert(expected.end(), {"glDisable", "glClearColor", "glClear", "glEnable", "glClearColor",
                                         "glClear", "glLoadIdentity"});
    }
    EXPECT_EQ(callNames(), expected) << rgl::dump();
    const auto clears = rgl::callsNamed("glClearColor");
    EXPECT_EQ(clears[0][0] + clears[0][1] + clears[0][2], 0);
    EXPECT_EQ(clears[0][3], 1);
    EXPECT_EQ(static_cast<float>(clears[1][1]), 0.5f);
    EXPECT_EQ(rgl::callsNamed("glClear")[0][0], GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(rgl::callsNamed("glDisable")[0][0], GL_SCISSOR_TEST);
    EXPECT_TRUE(rgl::state().isEnabled(GL_SCISSOR_TEST));
    clearColor = Vector3(1, 1, 1);
}

}  // namespace

namespace {

TEST(FrameAssets, PicturesChosenForTheFrameHeight) {
    const struct {
        float scale;
        int text, portrait;
    } cases[] = {{1, 1, 128}, {1.6f, 1, 256}, {2, 2, 256}, {2.25f, 2, 512}, {4.5f, 3, 512}, {10, 3, 512}};
    for (const auto& c : cases) {
        EXPECT_EQ(textPictureScaleFor(c.scale), c.text) << c.scale;
        EXPECT_EQ(portraitLevelFor(c.scale).size, c.portrait) << c.scale;
    }
}

TEST_F(FrameAtSize, ATallFrameUploadsLargerPicturesDrawnOverTheSameArea) {
    frameGeometry = fitFrame(1440, 1080);
    textImageCount = 0;
    uploadTextImages();
    buildSharedTextures();
    ASSERT_EQ(textImageCount, 23);
    EXPECT_EQ(textImages[0].width, 304);
    EXPECT_EQ(textImages[3].height, 60);
    const auto uploads = rgl::callsNamed("gluBuild2DMipmaps");
    ASSERT_EQ(uploads.size(), 23u + 4u);
    EXPECT_EQ(uploads[0][2], 608);
    EXPECT_EQ(uploads[3][3], 120);
    EXPECT_EQ(portraitTextureA->width, 512);
    EXPECT_EQ(uploads[23][2], 512);
    EXPECT_EQ(dotRingTexture->width, 128);
    releaseSharedTextures();
    textImageCount = 0;
}

}  // namespace

namespace {

struct FrameDigest {
    std::uint64_t hash = 1469598103934665603u;
    int calls = 0, sizedCalls = 0;
    void add(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 1099511628211u;
    }
};

// The frame at each window's view moment, from one start-up at `frame`, as
// digests of the GL calls. With `expectScale`, each point size and line width
// enters the digest as what the frame at that scale should ask for: the value
// times the scale, within the recording GL's smooth ranges.
std::vector<FrameDigest> viewFrames(const FrameGeometry& frame, float expectScale) {
    frameGeometry = frame;
    pixelSizeLimits = PixelSizeLimits();
    rgl::reset();
    rgl::setMode(rgl::Mode::Record);
    // The generator as at program start: the star burst draws from it first.
    seedRandom(kInitialRandomState);
    NullPlatform platform;
    startDemo(platform, kDemoProgram);
    const auto& range = rgl::state();
    std::vector<FrameDigest> out;
    for (const WindowTimes& w : kWindowTimes) {
        // What a viewer from the start would see (the automaton's generations,
        // the city's background), played unrecorded.
        rgl::setMode(rgl::Mode::CountOnly);
        fastForward(w.viewMs, FrameTiming(10), kTimeline, kTimelineLength);
        rgl::setMode(rgl::Mode::Record);
        rgl::clearLog();
        drawDemoFrame(w.viewMs, kTimeline, kTimelineLength);
        FrameDigest d;
        for (const rgl::Call& c : rgl::calls()) {
            for (const char* n = c.name; *n != '\0'; ++n) d.add(*n);
            const bool point = c.is("glPointSize"), line = c.is("glLineWidth");
            for (int i = 0; i < c.argc; ++i) {
                double v = c[i];
                if ((point || line) && expectScale != 1.0f) {
                    const auto& r = point ? range.pointSizeRange : range.lineWidthRange;
                    v = std::clamp(static_cast<float>(v) * expectScale, r[0], r[1]);
                }
                d.add(v);
            }
            ++d.calls;
            d.sizedCalls += point || line;
        }
        out.push_back(d);
    }
    stopDemo(platform, kDemoProgram);
    textImageCount = 0;
    return out;
}

// At 1440 x 1080 every window's frame issues the calls of the 640 x 480 frame
// in the same order with the same values, point sizes and line widths aside,
// which are 2.25 times as large.
TEST_F(FrameAtSize, ScenesAtAnySizeScaleOnlyPointSizesAndLineWidths) {
    const std::vector<FrameDigest> small = viewFrames(FrameGeometry(), 2.25f);
    const std::vector<FrameDigest> large = viewFrames(fitFrame(1440, 1080), 1.0f);
    ASSERT_EQ(small.size(), large.size());
    int sized = 0;
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_EQ(small[i].calls, large[i].calls) << kWindowTimes[i].name;
        EXPECT_EQ(small[i].hash, large[i].hash) << kWindowTimes[i].name;
        sized += small[i].sizedCalls;
    }
    EXPECT_GT(sized, 15);
}

}  // namespace
