// Floating portraits: two hundred and fifty framed portrait tiles and two
// hundred white points float in a box past which the camera drifts; the tiles
// pop up one after another, wobble, and at the end shrink and shoot off along +x.
#include "scenes/portraits.h"

#include <array>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/geometry.h"
#include "scenes/shared_textures.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kTileCount = 250;
constexpr int kSparkCount = 200;

// ------------------------------------------------------------- module state
struct Portraits {
    std::array<Vector3, kTileCount> tileCentres;   // resting centre of each tile
    std::array<float, kTileCount> tileSizes;       // half the side of each tile, 0.2 ... 0.7
    std::array<Vector3, kSparkCount> sparkPoints;  // the white points
};
Portraits state;

// A point of the box x in (0.3, 3.5], y in [-1.5, 1.5], z in [-5, 5], from three draws.
Vector3 boxPoint() {
    const float r1 = nextRandom();
    const float r2 = nextRandom();
    const float r3 = nextRandom();
    return {3.5f - 3.2f * r1, 3 * r2 - 1.5f, 10 * r3 - 5};
}

}  // namespace

// --------------------------------------------------------------------- init
void portraitsInit() {
    // continues the generator where the previous init left it
    for (int i = 0; i < kTileCount; ++i) {
        state.tileCentres[i] = boxPoint();
        state.tileSizes[i] = 0.5f * nextRandom() + 0.2f;
    }
    for (int j = 0; j < kSparkCount; ++j) state.sparkPoints[j] = boxPoint();
}

// ------------------------------------------------------------------- render
namespace {

// Drift through the box, rolling by up to 0.2 radian; 10000 p^8 turns the aim
// towards +x at the end.
void placeCamera(float p) {
    const float roll = 0.2f * sine(kPi * p);
    const Vector3 eye(-3 * p - 1, sine(1.9f * kPi * p), 10 * p - 7);
    const Vector3 target(10000 * power(p, 8) + 5 * p + 3.6f, 0, 2 * p);
    const Vector3 up(0, 0.7f * cosine(roll), 0.7f * sine(roll));
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

// Tile i: a portrait quad in a thin white frame. Tiles pop up one after
// another and leave in the last fifth.
void drawTile(int i, float p, float fade, float rise) {
    const auto fi = static_cast<float>(i);
    const float appear = ramp(p, 0.004f * fi, 0.004f * fi + 0.01f);
    const float leave = ramp(p, 0.8f + 0.0004f * fi, 0.9f + 0.0004f * fi);
    const float s = sine(appear * 0.5f * kPi) * state.tileSizes[i] * (1 - leave);
    const Vector3 c = state.tileCentres[i] + Vector3(100 * power(leave, 11), 0, 0) + Vector3(0, rise, 0);
    // a slight wobble of the tile, which faces along x before rotation
    const float a = 0.1f * sine(100 * fi / kTileCount + 6 * p);
    Matrix3 rotation;
    rotation.setRotation(a, a, a);
    const Vector3 q0 = rotation * Vector3(0, -s, -s);
    const Vector3 q1 = rotation * Vector3(0, s, -s);
    const Vector3 q2 = rotation * Vector3(0, s, s);
    const Vector3 q3 = rotation * Vector3(0, -s, s);

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, (i % 2 == 1) ? portraitTextureA->glName : portraitTextureB->glName);
    glColor4f(1, 1, 1, 0.5f * fade);
    // one tile in three is blended normally, the others add light
    if (i % 3 == 0) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    vertex(c + q0);
    glTexCoord2f(0, 0);
    vertex(c + q1);
    glTexCoord2f(1, 0);
    vertex(c + q2);
    glTexCoord2f(1, 1);
    vertex(c + q3);
    glEnd();

    // thin white frame
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 0.4f * fade);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBegin(GL_LINE_LOOP);
    vertex(c + q0), vertex(c + q1), vertex(c + q2), vertex(c + q3);
    glEnd();
}

// The points are depth-tested against what earlier scenes left this frame.
void drawSparks(float fade) {
    glPointSize(pointPixels(3));
    glColor4f(1, 1, 1, 0.3f * fade);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_POINTS);
    for (int j = 0; j < kSparkCount; ++j) vertex(state.sparkPoints[j]);
    glEnd();
}

}  // namespace

void portraitsRender(float p) {
    const float fade = sineWindow(p, 0, 1, 9);

    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    placeCamera(p);

    glLineWidth(linePixels(1));

    // the field rises into place from -7 during the first 4 %
    const float r = ramp(p, 0, 0.04f);
    const float rise = -7 * power(1 + sine(-0.5f * kPi * r), 1.5f);
    for (int i = 0; i < kTileCount; ++i) drawTile(i, p, fade, rise);

    drawSparks(fade);
}

// --------------------------------------------------------------------- free
// Nothing to release: the tiles and sparks are part of the state and init rewrites them all.
void portraitsFree() {}

