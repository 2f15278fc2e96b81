// Jellyfish: three translucent pulsing bells with dark wireframes and swaying
// tentacles, among two clouds of drifting points and spinning dashes. Each
// jellyfish dims briefly at fixed demo times; at the end the whole group is
// thrown into the distance.
#include "scenes/jellyfish.h"

#include <array>

#include "assets/timeline_table.h"
#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

// The bell: slices revolved from one profile.
constexpr int kProfilePoints = 70;
constexpr int kSlices = 30;
constexpr int kTentacles = 11;
constexpr int kTentaclePoints = 30;
constexpr int kShells = 9;
// The wireframe joins neighbouring slices at every seventh profile point.
constexpr int kRingEvery = 7;
constexpr int kDriftPoints = 500;
constexpr int kDashes = 200;
// 2/11 as the float the tentacle step is built from.
constexpr float kTwoElevenths = 0.18181818f;

// ------------------------------------------------------------- module state
struct Jellyfish {
    // 30 slices of 70 profile points and 11 strands of 30 points, rebuilt per jellyfish
    std::array<std::array<Vector3, kProfilePoints>, kSlices> bellSlices;
    std::array<std::array<Vector3, kTentaclePoints>, kTentacles> tentacleStrands;
    std::array<Vector3, kDriftPoints> driftPointsLarge;
    std::array<Vector3, kDriftPoints> driftPointsSmall;
    std::array<Vector3, kDashes> dashCentres;
    std::array<Vector3, kDashes> dashAngles;  // three rotation angles per dash, radians
};
Jellyfish state;

// Rotation about the vertical axis by phi: (x cos - z sin, y, x sin + z cos).
Matrix3 verticalRotation(float phi) {
    Matrix3 m;
    return m.setRotation(0, phi, 0);
}

// 1 outside jellyfish n's pulses, down to 0.2 in the middle of one.
float pulseFactor(int n) {
    float sum = 0;
    for (int w = 0; w < kPulsesPerJellyfish; ++w) {
        sum += sine(kPi * windowProgress(demoTimeMs, kJellyfishPulses[kPulsesPerJellyfish * n + w]));
    }
    return 1 - 0.8f * sum;
}

// One cloud of drift points, turned about `axis` and lifted by `rise`.
void drawDriftCloud(const Vector3* points, const Vector3& axis, float angle, float rise, float size, float alpha) {
    glPushMatrix();
    glRotatef(angle, axis.x, axis.y, axis.z);
    glTranslatef(0, rise, 0);
    glPointSize(pointPixels(size));
    glBegin(GL_POINTS);
    for (int i = 0; i < kDriftPoints; ++i) {
        glColor4f(0, 0, 0, alpha);
        vertex(points[i]);
    }
    glEnd();
    glPopMatrix();
}

}  // namespace

const Vector3* jellyfishBellSlice(int j) { return state.bellSlices[j].data(); }
const Vector3* jellyfishTentacle(int k) { return state.tentacleStrands[k].data(); }

// --------------------------------------------------------------------- init
void jellyfishInit() {
    // Radius 5 (1 - r1 r2) favours the outer part of the ball.
    for (int i = 0; i < kDriftPoints; ++i) {
        const float r1 = nextRandom();
        const float r2 = nextRandom();
        const float r3 = nextRandom();
        const float r4 = nextRandom();
        const float r5 = nextRandom();
        const float r6 = nextRandom();
        const float r7 = nextRandom();
        const float r8 = nextRandom();
        state.driftPointsLarge[i] = sphericalPoint((1 - r1 * r2) * 5, r3 * kPi, 2 * r4 * kPi);
        state.driftPointsSmall[i] = sphericalPoint((1 - r5 * r6) * 5, r7 * kPi, 2 * r8 * kPi);
    }
    for (int i = 0; i < kDashes; ++i) {
        const float q1 = nextRandom();
        const float q2 = nextRandom();
        const float q3 = nextRandom();
        const float q4 = nextRandom();
        // The fifth draw is not used.
        nextRandom();
        const float q6 = nextRandom();
        const float q7 = nextRandom();
        const float q8 = nextRandom();
        state.dashCentres[i] = sphericalPoint((1 - q1 * q2) * 5, q3 * kPi, 2 * q4 * kPi);
        state.dashAngles[i] = Vector3(q6, q7, q8) * 2 * kPi;
    }
}

