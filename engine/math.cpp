/*
 * Fills rotation matrices and computes lengths, powers and points on a sphere. Sines, cosines and
 * powers go through double and are rounded to float afterwards. The matrix setters overwrite all
 * nine elements, so they need no earlier setup, and nothing is kept between calls.
 */
#include "engine/math.h"

#include <cmath>

Matrix3 Matrix3::setIdentity() {
    for (float& e : m) e = 0.0f;
    m[0] = m[4] = m[8] = 1.0f;
    return *this;
}

// Applied to a column vector, this turns about z by c, then y by b, then x by a. With a = b = 0
// and c a quarter turn, (1, 0, 0) goes to about (0, -1, 0).
Matrix3 Matrix3::setRotation(float a, float b, float c) {
    const auto sa = static_cast<float>(std::sin(static_cast<double>(a)));
    const auto ca = static_cast<float>(std::cos(static_cast<double>(a)));
    const auto sb = static_cast<float>(std::sin(static_cast<double>(b)));
    const auto cb = static_cast<float>(std::cos(static_cast<double>(b)));
    const auto sc = static_cast<float>(std::sin(static_cast<double>(c)));
    const auto cc = static_cast<float>(std::cos(static_cast<double>(c)));
    m[0] = cb * cc;
    m[1] = cb * sc;
    m[2] = -sb;
    m[3] = sa * sb * cc - ca * sc;
    m[4] = sc * (sa * sb) + ca * cc;
    m[5] = sa * cb;
    m[6] = ca * sb * cc + sa * sc;
    m[7] = sc * (ca * sb) - sa * cc;
    m[8] = ca * cb;
    return *this;
}

float length(const Vector3& a) {
    return std::sqrt(a.y * a.y + a.x * a.x + a.z * a.z);
}

float sine(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

float cosine(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

float power(float x, float e) {
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(e)));
}

Vector3 sphericalPoint(float rho, float theta, float phi) {
    const double st = std::sin(static_cast<double>(theta));
    const auto sc = static_cast<float>(st * std::cos(static_cast<double>(phi)));
    const auto ss = static_cast<float>(st * std::sin(static_cast<double>(phi)));
    const auto ct = static_cast<float>(std::cos(static_cast<double>(theta)));
    return {sc * rho, ss * rho, ct * rho};
}
