// The frame: the output's size in pixels and the 4:3 picture rectangle inside
// it. The display, the viewport, the readback, the capture, the overlays and
// the pixel sizes of points and lines all read it from here.
#pragma once

#include <cstdint>

// The picture as the demo was designed: 640 x 480 pixels, aspect 4:3.
constexpr std::int32_t kPictureDesignWidth = 640;
constexpr std::int32_t kPictureDesignHeight = 480;

struct FrameGeometry {
    // The whole output (window, screen or captured frame).
    std::int32_t width = kPictureDesignWidth;
    std::int32_t height = kPictureDesignHeight;
    // The picture inside it, lower left corner in GL window coordinates.
    std::int32_t pictureX = 0;
    std::int32_t pictureY = 0;
    std::int32_t pictureWidth = kPictureDesignWidth;
    std::int32_t pictureHeight = kPictureDesignHeight;

    // True when the picture covers the whole output (no black bars).
    bool filled() const { return pictureWidth == width && pictureHeight == height; }
    // How much larger than at 640 x 480 a pixel measure is drawn: pictureHeight / 480.
    float scale() const {
        return static_cast<float>(pictureHeight) / static_cast<float>(kPictureDesignHeight);
    }
};

// The largest 4:3 rectangle that fits a width x height output, centred.
FrameGeometry fitFrame(std::int32_t width, std::int32_t height);

// The frame the run draws into: 640 x 480 unless a size was asked for.
extern FrameGeometry frameGeometry;

// The range the GL can draw smooth points and lines in; set once the display
// is open and only when the pixel scale is not 1 (at 1 no size is changed).
struct PixelSizeLimits {
    float pointMin = 0, pointMax = 1e9f;
    float lineMin = 0, lineMax = 1e9f;
    bool clampSaid = false;  // set once a size was clamped and that was said
};
extern PixelSizeLimits pixelSizeLimits;

// A point size or line width given in 640 x 480 pixels, as the GL needs it for
// this frame: multiplied by frameGeometry.scale() and kept inside
// pixelSizeLimits (said once on stderr the first time a size is cut down to
// the largest the GL draws). At scale 1 the value comes back unchanged.
float pointPixels(float size);
float linePixels(float width);
