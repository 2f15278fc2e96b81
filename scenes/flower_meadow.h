// Flower meadow.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

// One stamen line relative to the flower's base, at full size.
struct Stamen {
    Vector3 inner;
    Vector3 outer;
};

struct Flower {
    Vector3 base;    // ground position, y = 0
    Vector3 colour;  // petal colour
    Vector3 tilt;    // rotation angles (radians) that tilt the petals
    std::int32_t petalCount = 0;
    float petalReach = 0.0f;   // horizontal distance of a petal tip from the centre
    float petalSpread = 0.0f;  // angle between a petal's middle rib and each side rib
    float sideReach = 0.0f;    // length factor of the side ribs' control points
    float midReach = 0.0f;     // length factor of the middle rib's control point
    float midDip = 0.0f;       // how far the middle control point sits below half the tip height
    float petalLift = 0.0f;    // height of a petal tip above the centre
    float start = 0.0f;        // progress at which the flower starts to grow
    float end = 0.0f;          // progress at which it has shrunk away
    std::vector<float> petalAlpha;  // per-petal opacity factor
    std::vector<float> petalScale;  // per-petal size factor
    std::int32_t stamenCount = 0;
    std::vector<Stamen> stamens;
};

// Picks a petal colour with the next draws of the shared generator: one draw
// chooses red, yellow, pink, blue or white and three more tint it by up to 0.1
// per channel. A choice draw of exactly 1 picks nothing, makes no further draw
// and gives black.
Vector3 drawPetalColour();

// Draws one flower at its own progress lp (0 ... 1 between its start and end)
// with opacity alpha; nothing at all unless 0.0001 < lp < 0.9999.
void drawFlower(const Flower& flower, float localProgress, float alpha);

// The 500 flowers built by the init (empty before it and after the free).
const std::vector<Flower>& meadowFlowers();

void flowerMeadowInit();
void flowerMeadowRender(float progress);
void flowerMeadowFree();
