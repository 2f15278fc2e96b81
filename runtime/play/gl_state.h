// The GL state that stays fixed for the whole run.
#pragma once

// Smoothing (when requested), depth writes, the viewport on the picture
// rectangle of frameGeometry, projection and an identity modelview. When the
// picture leaves bars, the scissor box is the picture; when the pixel scale is
// not 1, pixelSizeLimits are read from the GL.
void setFixedGlState();

// Clears the bars beside or above and below the picture to black; does
// nothing when the picture fills the frame. Every frame calls it first.
void clearFrameBars();
