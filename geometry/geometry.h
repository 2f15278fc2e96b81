// Small drawing and geometry routines shared by several scenes.
#pragma once

#include "engine/gl.h"
#include "engine/math.h"

// glVertex3f and glColor4f for a vector: the same calls with its three components.
inline void vertex(const Vector3& v) { glVertex3f(v.x, v.y, v.z); }
inline void setColour(const Vector3& c, float alpha) { glColor4f(c.x, c.y, c.z, alpha); }

// a (1 - t) + b t, component by component; t is not clamped.
Vector3 lerpVector(const Vector3& a, const Vector3& b, float t);

// The scene-space directions of the screen's +x (right), +y (up) and of the
// eye-space +z (back), read from the current modelview matrix, unnormalised.
void getViewAxes(Vector3& right, Vector3& up, Vector3& back);

// An upright slab 0.4 s wide, 0.9 s high and 0.1 s thick standing on `base`,
// in three dark greys with the given alpha; one GL_QUADS block.
void drawStandingSlab(const Vector3& base, float alpha, float s);

// A circle of 48 vertices (the last repeats the first) in the plane parallel to
// XY, starting straight up in y and running towards +x.
void drawCircleOutline(const Vector3& centre, float radius);
void drawDisc(const Vector3& centre, float radius);

// A textured square centred on c, spanned by R h and U h.
void drawBillboardQuad(const Vector3& c, const Vector3& R, const Vector3& U, float h);
