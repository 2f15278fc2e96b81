/*
 * Turns picture data held in memory into GL textures. A record from makeTexture owns its own copy
 * of the pixel words; uploadTexture reads that record, so it comes second and needs a current GL
 * context, and releaseTexture ends the record's life. The blob reader and the nibble expander only
 * prepare data and make no GL calls.
 */
#include "engine/textures.h"

#include <cstddef>
#include <cstring>

#include "engine/gl.h"

namespace {

// Assembles the word byte by byte, so neither host byte order nor alignment matters: bytes 0, 1,
// 0, 0 give 256.
std::uint32_t readWord(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// The result points into the blob instead of copying it, so the blob must outlive it.
EmbeddedImage readEmbeddedImage(const unsigned char* blob) {
    EmbeddedImage image;
    image.width = readWord(blob);
    image.height = readWord(blob + 4);
    image.bytesPerPixel = readWord(blob + 8);
    image.pixels = blob + 12;
    return image;
}


void unpackNibbles(const unsigned char* source, int byteCount, std::uint32_t* target) {
    for (int i = 0; i < byteCount; ++i) {
        // For example, the byte 0x1F becomes the words 0xFFEFEFEF and 0xFF0F0F0F.
        const unsigned b = source[i];
        const unsigned nibbles[2] = {b >> 4, b & 15u};
        for (int k = 0; k < 2; ++k) {
            // word = 0xFF000000 + (255 - 16 n) * 0x010101: nibble 0 white, 15 grey 15.
            target[2 * i + k] = 0xFF000000u + (255u - 16u * nibbles[k]) * 0x010101u;
        }
    }
}

Texture* makeTexture(std::int32_t width, std::int32_t height, const std::uint32_t* words) {
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    texture->pixels = new std::uint32_t[count];
    std::memcpy(texture->pixels, words, count * sizeof(std::uint32_t));
    return texture;
}

void uploadTexture(Texture* texture) {
    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    texture->glName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const int w = texture->width;
    // These square sizes keep plain linear minification, so the smaller mipmap levels built below
    // go unused for them; wrapping is GL_REPEAT either way, as that is GL's default.
    const bool squareMipSize = w == texture->height && (w == 512 || w == 256 || w == 128 || w == 64);
    if (!squareMipSize) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    // BGRA with the 8_8_8_8_REV type reads each 32-bit word as 0xAARRGGBB on any host.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, texture->width, texture->height, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, texture->pixels);
}

void releaseTexture(Texture* texture) {
    if (texture == nullptr) return;
    delete[] texture->pixels;
    delete texture;
}
