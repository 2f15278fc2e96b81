// Cells at the cluster points: a flat white cell with a rippling rim, a doubled
// dark membrane, a rocking green nucleus and three specks at each of the
// cluster's anchor points, the cloud contracting while it fades in and out.
#include "scenes/cells.h"

#include <array>

#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/geometry.h"
#include "scenes/credits_cluster.h"

// ---------------------------------------------------------------- constants
namespace {

// One cell on each anchor point of the cluster.
constexpr int kCellCount = kClusterCount;
constexpr int kRimVertices = 64;
constexpr int kNucleusVertices = 32;
constexpr int kOrganelleCount = 3;
constexpr int kSpeckVertices = 7;
// The radius of every cell's body and outer membrane, and of its inner membrane.
constexpr float kMembraneRadius = 0.09f;
constexpr float kInnerMembraneRadius = 0.07f;
// Rim angle step: the accumulator runs on through all three rim loops.
constexpr float kRimStep = 0.09973308f;

// ------------------------------------------------------------- module state
struct Cells {
    std::array<float, kRimVertices> membraneWave;    // rim factors, rewritten per cell and frame
    std::array<Vector3, kCellCount> nucleusOffsets;  // nucleus centre relative to the cell, z = 0
    std::array<float, kCellCount> nucleusWidths;     // horizontal stretch of the nucleus
    // speck centres relative to the cell, z = 0
    std::array<std::array<Vector3, kOrganelleCount>, kCellCount> organelles;
};
Cells state;

// One rim loop: vertex (sin theta, cos theta, 0) r wave[m], theta running on.
void rimVertex(float theta, float radius, float wave) {
    const Vector3 v = Vector3(sine(theta), cosine(theta), 0) * radius * wave;
    vertex(v);
}

// The nucleus ellipse: offset + (sin a width, cos a, 0) 0.02.
void nucleusVertices(const Vector3& offset, float width) {
    for (int j = 0; j < kNucleusVertices; ++j) {
        const float t = static_cast<float>(j) * 0.03125f;
        const float a = (t + t) * kPi;
        const Vector3 v = offset + Vector3(sine(a) * width, cosine(a), 0) * 0.02f;
        vertex(v);
    }
}

}  // namespace

// --------------------------------------------------------------------- init
void cellsInit() {
    for (int i = 0; i < kCellCount; ++i) {
        // Nucleus centre within +-0.035 of the cell centre.
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        state.nucleusOffsets[i] = Vector3(u1 - 0.5f, u2 - 0.5f, 0) * 0.07f;
        // Width 0.4 ... 0.8 of its height.
        state.nucleusWidths[i] = nextRandom() * 0.4f + 0.4f;
        for (int k = 0; k < kOrganelleCount; ++k) {
            const float a = nextRandom();
            const float b = nextRandom();
            const float angle = (a + a) * kPi;
            state.organelles[i][k] = Vector3(sine(angle), cosine(angle), 0) * (b * 0.07f * 0.8f);
        }
    }
}

// ------------------------------------------------------------------- render
namespace {

// Two waves around the rim, phase-shifted per cell, rocking with wobble.
void fillMembraneWave(float q, float wobble) {
    for (int k = 0; k < kRimVertices; ++k) {
        const float t = static_cast<float>(k) / (kRimVertices - 1);
        state.membraneWave[k] = 1 + 0.3f * sine((t + t + 6 * q) * kTwoPi + wobble);
    }
}

// Body, outer and inner membrane; the rim angle runs on through all three.
void drawMembranes(float fade, float f2) {
    float theta = 0;
    // Body.
    glColor4f(1, 1, 1, fade);
    glBegin(GL_TRIANGLE_FAN);
    for (int m = 0; m < kRimVertices; ++m) {
        rimVertex(theta, kMembraneRadius, state.membraneWave[m]);
        theta += kRimStep;
    }
    glEnd();
    // Outer membrane, one step further round against the wave table.
    glColor4f(0, 0, 0, f2 * 0.8f);
    glBegin(GL_LINE_STRIP);
    for (int m = 0; m < kRimVertices; ++m) {
        rimVertex(theta, kMembraneRadius, state.membraneWave[m]);
        theta += kRimStep;
    }
    glEnd();
    // Inner membrane, in the same colour.
    glBegin(GL_LINE_STRIP);
    for (int m = 0; m < kRimVertices; ++m) {
        if (m > 0) theta += kRimStep;
        rimVertex(theta, kInnerMembraneRadius, state.membraneWave[m]);

    }
    glEnd();
}

// The nucleus and specks rock about the view axis.
void drawNucleus(int i, float wobble, float f2) {
    glPushMatrix();
    glRotatef(wobble * 40, 0, 0, 1);
    glColor4f(0.2f, 0.7f, 0.2f, f2 * 0.1f);
    glBegin(GL_TRIANGLE_FAN);
    nucleusVertices(state.nucleusOffsets[i], state.nucleusWidths[i]);
    glEnd();
    glColor4f(0.15f, 0.3f, 0.1f, f2 * 0.7f);
    glBegin(GL_LINE_LOOP);
    nucleusVertices(state.nucleusOffsets[i], state.nucleusWidths[i]);
    glEnd();
    // Specks in the nucleus outline's colour.
    for (int k = 0; k < kOrganelleCount; ++k) {
        glBegin(GL_LINE_LOOP);
        for (int v = 0; v < kSpeckVertices; ++v) {
            const float t = static_cast<float>(v) / kSpeckVertices;
            const float a = (t + t) * kPi;
            vertex(state.organelles[i][k] + Vector3(sine(a), cosine(a), 0) * 0.005f);
        }
        glEnd();
    }
    glPopMatrix();
}

}  // namespace

void cellsRender(float p) {
    const float fade = sineWindow(p, 0, 1, 9);
    const float f2 = fade * fade;
    // The cloud shrinks from full size at p = 0 to 0.7 of it at p = 1.
    const float spread = 0.7f + 0.3f * cosine(ramp(p, 0, 1) * 0.5f * kPi);

    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glLineWidth(linePixels(1));
    glDisable(GL_TEXTURE_2D);

    for (int i = 0; i < kCellCount; ++i) {
        const float q = static_cast<float>(i) / static_cast<float>(kCellCount - 1);
        const float wobble = sine(17 * q) * p * 7;
        fillMembraneWave(q, wobble);
        const Vector3& anchor = clusterPositions()[i];
        glPushMatrix();
        glTranslatef(spread * anchor.x, spread * anchor.y, spread * anchor.z);
        drawMembranes(fade, f2);
        drawNucleus(i, wobble, f2);
        glPopMatrix();
    }
}

// --------------------------------------------------------------------- free
// Nothing to release: the tables are part of the state and init rewrites them all.
void cellsFree() {}

