// Shared textures and text images on the recording GL.
#include <cstring>

#include "assets/assets.h"
#include "engine/gl.h"
#include "engine/text_images.h"
#include "engine/textures.h"
#include "scenes/shared_textures.h"
#include "tests/unit/gl_fixture.h"

namespace {

// Starts with no text image uploaded, whatever earlier tests in the process did.
class Textures : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        for (auto& e : textImages) e = TextImageEntry{};
        textImageCount = 0;
    }
};

std::uint32_t texel(const Texture* t, int x, int y) { return t->pixels[(y + 64) * 128 + (x + 64)]; }

TEST(Nibbles, UnpackHighNibbleFirstToOpaqueGreys) {
    const unsigned char source[3] = {0x0F, 0xF8, 0x00};
    // One word past the three bytes' six stays as it was.
    std::uint32_t words[7] = {0, 0, 0, 0, 0, 0, 0x12345678u};
    unpackNibbles(source, 3, words);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 0xFF0F0F0Fu);
    EXPECT_EQ(words[2], 0xFF0F0F0Fu);
    EXPECT_EQ(words[3], 0xFF7F7F7Fu);
    EXPECT_EQ(words[4], 0xFFFFFFFFu);
    EXPECT_EQ(words[5], 0xFFFFFFFFu);
    EXPECT_EQ(words[6], 0x12345678u);

}

