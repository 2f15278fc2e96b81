// Atoms: one large atom at the origin, seven small ones fading in one after
// another while the camera drifts; each atom is a nucleus of dots, dashed
// tilted orbit rings and one electron sprite running along each ring.
#include "scenes/atoms.h"

#include <cstddef>
#include <cstdint>

#include "engine/curves.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/geometry.h"
#include "scenes/shared_textures.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kAtomCount = 8;
// Vertices per orbit ring; GL_LINES pairs them into 128 dashes.
constexpr int kRingVertices = 256;
constexpr float kElectronHalfSize = 0.1f;
constexpr float kNucleonRadius = 0.06f;
constexpr float kNucleonRingRadius = 0.1f;

struct AtomLayout {
    std::uint32_t seed;
    std::int32_t orbits;
    std::int32_t nucleons;
    float x, y, z;
    float scale;
};

// Built and drawn in this order.
constexpr AtomLayout kAtomLayouts[kAtomCount] = {
    {146011160u, 16, 31, 0.0f, 0.0f, 0.0f, 1.0f},
    {69137629u, 3, 8, 5.3f, 1.6f, 3.0f, 0.35f},
    {11134u, 6, 14, 5.7f, -2.8f, 4.0f, 0.3f},
    {1123534u, 8, 14, 2.7f, 2.8f, 4.0f, 0.4f},
    {11341u, 7, 13, -4.7f, -2.3f, 5.0f, 0.37f},
    {11374u, 8, 15, 2.7f, -2.3f, 6.0f, 0.37f},
    {11834u, 3, 5, 1.9f, 2.3f, 4.3f, 0.27f},
    {11234u, 5, 10, -3.0f, -3.3f, 5.1f, 0.57f},
};

// Per atom: its time value is timeScale p; it fades in over p in [fadeFrom, fadeTo]
// (atom 0 needs no fade of its own: its range ends at 0).
struct AtomTiming {
    float timeScale;
    float fadeFrom, fadeTo;
};
constexpr AtomTiming kAtomTimings[kAtomCount] = {
    {1.0f, 0.0f, 0.0f},    {1.5f, 0.53f, 0.63f}, {1.7f, 0.58f, 0.68f}, {1.2f, 0.63f, 0.73f},
    {1.4f, 0.68f, 0.78f}, {2.4f, 0.73f, 0.83f}, {1.8f, 0.83f, 0.93f}, {1.6f, 0.88f, 0.98f},
};

// ------------------------------------------------------------- module state
struct Atoms {
    Atom atoms[kAtomCount];
};
Atoms state;

}  // namespace

// -------------------------------------------------------------------- atoms
void buildAtom(Atom& atom, std::uint32_t seed, std::int32_t orbits, std::int32_t nucleons, const Vector3& position,
               float scale) {
    atom.position = position;
    atom.orbits.assign(static_cast<std::size_t>(orbits), Orbit{});
    atom.nucleons.assign(static_cast<std::size_t>(nucleons), Vector3());

    seedRandom(seed);
    for (Orbit& orbit : atom.orbits) {
        // three tilt angles, each (u + u) pi with a draw of its own
        float u = nextRandom();
        orbit.tilt.x = (u + u) * kPi;
        u = nextRandom();
        orbit.tilt.y = (u + u) * kPi;
        u = nextRandom();
        orbit.tilt.z = (u + u) * kPi;
        // speed 10 ... 40 radians per unit of time
        orbit.electronSpeed = nextRandom() * 30 + 10;
        u = nextRandom();
        orbit.electronPhase = (u + u) * kPi;
        // radius 1.3 ... 3.7 before scaling
        orbit.radius = (nextRandom() * 2.4f + 1.3f) * scale;
    }
    for (std::size_t j = 0; j < atom.nucleons.size(); ++j) {
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        const float u3 = nextRandom();
        // theta = u1 pi, phi = 2 (u2 pi), r = 0.1 ... 0.2; the nucleus does not scale
        atom.nucleons[j] = sphericalPoint(u3 * 0.1f + 0.1f, u1 * kPi, 2 * (u2 * kPi));
    }
}

