// The GL state that stays fixed for the whole run.
#pragma once

// Smoothing (when requested), depth writes, viewport, projection and an identity modelview.
void setFixedGlState();
