// Textures: an uploaded picture with its pixels kept in memory, the compiled-in
// image layouts, and the calls that make, upload and release them.
#pragma once

#include <cstdint>

// One uploaded texture with its pixels kept in memory, each word 0xAARRGGBB.
struct Texture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t glName = 0;
    std::uint32_t* pixels = nullptr;
};

// A compiled-in RGB picture (bytesPerPixel is 3 for every picture here).
struct EmbeddedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerPixel = 0;
    const unsigned char* pixels = nullptr;
};

// Reads the header of a blob laid out as width, height, bytesPerPixel
// (little-endian 32-bit words) followed by the pixel bytes.
EmbeddedImage readEmbeddedImage(const unsigned char* blob);

// Expands byteCount bytes of a nibble picture (two pixels a byte, high nibble
// first) into 2 byteCount opaque grey words.
void unpackNibbles(const unsigned char* source, int byteCount, std::uint32_t* target);

// A new texture holding a copy of width*height words.
Texture* makeTexture(std::int32_t width, std::int32_t height, const std::uint32_t* words);
// Creates and fills the GL texture (mipmapped) and stores its name; texturing
// stays enabled with the texture bound.
void uploadTexture(Texture* texture);
// Frees the pixel words and the record (the GL texture lives until the context ends).
void releaseTexture(Texture* texture);
