// Grid field with monolith.
#pragma once

#include "engine/math.h"

// One grey streak of wind: it travels the line from `from` to `to`.
struct WindStreak {
    Vector3 from;    // start of the travel line (travel parameter 0)
    Vector3 to;      // end of the travel line (travel parameter 1)
    Vector3 colour;  // always (0.2, 0.2, 0.2)
    float weight = 0.0f;  // opacity weight, 0 ... 1.2
};

// The time-varying flow that bends the streaks; every component lies in -2 ... 2.
Vector3 flowField(const Vector3& P, float T);

// Picks one blossom colour with the next draws of the shared generator: one draw
// chooses red, yellow or white and three more tint it by up to 0.1 per channel.
// A choice draw of exactly 1 picks nothing, makes no further draw and gives black.
Vector3 drawBlossomColour();

void monolithFieldInit();
void monolithFieldRender(float progress);
void monolithFieldFree();