// ------------------------------------------------------------ one jellyfish
namespace {

// Profile from the tip (0, -0.5) to the rim, pulsing with t, revolved into the
// slices; slice 0 turns by 0 and keeps it.
void buildBell(float t) {
    auto& slices = state.bellSlices;
    const float breadth = 0.8f + 0.1f * sine(37 * t);
    const float exponent = 0.4f + 0.1f * sine(17 * t);
    const float swell = 1 + 0.2f * cosine(24 * t);
    for (int i = 0; i < kProfilePoints; ++i) {
        const float u = static_cast<float>(i) / kProfilePoints;
        const float a = u * kPi;
        const float w = 0.8f + 0.2f * sine(1.2f * a) + 0.01f * cosine(3 * a + 65 * t);
        const float e = breadth * u;
        const float g = power(e, exponent);
        const float x = g * swell * w;
        slices[0][i] = Vector3(x, u - 0.5f, 0);
    }
    for (int j = 0; j < kSlices; ++j) {
        const Matrix3 turn = verticalRotation(kTwoPi * static_cast<float>(j) / kSlices);
        for (int i = 0; i < kProfilePoints; ++i) slices[j][i] = turn * slices[0][i];
    }
}

// Tentacles rise from the bell's middle and wander sideways; each point is
// stored before it moves.
void buildTentacles(float t) {
    auto& strands = state.tentacleStrands;
    for (int k = 0; k < kTentacles; ++k) {
        const float v = static_cast<float>(k) / kTentacles;
        Vector3 pos(0.1f + 0.05f * sine(57 * v), 0, 0);
        const Matrix3 turn = verticalRotation(kTwoPi * v);
        for (int l = 0; l < kTentaclePoints; ++l) {
            const float s = static_cast<float>(l) / kTentaclePoints;
            strands[k][l] = turn * pos;
            const float A = sine(12 * s + 1.3f * (15 * t));
            const float B = cosine(8 * s + 1.3f * (4 * t));
            const float C = cosine(15.3f * s + 1.3f * (17 * t));
            const float D = sine(1.3f * (5.2f * t) + 3.5f * s);
            const Vector3 d(0.7f * B + A, 0, 0.5f * D + C);
            pos.y += kTwoElevenths * 0.7f;
            pos += d * 0.06f * (2 * s + 0.7f) * 0.5f;
        }
    }
}

// Breathing: scale every bell point, with ripples along and around the bell.
void breatheBell(float t) {
    auto& slices = state.bellSlices;
    const float beat = sine(17 * t);
    for (int m = 0; m < kSlices; ++m) {
        const float around = 0.25f * sine(8 * kPi * static_cast<float>(m) / kSlices + 48 * t);
        for (int n = 0; n < kProfilePoints; ++n) {
            const float along = 0.2f * sine(4 * kPi * static_cast<float>(n) / kProfilePoints + 57 * t);
            slices[m][n] *= 0.95f + 0.13f * (beat + along + around);
        }
    }
}

// Nine nested shells, scale q/9; the outer ones are fainter.
void drawShells(const Vector3& colour, float t, float alpha) {
    const auto& slices = state.bellSlices;
    const float shimmer = 0.7f + 0.3f * sine(36 * t);
    for (int q = 0; q < kShells; ++q) {
        const float c = static_cast<float>(q) / kShells;
        setColour(colour, alpha * shimmer * 0.3f * (1 - 0.5f * c));
        glPushMatrix();
        glScalef(c, c, c);
        glBegin(GL_QUADS);
        for (int j = 0; j < kSlices; ++j) {
            const int next = (j + 1) % kSlices;
            for (int i = 0; i < kProfilePoints - 1; ++i) {
                vertex(slices[j][i]);
                vertex(slices[next][i]);
                vertex(slices[next][i + 1]);
                vertex(slices[j][i + 1]);
            }
        }
        glEnd();
        glPopMatrix();
    }
}

// Wireframe just outside the bell: every profile segment, and a ring segment
// to the next slice at every seventh point.
void drawWireframe(float alpha) {
    const auto& slices = state.bellSlices;
    glColor4f(0, 0, 0, 0.4f * alpha);
    glPushMatrix();
    glScalef(1.03f, 1.03f, 1.03f);
    for (int j = 0; j < kSlices; ++j) {
        const int next = (j + 1) % kSlices;
        glBegin(GL_LINES);
        for (int i = 0; i < kProfilePoints - 1; ++i) {
            const Vector3& a = slices[j][i];
            vertex(a);
            vertex(slices[j][i + 1]);
            if ((i + 2) % kRingEvery == 0) {
                vertex(a);
                vertex(slices[next][i]);
            }
        }
        glEnd();
    }
    glPopMatrix();
}

// Tentacles: transparent at the root, darkest half-way along.
void drawTentacles(float alpha) {
    for (int k = 0; k < kTentacles; ++k) {
        glBegin(GL_LINE_STRIP);
        for (int l = 0; l < kTentaclePoints; ++l) {
            glColor4f(0, 0, 0, 0.4f * alpha * sine(kPi * static_cast<float>(l) / kTentaclePoints));
            vertex(state.tentacleStrands[k][l]);
        }
        glEnd();
    }
}

}  // namespace

