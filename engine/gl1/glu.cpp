// The GLU calls of the demo, built as GLU builds them, over the layer's own state.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gl1/gl1_textures.h"
#include "engine/gl1/gles.h"
#include "engine/gl1/matrices.h"

namespace gl1 {

int nearestPower(int value) {
    // The loop below could never bring zero or a negative value to 1 or 3, so these leave here
    // with -1.
    if (value <= 0) return -1;
    // GLU's rounding: halve until 1 or 3 is left; a 3 rounds up.
    int power = 1;
    for (;;) {
        if (value == 1) return power;
        // For 6, one halving gives 3 with power at 2, so the result is 8. For 5, the shift drops
        // the low bit: 5, 2, 1 with power at 4, so the result is 4.
        if (value == 3) return power * 4;
        value >>= 1;
        power *= 2;
    }
}

std::vector<unsigned char> scaleImage(const unsigned char* in, int inW, int inH, int channels, int outW, int outH) {
    // Every output texel is the area-weighted mean of the input texels its
    // footprint covers (GLU's box filter).
    std::vector<unsigned char> out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) *
                                   static_cast<std::size_t>(channels));
    // Input texels per output texel, below 1 when the image grows. From 3 to 4 columns sx is 0.75,
    // so output column 1 covers 0.75 to 1.5: a quarter of input column 0 and half of column 1.
    const double sx = static_cast<double>(inW) / outW, sy = static_cast<double>(inH) / outH;
    std::vector<double> sum(static_cast<std::size_t>(channels));
    for (int oy = 0; oy < outH; ++oy) {
        const double y0 = oy * sy, y1 = y0 + sy;
        for (int ox = 0; ox < outW; ++ox) {
            const double x0 = ox * sx, x1 = x0 + sx;
            std::fill(sum.begin(), sum.end(), 0.0);
            double area = 0;
            // Starts at the row holding the footprint's top edge. The test against inH keeps a y1
            // that rounding pushed past the last row from reading beyond the image.
            for (int iy = static_cast<int>(y0); iy < inH && iy < y1; ++iy) {
                const double hy = std::min<double>(iy + 1, y1) - std::max<double>(iy, y0);
                if (hy <= 0) continue;
                for (int ix = static_cast<int>(x0); ix < inW && ix < x1; ++ix) {
                    const double wx = std::min<double>(ix + 1, x1) - std::max<double>(ix, x0);
                    if (wx <= 0) continue;
                    const double weight = wx * hy;
                    const unsigned char* texel =
                        in + (static_cast<std::size_t>(iy) * static_cast<std::size_t>(inW) + static_cast<std::size_t>(ix)) *
                                 static_cast<std::size_t>(channels);
                    for (int c = 0; c < channels; ++c) sum[static_cast<std::size_t>(c)] += weight * texel[c];
                    area += weight;
                }
            }
            unsigned char* to =
                out.data() + (static_cast<std::size_t>(oy) * static_cast<std::size_t>(outW) + static_cast<std::size_t>(ox)) *
                                 static_cast<std::size_t>(channels);
            for (int c = 0; c < channels; ++c) {
                // Dividing by the area actually summed keeps the mean right when the footprint was
                // cut at the border. The cast truncates, so 0.5 is added to round to the nearest
                // value.
                to[c] = static_cast<unsigned char>(sum[static_cast<std::size_t>(c)] / area + 0.5);
            }
        }
    }
    return out;
}

