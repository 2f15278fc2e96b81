// The demo's own drawing through Mesa in a headless GL context, read back as pixels.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/demo.h"
#include "engine/gl.h"
#include "engine/text_images.h"
#include "runtime/play/driver.h"
#include "runtime/platform/sdl_platform.h"
#include "runtime/play/timeline.h"
#include "scenes/shared_textures.h"
#include "scenes/timeline.h"
#include "tests/gl/frame_util.h"

namespace {

// The headless display with no music: the tests draw and read back frames.
class SilentPlatform : public SdlPlatform {
public:
    void openMusic() override {}
    void registerShutdown() override {}
    void closeMusic() override {}
};

// Opens the headless display once and starts the demo as a run does.
class RealGl : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
        ASSERT_TRUE(startDemo(platform, kDemoProgram));
    }
    void TearDown() override {
        stopDemo(platform, kDemoProgram);
        SDL_Quit();
    }
    SilentPlatform platform;
};


TEST(RealGlTextures, SpriteTexelsReachGlWithTheirAlpha) {
    std::vector<std::uint32_t> texels(128 * 128);
    for (const Texture* t : {dotRingTexture, ringTexture}) {
        glBindTexture(GL_TEXTURE_2D, t->glName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(texels[static_cast<std::size_t>(i)], t->pixels[i]) << i;
    }
    // Centre opaque black in the dot-and-ring, transparent in the ring; corners transparent.
    glBindTexture(GL_TEXTURE_2D, dotRingTexture->glName);
    std::vector<unsigned char> rgba(128 * 128 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const std::size_t centre = (64 * 128 + 64) * 4;
    EXPECT_EQ(rgba[centre + 3], 255);
    EXPECT_EQ(rgba[centre + 0], 0);
    EXPECT_EQ(rgba[3], 0);
    glBindTexture(GL_TEXTURE_2D, ringTexture->glName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(rgba[centre + 3], 0);
    EXPECT_EQ(rgba[(64 * 128 + 64 + 57) * 4 + 3], 255);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(RealGlText, ScreenTextLandsWithItsLowerLeftCornerAtTheCentre) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    drawTextImageScreen(TextImageId{0}, 0, 0);
    const auto p = readFrame();
    // 304 x 50 of 1024 x 768 units is 190 x 31 pixels from (320, 240).
    EXPECT_GT(darkPixels(p, 320, 240, 510, 271, 100), 100);
    EXPECT_EQ(darkPixels(p, 0, 0, 640, 238, 250), 0);
    EXPECT_EQ(darkPixels(p, 0, 274, 640, 480, 250), 0);
    EXPECT_EQ(darkPixels(p, 0, 0, 318, 480, 250), 0);
    EXPECT_EQ(darkPixels(p, 512, 0, 640, 480, 250), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RealGl);
    return RUN_ALL_TESTS();
}
