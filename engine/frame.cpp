/*
 * Fits the 4:3 picture into the output and converts point and line sizes from design pixels to
 * that picture's pixels. fitFrame only returns a geometry, while the size helpers read the globals
 * frameGeometry and pixelSizeLimits, so both must be set before sizes are asked for. Points and
 * lines share one clamp and one warning flag.
 */
#include "engine/frame.h"

#include <cstdio>

FrameGeometry frameGeometry;
PixelSizeLimits pixelSizeLimits;

namespace {

float scaledWithin(float value, float low, float high) {
    const float scale = frameGeometry.scale();
    // A picture 480 pixels high gives exactly 1, and then not even the limits apply.
    if (scale == 1.0f) return value;
    const float v = value * scale;
    if (v >= low && v <= high) return v;
    // Below the smallest size the GL draws its smallest anyway: nothing to say.
    if (v < low) return low;
    if (!pixelSizeLimits.clampSaid) {
        pixelSizeLimits.clampSaid = true;
        std::fprintf(stderr,
                     "nimbus-vale: this GL draws smooth points from %.1f to %.1f pixels and lines from %.1f to "
                     "%.1f; larger sizes are drawn at its limit\n",
                     static_cast<double>(pixelSizeLimits.pointMin), static_cast<double>(pixelSizeLimits.pointMax),
                     static_cast<double>(pixelSizeLimits.lineMin), static_cast<double>(pixelSizeLimits.lineMax));
    }
    return high;
}

}  // namespace

FrameGeometry fitFrame(std::int32_t width, std::int32_t height) {
    FrameGeometry g;
    g.width = width;
    g.height = height;
    // Compare width:height with 4:3 in 64 bits, so no size can overflow.
    const std::int64_t wide = static_cast<std::int64_t>(width) * kPictureDesignHeight;
    const std::int64_t tall = static_cast<std::int64_t>(height) * kPictureDesignWidth;
    // For 1920 x 1080, wide is 921600 and tall 691200: the height stays and the width becomes
    // 691200 / 480 = 1440, with pictureX 240.
    if (wide >= tall) {
        g.pictureHeight = height;
        g.pictureWidth = static_cast<std::int32_t>(tall / kPictureDesignHeight);
    } else {
        g.pictureWidth = width;
        g.pictureHeight = static_cast<std::int32_t>(wide / kPictureDesignWidth);
    }
    // An odd remainder puts the extra pixel at the right or top.
    g.pictureX = (width - g.pictureWidth) / 2;
    g.pictureY = (height - g.pictureHeight) / 2;
    return g;
}

float pointPixels(float size) { return scaledWithin(size, pixelSizeLimits.pointMin, pixelSizeLimits.pointMax); }

float linePixels(float width) { return scaledWithin(width, pixelSizeLimits.lineMin, pixelSizeLimits.lineMax); }
