/*
 * Stateless curves that map x to a fade value between two bounds.
 */
#include "engine/curves.h"

#include <cmath>

#include "engine/math.h"

float ramp(float x, float a, float b) {
    // With a == b, x there gives 0, and nothing divides by zero.
    if (x <= a) return 0.0f;
    if (x >= b) return 1.0f;
    return (x - a) / (b - a);
}

float sineWindow(float x, float a, float b, float k) {
    if (x <= a || x >= b) return 0.0f;
    const auto v = static_cast<float>(std::sin(static_cast<double>((x - a) / (b - a) * kPi))) * k;
    if (v < 0.0f) return 0.0f;
    if (v <= 1.0f) return v;
    return 1.0f;
}
