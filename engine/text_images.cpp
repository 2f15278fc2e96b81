#include "engine/text_images.h"

#include <cstring>

#include "assets/assets.h"
#include "engine/gl.h"
#include "engine/projection2d.h"
#include "engine/textures.h"

TextImageEntry textImages[kTextImageSlots];
int textImageCount = 0;

namespace {

const TextImageEntry& entryFor(TextImageId id) {
    if (id < 0 || id >= kTextImageSlots) id = kMissingTextImage;
    return textImages[id];
}

// The picture as one quad, first row at the top.
void drawPictureQuad(const TextImageEntry& e) {
    const auto w = static_cast<float>(e.width);
    const auto h = static_cast<float>(e.height);
    glBegin(GL_QUADS);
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

void uploadTextImages() {
    for (int k = 0; k < kTextPictureCount && textImageCount < kTextImageSlots; ++k) {
        const EmbeddedImage image = readEmbeddedImage(textPictureBlobs[k]);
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
        textImages[textImageCount] = TextImageEntry{name, w, h};
        textImageCount += 1;
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
}

TextImageId lookupTextImage(const char* text) {
    for (TextImageId id = 0; id < kTextNameCount; ++id) {
        if (std::strcmp(textImageNames[id], text) == 0) return id;
    }
    return kMissingTextImage;
}

void drawTextImageScreen(TextImageId id, float x, float y) {
    glPushMatrix();
    const TextImageEntry& e = entryFor(id);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    enterOverlay2D(1024, 768);
    glTranslatef(x * 1024 + 512, y * 768 + 384, 0);
    glBindTexture(GL_TEXTURE_2D, e.glName);
    // First pass darkens what lies under the picture by the current alpha.
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawPictureQuad(e);
    // Second pass adds the picture tinted by the current colour.
    glBlendFunc(GL_ONE, GL_ONE);
    drawPictureQuad(e);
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
    drawPictureQuad(e);
    drawPictureQuad(e);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void drawTextImageScreen(const char* text, float x, float y) {
    drawTextImageScreen(lookupTextImage(text), x, y);
}

void drawTextImage(const char* text) { drawTextImage(lookupTextImage(text)); }
