// The 2D pixel projection that screen-space pictures and overlays draw in.
#pragma once

// Saves both matrices and sets a w x h pixel projection with the origin at the lower left.
void enterOverlay2D(float w, float h);
// Restores the two matrices saved by enterOverlay2D.
void leaveOverlay2D();