TEST_F(Textures, SpriteMasksAndUploadOrder) {
    buildSharedTextures();
    ASSERT_NE(dotRingTexture, nullptr);
    // Centre: in the dot, not in the ring alone.
    EXPECT_EQ(texel(dotRingTexture, 0, 0), 0xFF000000u);
    EXPECT_EQ(texel(ringTexture, 0, 0), 0u);
    // d = 25 exactly is in the dot, d = 62 in the ring, between 25 and 53 is empty.
    EXPECT_EQ(texel(dotRingTexture, 25, 0), 0xFF000000u);
    EXPECT_EQ(texel(dotRingTexture, 26, 0), 0u);
    EXPECT_EQ(texel(dotRingTexture, 0, -52), 0u);
    EXPECT_EQ(texel(dotRingTexture, 0, -53), 0xFF000000u);
    EXPECT_EQ(texel(ringTexture, -62, 0), 0xFF000000u);
    EXPECT_EQ(texel(ringTexture, 63, 0), 0u);
    EXPECT_EQ(texel(ringTexture, 40, 0), 0u);
    // The corner (d ~ 90.5) is transparent in both.
    EXPECT_EQ(texel(dotRingTexture, -64, -64), 0u);
    EXPECT_EQ(texel(ringTexture, -64, -64), 0u);
    // Portraits are opaque greys.
    EXPECT_EQ(portraitTextureA->pixels[0] >> 24, 0xFFu);
    EXPECT_EQ(portraitTextureB->pixels[5000] >> 24, 0xFFu);

    // Four uploads, in order A, B, dot-and-ring, ring; each mipmapped as 0xAARRGGBB words.
    const auto uploads = rgl::callsNamed("gluBuild2DMipmaps");
    ASSERT_EQ(uploads.size(), 4u);
    for (const auto& u : uploads) {
        EXPECT_EQ(u[1], 4);
        EXPECT_EQ(u[2], 128);
        EXPECT_EQ(u[4], GL_BGRA);
        EXPECT_EQ(u[5], GL_UNSIGNED_INT_8_8_8_8_REV);
    }
    EXPECT_EQ(portraitTextureA->glName, 1u);
    EXPECT_EQ(portraitTextureB->glName, 2u);
    EXPECT_EQ(dotRingTexture->glName, 3u);
    EXPECT_EQ(ringTexture->glName, 4u);
    // 128 x 128 takes the short path: two linear filters, no wrap settings.
    EXPECT_EQ(rgl::countCalls("glTexParameteri"), 8);
    EXPECT_TRUE(rgl::state().isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(rgl::state().boundTexture, 4u);
    releaseSharedTextures();
    EXPECT_EQ(dotRingTexture, nullptr);
    EXPECT_EQ(portraitTextureA, nullptr);
}

TEST_F(Textures, OtherSizesGetWrapAndTrilinearFiltering) {
    std::uint32_t words[32 * 16] = {};
    Texture* t = makeTexture(32, 16, words);
    uploadTexture(t);
    const auto params = rgl::callsNamed("glTexParameteri");
    ASSERT_EQ(params.size(), 6u);
    EXPECT_EQ(params[2][1], GL_TEXTURE_WRAP_S);
    EXPECT_EQ(params[5][2], GL_LINEAR_MIPMAP_LINEAR);
    releaseTexture(t);
}

TEST_F(Textures, TextImagesUploadInIdOrderAndLookUpByText) {
    uploadTextImages();
    EXPECT_EQ(textImageCount, 23);
    EXPECT_EQ(textImages[0].width, 304);
    EXPECT_EQ(textImages[2].width, 204);
    EXPECT_EQ(textImages[3].width, 112);
    EXPECT_EQ(textImages[3].height, 60);
    EXPECT_EQ(textImages[23].glName, 0u);
    const auto uploads = rgl::callsNamed("gluBuild2DMipmaps");
    ASSERT_EQ(uploads.size(), 23u);
    EXPECT_EQ(uploads[0][1], 3);
    EXPECT_EQ(uploads[0][4], GL_RGB);
    EXPECT_FALSE(rgl::state().isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(rgl::state().boundTexture, 0u);
}

TEST_F(Textures, ScreenTextIsTwoPassesInA1024By768Overlay) {
    textImages[4] = TextImageEntry{7, 304, 50};
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    rgl::reset();
    drawTextImageScreen(TextImageId{4}, 0, 0);

    const auto ortho = rgl::callsNamed("glOrtho");
    ASSERT_EQ(ortho.size(), 1u);
    EXPECT_EQ(ortho[0][1], 1024);
    EXPECT_EQ(ortho[0][3], 768);
    // x = y = 0 puts the lower left corner at the screen centre.
    const auto moves = rgl::callsNamed("glTranslatef");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0][0], 512);
    EXPECT_EQ(moves[0][1], 384);
    const auto blends = rgl::callsNamed("glBlendFunc");
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0][0], GL_ONE_MINUS_DST_ALPHA);
    EXPECT_EQ(blends[0][1], GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(blends[1][0], GL_ONE);
    EXPECT_EQ(blends[1][1], GL_ONE);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[2].x, 304);
    EXPECT_EQ(v[2].y, 50);
    // Both matrices come back; blending and texturing end off; the blend function stays.
    EXPECT_EQ(rgl::state().modelview.size(), 1u);
    EXPECT_EQ(rgl::state().projection.size(), 1u);
    EXPECT_EQ(rgl::state().matrixMode, static_cast<GLenum>(GL_MODELVIEW));
    EXPECT_FALSE(rgl::state().isEnabled(GL_BLEND));
    EXPECT_FALSE(rgl::state().isEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(rgl::state().blendSrc, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(rgl::state().boundTexture, 7u);
    textImages[4] = TextImageEntry{};
}

TEST_F(Textures, MissingPictureBindsZeroAndDrawsAnEmptyQuad) {
    drawTextImage(kMissingTextImage);
    EXPECT_EQ(rgl::state().boundTexture, 0u);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), 8u);
    for (const auto& p : v) EXPECT_TRUE(p.x == 0 && p.y == 0 && p.z == 0);
    EXPECT_EQ(rgl::state().blendSrc, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(rgl::state().blendDst, static_cast<GLenum>(GL_ONE));
    EXPECT_FALSE(rgl::state().isEnabled(GL_BLEND));
}

}  // namespace
