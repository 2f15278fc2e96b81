// The progress curves the scenes build their fades from.
#pragma once

// 0 at or below a, 1 at or above b, linear between.
float ramp(float x, float a, float b);
// 0 at or outside [a, b]; otherwise k sin(pi (x-a)/(b-a)) clamped to 0..1.
float sineWindow(float x, float a, float b, float k);
