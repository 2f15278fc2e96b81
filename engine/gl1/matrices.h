// The matrices GL 1.x and GLU multiply onto the current stack, built as Mesa's
// GL and GLU build them (column-major; single precision where they use it), for
// every GL of ours that keeps matrix stacks on the CPU: the GL 1.x layer and the
// recording GL of the tests.
#pragma once

#include <array>
#include <cmath>

namespace gl1 {

using Mat4 = std::array<float, 16>;

constexpr Mat4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

inline Mat4 translationMatrix(float x, float y, float z) {
    Mat4 t = kIdentity;
    t[12] = x, t[13] = y, t[14] = z;
    return t;
}

inline Mat4 scaleMatrix(float x, float y, float z) {
    Mat4 s = kIdentity;
    s[0] = x, s[5] = y, s[10] = z;
    return s;
}

// The rotation by `angle` degrees about the normalised axis (x, y, z); the
// identity for a zero axis.
inline Mat4 rotationMatrix(float angle, float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len <= 0) return kIdentity;
    x /= len, y /= len, z /= len;
    const double radians = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    const auto c = static_cast<float>(std::cos(radians));
    const auto s = static_cast<float>(std::sin(radians));
    const float k = 1 - c;
    return {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
            x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
            x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
            0,                 0,                 0,                 1};
}

inline Mat4 orthoMatrix(double l, double r, double b, double t, double n, double f) {
    Mat4 o = kIdentity;
    o[0] = static_cast<float>(2 / (r - l));
    o[5] = static_cast<float>(2 / (t - b));
    o[10] = static_cast<float>(-2 / (f - n));
    o[12] = static_cast<float>(-(r + l) / (r - l));
    o[13] = static_cast<float>(-(t + b) / (t - b));
    o[14] = static_cast<float>(-(f + n) / (f - n));
    return o;
}

// gluPerspective: cot(fovy / 2) scaled by the aspect, depth mapped to -1 ... 1,
// in double as GLU does.
inline Mat4 perspectiveMatrix(double fovy, double aspect, double zNear, double zFar) {
    const double radians = fovy / 2 * 3.14159265358979323846 / 180;
    const double deltaZ = zFar - zNear;
    const double cotangent = std::cos(radians) / std::sin(radians);
    Mat4 p{};
    p[0] = static_cast<float>(cotangent / aspect);
    p[5] = static_cast<float>(cotangent);
    p[10] = static_cast<float>(-(zFar + zNear) / deltaZ);
    p[11] = -1;
    p[14] = static_cast<float>(-2 * zNear * zFar / deltaZ);
    return p;
}

// gluLookAt's rotation, in single precision as GLU: forward, side = forward x
// up, up = side x forward. GLU multiplies it, then the translation by -eye.
inline Mat4 lookAtRotation(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
                           double uz) {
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
    return {side[0], up[0], -forward[0], 0, side[1], up[1], -forward[1], 0,
            side[2], up[2], -forward[2], 0, 0,       0,     0,           1};
}

}  // namespace gl1
