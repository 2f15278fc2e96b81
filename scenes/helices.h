// Double helices.
#pragma once

#include "engine/math.h"

void helicesInit();
void helicesRender(float progress);
void helicesFree();

// Draws one helix of the shared tables with the current modelview matrix:
// rungs and sprites up to the progress, fading with `fade`, ribbons opaque.
void drawHelix(const Vector3& colour, float p, float fade);
