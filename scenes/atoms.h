// Atoms: nuclei, dashed orbit rings and electron sprites.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

// One tilted orbit ring and the electron on it.
struct Orbit {
    Vector3 tilt;             // the three Euler angles (radians) of the ring's tilt
    float electronSpeed = 0;  // radians per unit of the atom's time value
    float electronPhase = 0;  // the electron's angle at time 0
    float radius = 0;         // the ring radius
};

// One schematic atom: A orbits and a nucleus of B dots. Built once, read only
// while drawing.
struct Atom {
    std::vector<Orbit> orbits;      // A
    std::vector<Vector3> nucleons;  // B offsets of the nucleus dots from the centre
    Vector3 position;               // the atom's centre
};

// Seeds the shared generator with `seed` and fills `atom` from 6 A + 3 B draws
// (A = orbits, B = nucleons).
void buildAtom(Atom& atom, std::uint32_t seed, std::int32_t orbits, std::int32_t nucleons, const Vector3& position,
               float scale);
// Draws the atom at time value t with opacity alpha under the current
// modelview matrix; does nothing at all when alpha <= 0.
void drawAtom(const Atom& atom, float t, float alpha);


void atomsInit();
void atomsRender(float progress);
void atomsFree();
