// Rising city.
#pragma once

#include "engine/math.h"

// One tower of the city: it grows layer by layer in [growStart, growEnd].
struct Tower {
    Vector3 base;    // foot point (y = 0)
    Vector3 colour;  // grey, r = g = b
    float height = 0;
    float width = 0;  // side of the square cross-section
    float growStart = 0, growEnd = 0;
    int bandInterval = 0;  // every bandInterval-th layer is darker
};

// A small cube that flies from `from` to `to` in [startTime, endTime].
struct FlyingCube {
    float startTime = 0, endTime = 0;
    Vector3 from;
    Vector3 to;
    Vector3 colour;  // grey, r = g = b
};

// A searchlight on the ring around the city, fading in over [fadeStart, fadeEnd].
struct SearchBeam {
    Vector3 base;  // lamp position (y = 0.5)
    float fadeStart = 0, fadeEnd = 0;
    float sweepRate = 0;  // radians of sweep per unit of progress
    float reach = 0;      // scale of the beam direction
};

void risingCityInit();
void risingCityRender(float progress);
void risingCityFree();

// Grey level of the background at progress p: 1 until 0.7, falling to 0 at 0.9.
// The sky pass sets clearColor to (w, w, w); a fast-forward can set it the same
// way without drawing.
float citySkyLevel(float progress);

// The pieces of one frame, each drawn with the scene fade.
void drawSkyGradient(float p);
void drawTower(const Tower& tower, float p, float fade);
void drawFlyingCube(const FlyingCube& cube, float p, float fade);
void drawSearchBeam(const SearchBeam& beam, float p, float fade);
