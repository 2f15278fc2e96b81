// Pictures compiled into the program. They are generated at build time by the
// project's own tools (tools/), never read from disk at run time.
#pragma once

#include <cstdint>

// Number of text pictures compiled in (ids 0 ... 22); id 23 has no picture.
constexpr int kTextPictureCount = 23;
// Number of texts (ids 0 ... 23), the last one without a picture.
constexpr int kTextNameCount = 24;

// Blob k (k = 0 ... 22) holds the text picture of TextImageId k in the
// EmbeddedImage layout: width, height, bytesPerPixel as little-endian unsigned
// 32-bit words, then width*height*bytesPerPixel bytes (rows top to bottom,
// R, G, B per pixel), then one zero byte.
extern const unsigned char* const textPictureBlobs[kTextPictureCount];

// The same pictures drawn k = 2 ... kTextPictureMaxScale times larger (size,
// margins and lettering), for frames taller than 480 lines:
// textPictureLargeBlobs[k - 2][id] is the blob of that picture in the layout
// above, compressed with zlib (packedSize bytes at data, size bytes unpacked).
constexpr int kTextPictureMaxScale = 3;
struct PackedTextPicture {
    const unsigned char* data;
    std::uint32_t packedSize;
    std::uint32_t size;
};
extern const PackedTextPicture textPictureLargeBlobs[kTextPictureMaxScale - 1][kTextPictureCount];
// Unpacks a larger picture into `out` (packed.size bytes); false when its data
// does not unpack to exactly that size. A build without zlib stores the
// pictures as they are (packedSize equal to size; zlib's output is never
// as long as its input for pictures like these), and takes only those.
bool unpackTextPicture(const PackedTextPicture& packed, unsigned char* out);

// The texts shown by the pictures, in TextImageId order; entry 23 is the last
// greeting, which has no picture.
extern const char* const textImageNames[kTextNameCount];

// The two 128 x 128 grey portraits as NibbleImage data: 8192 bytes each, two
// pixels per byte, high nibble first; nibble 0 is white, 15 the darkest grey.
extern const unsigned char portraitNibblesA[8192];
extern const unsigned char portraitNibblesB[8192];

// The two portraits painted at several sizes, for frames taller than 480 lines:
// level 0 is the 128 x 128 pair above, then 256 x 256 and 512 x 512, each in
// the same nibble layout (size * size / 2 bytes).
struct PortraitLevel {
    int size;
    const unsigned char* nibblesA;
    const unsigned char* nibblesB;
};
constexpr int kPortraitLevelCount = 3;
extern const PortraitLevel portraitLevels[kPortraitLevelCount];

// The lettering of the controls overlay: kGlyphAtlasSize x kGlyphAtlasSize
// coverage bytes (0 clear ... 255 ink), rows top to bottom. Character c
// (printable ASCII) fills the kGlyphCellWidth x kGlyphCellHeight cell at
// column c % 16, row c / 16.
constexpr int kGlyphAtlasSize = 128;
constexpr int kGlyphCellWidth = 8;
constexpr int kGlyphCellHeight = 16;
extern const unsigned char overlayGlyphAtlas[kGlyphAtlasSize * kGlyphAtlasSize];
