// The program-wide pseudo-random generator, the progress curves the scenes use
// for their fades, and the 2D overlay projection.
#pragma once

#include <cstdint>

#include "engine/math.h"

// Initial state of the generator when the program starts.
constexpr std::uint32_t kInitialRandomState = 93186752u;

// The one generator shared by all scene inits.
extern std::uint32_t randomState;

void seedRandom(std::uint32_t s);
// Advances randomState and returns it divided by 4294967291 (double, then float): 0..1.
float nextRandom();

// (rho sin(theta) cos(phi), rho sin(theta) sin(phi), rho cos(theta)).
Vector3 sphericalPoint(float rho, float theta, float phi);

// 0 at or below a, 1 at or above b, linear between.
float ramp(float x, float a, float b);
// 0 at or outside [a, b]; otherwise k sin(pi (x-a)/(b-a)) clamped to 0..1.
float sineWindow(float x, float a, float b, float k);

// Saves both matrices and sets a w x h pixel projection with the origin at the lower left.
void enterOverlay2D(float w, float h);
// Restores the two matrices saved by enterOverlay2D.
void leaveOverlay2D();
