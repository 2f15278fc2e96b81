// Unpacking the caller's texels into the formats the layer uploads.
#include <cstdint>
#include <cstring>

#include "engine/gl1/gl1_textures.h"

namespace gl1 {

// Both the wanted layout and the input format are checked before out is resized, so a false return
// leaves out alone, though held may already be set. Sizes are not checked here; the caller must
// pass positive ones.
bool unpackTexels(GLint components, int width, int height, GLenum format, GLenum type, const void* data,
                  int rowAlignment, std::vector<unsigned char>& out, TexelFormat& held) {
    if (components == 3 || components == GL_RGB) {
        held = TexelFormat::Rgb;
    } else if (components == 4 || components == GL_RGBA) {
        held = TexelFormat::Rgba;
    } else if (components == GL_ALPHA) {
        held = TexelFormat::Alpha;
    } else {
        return false;
    }
    // Bytes per input texel and where R, G, B and A sit in it (-1: absent).
    int size = 0;
    int r = -1, g = -1, b = -1, a = -1;
    if (format == GL_RGB && type == GL_UNSIGNED_BYTE) {
        size = 3, r = 0, g = 1, b = 2;
    } else if (format == GL_RGBA && type == GL_UNSIGNED_BYTE) {
        size = 4, r = 0, g = 1, b = 2, a = 3;
    } else if (format == GL_BGRA && (type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_INT_8_8_8_8_REV)) {
        // 8_8_8_8_REV packs a 32-bit word 0xAARRGGBB; read as a word, it is the same on any host.
        size = 4, b = 0, g = 1, r = 2, a = 3;
    } else if (format == GL_ALPHA && type == GL_UNSIGNED_BYTE) {
        size = 1, a = 0;
    } else {
        return false;
    }
    // Only this type is read as whole words; the others are read byte by byte in memory order.
    const bool words = type == GL_UNSIGNED_INT_8_8_8_8_REV;
    const int channels = held == TexelFormat::Alpha ? 1 : (held == TexelFormat::Rgb ? 3 : 4);
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const auto align = static_cast<std::size_t>(rowAlignment > 0 ? rowAlignment : 1);
    // Rounds the row up to the alignment: 5 RGB texels take 15 bytes, so with an alignment of 4
    // the next row starts at byte 16.
    const std::size_t rowBytes = (w * static_cast<std::size_t>(size) + align - 1) / align * align;
    out.resize(w * h * static_cast<std::size_t>(channels));
    const auto* in = static_cast<const unsigned char*>(data);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const unsigned char* t = in + y * rowBytes + x * static_cast<std::size_t>(size);
            unsigned char bytes[4];
            if (words) {
                std::uint32_t word;
                // Copied rather than read through a pointer, since the caller's rows need not be
                // aligned for a 32-bit load.
                std::memcpy(&word, t, 4);
                // Takes the low byte first, so 0xFF102030 becomes 30, 20, 10, FF in hex: the B, G,
                // R, A order the offsets above expect.
                for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(word >> (8 * k));
            } else {
                // For inputs under 4 bytes the rest of bytes stays unset; the -1 offsets keep it
                // from being read.
                std::memcpy(bytes, t, static_cast<std::size_t>(size));
            }
            // A missing colour reads as 0, a missing alpha as 1, as GL expands them.
            const unsigned char texel[4] = {r < 0 ? static_cast<unsigned char>(0) : bytes[r],
                                            g < 0 ? static_cast<unsigned char>(0) : bytes[g],
                                            b < 0 ? static_cast<unsigned char>(0) : bytes[b],
                                            a < 0 ? static_cast<unsigned char>(255) : bytes[a]};
            unsigned char* to = out.data() + (y * w + x) * static_cast<std::size_t>(channels);
            if (held == TexelFormat::Alpha) {
                // An input without alpha therefore fills an alpha texture with 255.
                to[0] = texel[3];
            } else {
                // texel is in R, G, B, A order, so copying 3 bytes drops just the alpha.
                std::memcpy(to, texel, static_cast<std::size_t>(channels));
            }
        }
    }
    return true;
}

}  // namespace gl1
