// Star burst: thirty thousand dark points fly out of the origin into a thick
// spherical shell while the camera flies towards one chosen point of it.
#include "scenes/star_burst.h"

#include <array>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kPointCount = 30000;
// The shell point the camera flies towards.
constexpr int kTargetPoint = 26012;

// ------------------------------------------------------------- module state
struct StarBurst {
    std::array<Vector3, kPointCount> burstStart;  // every point's start: the origin
    std::array<Vector3, kPointCount> burstEnd;    // every point's final place on the shell
};
StarBurst state;

}  // namespace

// --------------------------------------------------------------------- init
void starBurstInit() {
    for (int i = 0; i < kPointCount; ++i) {
        state.burstStart[i] = Vector3(0, 0, 0);
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        const float u3 = nextRandom();
        // radius 10 ... 35, theta = u1 pi, phi = u2 pi + u2 pi
        state.burstEnd[i] = sphericalPoint(u3 * 25 + 10, u1 * kPi, u2 * kPi + u2 * kPi);
    }
}

// ------------------------------------------------------------------- render
void starBurstRender(float p) {
    // e = sin^2(p pi / 2) rises smoothly from 0 to 1; e2 = e^2
    const float s = sine(p * kPi * 0.5f);
    const float e = s * s;
    const float e2 = e * e;
    const float alpha = ramp(e, 0, 0.5f) * 0.8f;

    const Vector3 centre = lerpVector(Vector3(0, 0, 0), state.burstEnd[kTargetPoint], e2);
    const Vector3 eye = lerpVector(Vector3(0, 0, -6), centre + Vector3(0.06f, 0.06f, 0.06f), e2 * e * 0.94f);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);

    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glColor4f(0, 0, 0, alpha);
    // point size 2.5 at the ends, 4 at e = 0.5
    glPointSize(pointPixels(sine(e * kPi) * 1.5f + 2.5f));

    glColor4f(0, 0, 0, alpha);
    glBegin(GL_POINTS);
    for (int i = 0; i < kPointCount; ++i) {
        const Vector3 v = lerpVector(state.burstStart[i], state.burstEnd[i], e);
        vertex(v);
    }
    glEnd();
}

// --------------------------------------------------------------------- free
// Nothing to release: the points are part of the state and init rewrites them all.
void starBurstFree() {}