namespace {

// Dashed orbit rings: GL_LINES pairs the ring points into dashes.
void drawOrbitRings(const Atom& atom, const Matrix3& spin) {
    for (const Orbit& orbit : atom.orbits) {
        Matrix3 tilt;
        tilt.setRotation(orbit.tilt.x, orbit.tilt.y, orbit.tilt.z);
        glBegin(GL_LINES);
        for (int k = 0; k < kRingVertices; ++k) {
            const float theta = static_cast<float>(k) * kTwoPi / static_cast<float>(kRingVertices - 1);
            Vector3 v = Vector3(sine(theta), cosine(theta), 0) * orbit.radius;
            v = tilt * v;
            v = spin * v;
            vertex(atom.position + v);
        }
        glEnd();
    }
}

// One electron per orbit at angle phi = t speed + phase along its ring.
void drawElectrons(const Atom& atom, const Matrix3& spin, float t, const Vector3& right, const Vector3& up) {
    for (const Orbit& orbit : atom.orbits) {
        Matrix3 tilt;
        tilt.setRotation(orbit.tilt.x, orbit.tilt.y, orbit.tilt.z);
        const float phi = t * orbit.electronSpeed + orbit.electronPhase;
        Vector3 v = Vector3(sine(phi), cosine(phi), 0) * orbit.radius;
        v = tilt * v;
        v = spin * v;
        v = v + atom.position;
        drawBillboardQuad(v, right, up, kElectronHalfSize);
    }
}

// Nucleus dots in planes parallel to XY: white with a black rim and dark red, alternately.
void drawNucleus(const Atom& atom, const Matrix3& spin, float alpha) {
    for (std::size_t j = 0; j < atom.nucleons.size(); ++j) {
        const Vector3 c = spin * atom.nucleons[j] + atom.position;
        if (j % 2 == 0) {
            glColor4f(1, 1, 1, alpha);
            drawDisc(c, kNucleonRadius);
            glColor4f(0, 0, 0, alpha);
            drawCircleOutline(c, kNucleonRadius);
        } else {
            glColor4f(0.5f, 0, 0, alpha);
            drawDisc(c, kNucleonRadius);
        }
        glColor4f(0, 0, 0, 0.8f * alpha);
        drawCircleOutline(c, kNucleonRingRadius);
    }
}

}  // namespace

void drawAtom(const Atom& atom, float t, float alpha) {
    if (alpha <= 0) return;
    Matrix3 spin;
    spin.setRotation(7 * t, 5 * t, -2.1f * t);

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.7f * alpha);
    drawOrbitRings(atom, spin);

    // The zoom scale is in the modelview matrix, so the sprites scale with it twice.
    Vector3 right, up, back;
    getViewAxes(right, up, back);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, dotRingTexture->glName);
    glColor4f(0, 0, 0, alpha);
    drawElectrons(atom, spin, t, right, up);

    glDisable(GL_TEXTURE_2D);
    drawNucleus(atom, spin, alpha);
}

// --------------------------------------------------------------------- init
void atomsInit() {
    // Each atom reseeds the generator; the last atom's draws are left for the next init.
    for (int n = 0; n < kAtomCount; ++n) {
        const AtomLayout& s = kAtomLayouts[n];
        buildAtom(state.atoms[n], s.seed, s.orbits, s.nucleons, Vector3(s.x, s.y, s.z), s.scale);
    }
}

// ------------------------------------------------------------------- render
void atomsRender(float p) {
    // grow = sin(a^2 pi / 2) with a = ramp(p, 0, 0.03): the cluster grows in from a point
    const float a = ramp(p, 0, 0.03f);
    const float grow = sine(a * a * 0.5f * kPi);
    const float fade = ramp(p, 0, 0.05f);
    // and shrinks back to nothing over the last 4 %
    float zoom = grow - ramp(p, 0.96f, 1);
    if (zoom < 0) zoom = 0;

    glLoadIdentity();
    const Vector3 eye = lerpVector(Vector3(0, 0, -8), Vector3(1, 1.4f, -6.5f), p);
    const Vector3 centre = lerpVector(Vector3(0, 0, 0), Vector3(1.5f, 0.8f, 0), p);
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
    glScalef(zoom, zoom, zoom);

    for (int n = 0; n < kAtomCount; ++n) {
        const AtomTiming& timing = kAtomTimings[n];
        const float alpha = n == 0 ? fade : fade * ramp(p, timing.fadeFrom, timing.fadeTo);
        drawAtom(state.atoms[n], timing.timeScale * p, alpha);
    }
}

// --------------------------------------------------------------------- free
void atomsFree() {
    // An empty atom holds no arrays.
    for (Atom& atom : state.atoms) atom = Atom();

}
