// Jellyfish.
#pragma once

#include "engine/math.h"

void jellyfishInit();
void jellyfishRender(float progress);
void jellyfishFree();

// Rebuilds the bell and tentacles for phase t and draws one jellyfish at the
// origin of the current modelview matrix.
void drawJellyfish(const Vector3& colour, float t, float alpha);

// Module state for inspection: the bell slice j / tentacle k as the last
// drawJellyfish left them.

const Vector3* jellyfishBellSlice(int j);
const Vector3* jellyfishTentacle(int k);
