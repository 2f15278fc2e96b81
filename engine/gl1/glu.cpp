// The GLU calls of the demo, built as GLU builds them, over the layer's own state.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gl1/gl1_textures.h"
#include "engine/gl1/gles.h"

namespace gl1 {

int nearestPower(int value) {
    if (value <= 0) return -1;
    // GLU's rounding: halve until 1 or 3 is left; a 3 rounds up.
    int power = 1;
    for (;;) {
        if (value == 1) return power;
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
    const double sx = static_cast<double>(inW) / outW, sy = static_cast<double>(inH) / outH;
    std::vector<double> sum(static_cast<std::size_t>(channels));
    for (int oy = 0; oy < outH; ++oy) {
        const double y0 = oy * sy, y1 = y0 + sy;
        for (int ox = 0; ox < outW; ++ox) {
            const double x0 = ox * sx, x1 = x0 + sx;
            std::fill(sum.begin(), sum.end(), 0.0);
            double area = 0;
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
                to[c] = static_cast<unsigned char>(sum[static_cast<std::size_t>(c)] / area + 0.5);
            }
        }
    }
    return out;
}

std::vector<unsigned char> halveImage(const unsigned char* in, int w, int h, int channels) {
    // Means of 2 x 2 texels rounded as GLU rounds, or of pairs once one side is 1.
    const int ow = std::max(1, w / 2), oh = std::max(1, h / 2);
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
            const int ix = x * 2 * stepX, iy = y * 2 * stepY;
            for (int c = 0; c < channels; ++c) {
                int s = at(ix, iy, c);
                if (stepX != 0) s += at(ix + 1, iy, c);
                if (stepY != 0) s += at(ix, iy + 1, c);
                if (stepX != 0 && stepY != 0) s += at(ix + 1, iy + 1, c);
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
    // cot(fovy / 2) scaled by the aspect, depth mapped to -1 ... 1, in double as GLU does.
    const double radians = fovy / 2 * 3.14159265358979323846 / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    const double cotangent = std::cos(radians) / sine;
    std::array<float, 16> p{};
    p[0] = static_cast<float>(cotangent / aspect);
    p[5] = static_cast<float>(cotangent);
    p[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    p[11] = -1;
    p[14] = static_cast<float>(-2 * zNear * zFar / deltaZ);
    multiplyCurrent(p);
}

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux, GLdouble uy,
               GLdouble uz) {
    // In single precision as GLU: forward, side = forward x up, up = side x forward.
    auto normalize = [](float v[3]) {
        const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (r == 0.0f) return;
        v[0] /= r, v[1] /= r, v[2] /= r;
    };
    auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float forward[3] = {static_cast<float>(cx - ex), static_cast<float>(cy - ey), static_cast<float>(cz - ez)};
    float up[3] = {static_cast<float>(ux), static_cast<float>(uy), static_cast<float>(uz)};
    float side[3];
    normalize(forward);
    cross(forward, up, side);
    normalize(side);
    cross(side, forward, up);
    std::array<float, 16> m = {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
                               side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
    multiplyCurrent(m);
    std::array<float, 16> t = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    t[12] = static_cast<float>(-ex);
    t[13] = static_cast<float>(-ey);
    t[14] = static_cast<float>(-ez);
    multiplyCurrent(t);
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                        const void* data) {
    if (target != GL_TEXTURE_2D || width < 1 || height < 1) return GLU_INVALID_VALUE;
    std::vector<unsigned char> image;
    TexelFormat texels;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (!unpackTexels(components, width, height, format, type, data, alignment, image, texels)) return GLU_INVALID_ENUM;
    const int channels = texels == TexelFormat::Alpha ? 1 : (texels == TexelFormat::Rgb ? 3 : 4);
    int w = nearestPower(width), h = nearestPower(height);
    GLint maxSize = 0;
    gles.getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // GLU halves a texture too large for the GL until it fits.
    while (maxSize > 0 && (w > maxSize || h > maxSize)) w = std::max(1, w / 2), h = std::max(1, h / 2);
    if (w != width || h != height) image = scaleImage(image.data(), width, height, channels, w, h);
    for (int level = 0;; ++level) {
        uploadLevel(level, w, h, texels, image.data());
        if (w == 1 && h == 1) break;
        image = halveImage(image.data(), w, h, channels);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    return 0;
}

}  // extern "C"
