/*
 * Evaluates a quadratic curve directly from its three stored control points, without subdivision.
 */
#include "geometry/bezier.h"

void QuadraticBezier::set(const Vector3& a, const Vector3& b, const Vector3& c) {
    p0 = a;
    p1 = b;
    p2 = c;
}

Vector3 QuadraticBezier::pointAt(float t) const {
    const float u = 1.0f - t;
    // The weights sum to 1: t = 0.5 gives 0.25, 0.5 and 0.25.
    const float w0 = u * u;
    const float w1 = t * (u + u);
    const float w2 = t * t;
    // Each component as w2 p2 + (w0 p0 + w1 p1).
    return {w2 * p2.x + (w0 * p0.x + w1 * p1.x),
            w2 * p2.y + (w0 * p0.y + w1 * p1.y),
            w2 * p2.z + (w0 * p0.z + w1 * p1.z)};
}
