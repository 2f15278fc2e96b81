// Atoms: nuclei, dashed orbit rings and electron sprites (window 2).
#pragma once

#include <cstdint>

#include "engine/math.h"

// One schematic atom: A tilted orbit rings with one electron each and a
// nucleus of B dots. Built once, read only while drawing; destroyAtom releases
// its arrays.
struct Atom {
    std::int32_t orbitCount = 0;      // A
    std::int32_t nucleonCount = 0;    // B
    Vector3* orbitTilts = nullptr;    // per orbit the three Euler angles (radians) of its tilt
    float* electronSpeeds = nullptr;  // per orbit radians per unit of the atom's time value
    float* electronPhases = nullptr;  // per orbit the electron's angle at time 0
    float* orbitRadii = nullptr;      // per orbit the ring radius
    Vector3* nucleons = nullptr;      // offsets of the nucleus dots from the centre
    Vector3 position;                 // the atom's centre
};

// Seeds the shared generator with `seed` and fills `atom` from 6 A + 3 B draws.
void buildAtom(Atom& atom, std::uint32_t seed, std::int32_t orbits, std::int32_t nucleons, const Vector3& position,
               float scale);
// Draws the atom at time value t with opacity alpha under the current
// modelview matrix; does nothing at all when alpha <= 0.
void drawAtom(const Atom& atom, float t, float alpha);
// Releases the atom's arrays and empties it.
void destroyAtom(Atom& atom);

void atomsInit();
void atomsRender(float progress);
void atomsFree();
