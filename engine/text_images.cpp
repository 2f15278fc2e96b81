/*
 * Turns the embedded text pictures into textures and draws them by id as blended quads.
 * uploadTextImages appends to textImages and reads the frame's scale, so it has to run after that
 * scale is known and before the draw functions. The table records sizes that don't depend on the
 * resolution uploaded, so the quads stay the same size. Both draw functions leave blending and
 * texturing disabled and the blend function changed.
 */
#include "engine/text_images.h"

#include <zlib.h>

#include <vector>

#include "assets/assets.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/projection2d.h"
#include "engine/textures.h"

TextImageEntry textImages[kTextImageSlots];
int textImageCount = 0;

namespace {

const TextImageEntry& entryFor(TextImageId id) {
    // Ids outside the table show the kMissingTextImage entry instead of indexing past the array.
    if (id < 0 || id >= kTextImageSlots) id = kMissingTextImage;
    return textImages[id];
}

// The picture as one quad, first row at the top.
void drawPictureQuad(const TextImageEntry& e) {
    const auto w = static_cast<float>(e.width);
    const auto h = static_cast<float>(e.height);
    glBegin(GL_QUADS);
    // The first row uploaded lies at t = 0, so t runs against y: 1 at the bottom edge and 0 at y =
    // h.
    glTexCoord2f(0, 1);
    glVertex3f(0, 0, 0);
    glTexCoord2f(0, 0);
    glVertex3f(0, h, 0);
    glTexCoord2f(1, 0);
    glVertex3f(w, h, 0);
    glTexCoord2f(1, 1);
    glVertex3f(w, 0, 0);
    glEnd();
}

}  // namespace

int textPictureScaleFor(float scale) {
    // 1024 screen units span the picture's 640 design pixels.
    const float needed = scale * static_cast<float>(kPictureDesignWidth) / 1024.0f;
    // Picks the smallest whole scale that is large enough, up to the maximum: a frame scale of 2
    // needs 1.25 and takes 2, while 1.5 needs 0.94 and stays at 1.
    int k = 1;
    while (k < kTextPictureMaxScale && static_cast<float>(k) < needed) ++k;
    return k;
}

void uploadTextImages() {
    // A taller frame takes the pictures drawn larger, unpacked here; they are
    // drawn over the same area, so the table keeps the 640 x 480 sizes.
    const int scale = textPictureScaleFor(frameGeometry.scale());
    std::vector<unsigned char> unpacked;
    for (int k = 0; k < kTextPictureCount && textImageCount < kTextImageSlots; ++k) {
        const unsigned char* blob = textPictureBlobs[k];
        if (scale > 1) {
            // The large sets start at scale 2, hence the offset.
            const PackedTextPicture& packed = textPictureLargeBlobs[scale - 2][k];
            unpacked.resize(packed.size);
            uLongf size = packed.size;
            // size goes in as the room available and comes back as the bytes written. If either
            // check fails, blob still points to the small picture.
            if (uncompress(unpacked.data(), &size, packed.data, packed.packedSize) == Z_OK && size == packed.size) {
                blob = unpacked.data();
            }
        }
        const EmbeddedImage image = readEmbeddedImage(blob);
        // Divides by what was really used: at scale 2 a 1280 x 960 picture is recorded as 640 x
        // 480, but a small one used as fallback must not be halved.
        const int drawn = blob == textPictureBlobs[k] ? 1 : scale;
        glEnable(GL_TEXTURE_2D);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const auto w = static_cast<GLint>(image.width);
        const auto h = static_cast<GLint>(image.height);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
        textImages[textImageCount] = TextImageEntry{name, w / drawn, h / drawn};
        textImageCount += 1;
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
}

void drawTextImageScreen(TextImageId id, float x, float y) {
    glPushMatrix();
    const TextImageEntry& e = entryFor(id);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    enterOverlay2D(1024, 768);
    // x and y are screen fractions from the centre: -0.5 and -0.5 put the picture's lower left
    // corner at (0, 0).
    glTranslatef(x * 1024 + 512, y * 768 + 384, 0);
    glBindTexture(GL_TEXTURE_2D, e.glName);
    // First pass darkens what lies under the picture by the current alpha.
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With a destination alpha of 1 the source factor is 0, so nothing is added; a current alpha
    // of 0.25 leaves 0.75 of what was there.
    drawPictureQuad(e);
    // Second pass adds the picture tinted by the current colour.
    glBlendFunc(GL_ONE, GL_ONE);
    drawPictureQuad(e);
    // Makes modelview current again, so the last glPopMatrix matches the push at the top.
    leaveOverlay2D();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void drawTextImage(TextImageId id) {
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const TextImageEntry& e = entryFor(id);
    glBindTexture(GL_TEXTURE_2D, e.glName);
    // The picture is added twice.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Two passes at alpha 0.5 add up to the full picture.
    drawPictureQuad(e);
    drawPictureQuad(e);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}