std::vector<unsigned char> halveImage(const unsigned char* in, int w, int h, int channels) {
    // Means of 2 x 2 texels rounded as GLU rounds, or of pairs once one side is 1.
    const int ow = std::max(1, w / 2), oh = std::max(1, h / 2);
    // A side of 1 has no neighbour to read, so its step is 0 and n becomes 2, or 1 for a single
    // texel, which is then copied unchanged.
    const int stepX = w > 1 ? 1 : 0, stepY = h > 1 ? 1 : 0;
    const int n = (1 + stepX) * (1 + stepY);
    std::vector<unsigned char> out(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh) *
                                   static_cast<std::size_t>(channels));
    auto at = [&](int x, int y, int c) {
        return static_cast<int>(in[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                       static_cast<std::size_t>(channels) +
                                   static_cast<std::size_t>(c)]);
    };
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            // An odd side loses its last column or row: a width of 5 gives 2 texels, made from
            // columns 0 to 3.
            const int ix = x * 2 * stepX, iy = y * 2 * stepY;
            for (int c = 0; c < channels; ++c) {
                int s = at(ix, iy, c);
                if (stepX != 0) s += at(ix + 1, iy, c);
                if (stepY != 0) s += at(ix, iy + 1, c);
                if (stepX != 0 && stepY != 0) s += at(ix + 1, iy + 1, c);
                // Adding n / 2 rounds halves up: four texels summing to 10 give (10 + 2) / 4 = 3.
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(ow) + static_cast<std::size_t>(x)) *
                        static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(c)] = static_cast<unsigned char>((s + n / 2) / n);
            }
        }
    }
    return out;
}

}  // namespace gl1

using namespace gl1;

extern "C" {

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    // A degenerate frustum changes nothing, where GLU's own division would not be finite.
    if (zFar - zNear == 0 || std::sin(fovy / 2 * 3.14159265358979323846 / 180) == 0 || aspect == 0) return;
    multiplyCurrent(perspectiveMatrix(fovy, aspect, zNear, zFar));
}

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux, GLdouble uy,
               GLdouble uz) {
    // Each product goes on the right of the stack's top, so a vertex meets the later factor first:
    // it is moved by minus the eye, then turned. In the other order the eye's offset would be
    // applied along the turned axes. With the eye at (0, 0, 5) looking at the origin, the origin
    // lands at (0, 0, -5), ahead of the viewer.
    multiplyCurrent(lookAtRotation(ex, ey, ez, cx, cy, cz, ux, uy, uz));
    multiplyCurrent(translationMatrix(static_cast<float>(-ex), static_cast<float>(-ey), static_cast<float>(-ez)));
}

// Fills the bound texture with a complete chain of levels down to 1 x 1. It returns 0, or a GLU
// error code before anything has been uploaded.
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                        const void* data) {
    if (target != GL_TEXTURE_2D || width < 1 || height < 1) return GLU_INVALID_VALUE;
    std::vector<unsigned char> image;
    TexelFormat texels;
    GLint alignment = 4;
    // Asks the layer, which keeps the caller's unpack state, whereas the size limit below is
    // GLES's own and is asked through gles.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (!unpackTexels(components, width, height, format, type, data, alignment, image, texels)) return GLU_INVALID_ENUM;
    const int channels = texels == TexelFormat::Alpha ? 1 : (texels == TexelFormat::Rgb ? 3 : 4);
    int w = nearestPower(width), h = nearestPower(height);
    GLint maxSize = 0;
    gles.getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // GLU halves a texture too large for the GL until it fits.
    while (maxSize > 0 && (w > maxSize || h > maxSize)) w = std::max(1, w / 2), h = std::max(1, h / 2);
    // One scaling goes straight from the caller's size to the final one, after the limit has been
    // applied, so the texels are not averaged twice.
    if (w != width || h != height) image = scaleImage(image.data(), width, height, channels, w, h);
    for (int level = 0;; ++level) {
        uploadLevel(level, w, h, texels, image.data());
        // The test follows the upload so that the 1 x 1 level is sent too: 4 x 2 gives levels 4 x
        // 2, 2 x 1 and 1 x 1.
        if (w == 1 && h == 1) break;
        // halveImage needs the size of the level just uploaded, so w and h shrink only afterwards.
        image = halveImage(image.data(), w, h, channels);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    return 0;
}

}  // extern "C"
