// Text images: the pre-rendered credits and greetings lines, uploaded once at
// start-up and drawn in screen space or in the current 3D modelview.
#pragma once

#include <cstdint>

// An index 0 ... 23 into textImages; 23 is the last greeting, which has no picture.
using TextImageId = int;
constexpr TextImageId kTextImageSlots = 24;
constexpr TextImageId kMissingTextImage = 23;

struct TextImageEntry {
    std::uint32_t glName = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

extern TextImageEntry textImages[kTextImageSlots];
extern int textImageCount;

// How much larger than at 640 x 480 the pictures are uploaded for a picture
// `scale` times 640 x 480: 1 up to 768 lines, then up to kTextPictureMaxScale,
// so no picture is drawn larger than it was made.
int textPictureScaleFor(float scale);
// Uploads the compiled-in pictures (ids 0 ... 22) as textures, in id order,
// drawn textPictureScaleFor(frameGeometry.scale()) times larger; the table
// keeps their 640 x 480 sizes either way.
void uploadTextImages();
// Draws picture `id` in screen space: (0, 0) puts its lower left corner at the
// screen centre, -0.5 ... 0.5 spans the screen. Ids outside 0 ... 23 draw id 23.
void drawTextImageScreen(TextImageId id, float x, float y);
// Draws picture `id` in the current modelview, one unit per pixel, lower left
// at the origin. Ids outside 0 ... 23 draw id 23.
void drawTextImage(TextImageId id);

