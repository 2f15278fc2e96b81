// One quadratic Bezier segment in 3D.
#pragma once

#include "engine/math.h"

struct QuadraticBezier {
    Vector3 p0;  // start, reached at t = 0
    Vector3 p1;  // middle control point, not on the curve
    Vector3 p2;  // end, reached at t = 1

    void set(const Vector3& a, const Vector3& b, const Vector3& c);
    // Bernstein form of degree 2; t is not clamped.
    Vector3 pointAt(float t) const;
};