void drawJellyfish(const Vector3& colour, float t, float alpha) {
    buildBell(t);
    buildTentacles(t);
    breatheBell(t);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    drawShells(colour, t, alpha);

    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    drawWireframe(alpha);
    drawTentacles(alpha);

    glDepthMask(GL_TRUE);
}

// ------------------------------------------------------------------- render
namespace {

// Throw-away over the last 14 %: q = sin(e pi / 2)^15 sends the group to
// z = -1006. Returns q.
float placeGroup(float p) {
    const float e = ramp(p, 0.86f, 1);
    const float q = power(sine(e * kPi * 0.5f), 15);
    glTranslatef(0, 0, -1000 * q - 6);
    glRotatef(180, 0, 0, 1);
    return q;
}

// The three jellyfish, each drifting and turning on its own path.
void drawGroup(float p, float A) {
    const Vector3 P1(-p, -1.6f * p, -2.4f * p);
    const Vector3 P2(-0.5f * p - 1, -0.9f * p + 1.5f, -1.2f * p + 1);
    const Vector3 P3(-0.1f * p + 2, -0.6f * p + 0.7f, 2 - p);

    const float k1 = pulseFactor(0);
    const float k2 = pulseFactor(1);
    const float k3 = pulseFactor(2);

    glPushMatrix();
    glTranslatef(P1.x, P1.y, P1.z);
    glRotatef(40 * p, 0.89f, 0.5f, -1);
    drawJellyfish(Vector3(0.5f, 0.2f, 0.6f), p, A * k1);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(P2.x, P2.y, P2.z);
    glRotatef(40 * p, 0.59f, 0.25f, -0.7f);
    drawJellyfish(Vector3(0.6f, 0.3f, 0.4f), 0.6f * p - 0.1f, A * k2);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(P3.x, P3.y, P3.z);
    glRotatef(40 * p + 10, 0.19f, 0.25f, -0.7f);
    drawJellyfish(Vector3(0.8f, 0.3f, 0.8f), 0.8f * p - 0.4f, A * k3);
    glPopMatrix();
}

// Dashes 0.05 long, spinning faster as p grows.
void drawDashes(float p, float alpha) {
    glPushMatrix();
    glRotatef(-20 * p, 0.4f, -0.7f, 0.6f);
    glTranslatef(0, 0.8f * p, 0);
    glLineWidth(linePixels(1));
    glBegin(GL_LINES);
    for (int i = 0; i < kDashes; ++i) {
        glColor4f(0, 0, 0, alpha);
        const Vector3 angles = state.dashAngles[i] * (p + 0.1f);
        Matrix3 R;
        R.setRotation(angles.x, angles.y, angles.z);
        const Vector3 h = R * Vector3(0, 0.025f, 0);
        vertex(state.dashCentres[i] + h);
        vertex(state.dashCentres[i] - h);
    }
    glEnd();
    glPopMatrix();
}

}  // namespace

void jellyfishRender(float p) {
    const float fade = sineWindow(p, 0, 1, 5);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float q = placeGroup(p);
    drawGroup(p, fade * (1 - q * q));

    // Point smoothing goes on here whatever the command line asked for.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);

    // The particles fade out earlier than the jellyfish, between p = 0.8 and 0.94.
    const float dim = 1 - ramp(p, 0.8f, 0.94f);
    const float ap = fade * 0.3f * dim;
    const float ad = fade * 0.45f * dim;

    drawDriftCloud(state.driftPointsLarge.data(), Vector3(1, 1, 1), 30 * p, p, 3, ap);
    drawDriftCloud(state.driftPointsSmall.data(), Vector3(0.4f, -0.7f, 0.6f), -20 * p, 0.8f * p, 2, ap);

    drawDashes(p, ad);
}

// --------------------------------------------------------------------- free
// Nothing to release: the bell, the tentacles and the points are part of the
// state; init rewrites the points and every jellyfish drawn rebuilds the rest.
void jellyfishFree() {}
