// The GL state that stays fixed for the whole run.
#pragma once

// Smoothing (when requested), depth writes, the viewport on the picture
// rectangle of frameGeometry, projection and an identity modelview. When the
// picture leaves bars, the scissor box is the picture; when the pixel scale is
// not 1, pixelSizeLimits are read from the GL.
void setFixedGlState();

// The part of it that follows frameGeometry: the viewport, the scissor box and
// the pixel size limits; again after the frame changed size during a run.
void setFrameGlState();

// Clears the bars beside or above and below the picture to black; does
// nothing when the picture fills the frame. Every frame calls it first.
void clearFrameBars();
