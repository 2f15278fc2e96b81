#include "engine/random.h"

#include <cmath>

#include "engine/gl.h"

std::uint32_t randomState = kInitialRandomState;

void seedRandom(std::uint32_t s) { randomState = s; }

float nextRandom() {
    const std::uint32_t s = randomState;
    // s' = (s & 1) * 1588635695 - (s >> 1) * 1117695901, modulo 2^32.
    const std::uint32_t next = (s & 1u) * 1588635695u - (s >> 1) * 1117695901u;
    randomState = next;
    // The divisor is 2^32 - 5, so the largest states round to exactly 1.0f.
    return static_cast<float>(static_cast<double>(next) / 4294967291.0);
}

Vector3 sphericalPoint(float rho, float theta, float phi) {
    const double st = std::sin(static_cast<double>(theta));
    const auto sc = static_cast<float>(st * std::cos(static_cast<double>(phi)));
    const auto ss = static_cast<float>(st * std::sin(static_cast<double>(phi)));
    const auto ct = static_cast<float>(std::cos(static_cast<double>(theta)));
    return {sc * rho, ss * rho, ct * rho};
}

float ramp(float x, float a, float b) {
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

void enterOverlay2D(float w, float h) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, static_cast<double>(w), 0.0, static_cast<double>(h), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void leaveOverlay2D() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
