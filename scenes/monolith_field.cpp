// Grid field with monolith: the camera dollies towards a circular patch of wire
// grid while grey wind streaks drift over it, a dark slab fades in at its centre,
// green ground fills the cells and small blossoms spread outwards.
#include "scenes/monolith_field.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/split_loop.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kGridSize = 40;
constexpr int kGridPoints = kGridSize * kGridSize;
// The field's circle, in grid steps from the centre.
constexpr float kFieldRadius = 20.0f;
constexpr int kStreakCount = 20000;
constexpr int kBlossomCount = 2000;
constexpr int kPointsPerBlossom = 6;
constexpr int kBlossomPoints = kBlossomCount * kPointsPerBlossom;
constexpr std::uint32_t kFieldSeed = 115u;

const Vector3 kBlossomPalette[3] = {
    Vector3(0.9f, 0.15f, 0.07f),  // red
    Vector3(0.9f, 0.8f, 0.15f),   // yellow
    Vector3(0.9f, 0.9f, 0.9f),    // white
};

// ------------------------------------------------------------- module state
struct MonolithField {
    std::array<Vector3, kGridPoints> fieldGrid;          // grid point of row i, column j at i * 40 + j
    std::array<float, kGridPoints> fieldWeights;         // opacity weight per grid point, 0 outside the circle
    std::array<Vector3, kBlossomPoints> blossomPoints;   // blossom m owns 6 m ... 6 m + 5
    std::array<Vector3, kBlossomPoints> blossomColours;  // colour of each blossom point
    std::array<float, kBlossomPoints> blossomFade;       // 1 - m / 2000 for every point of blossom m
    std::array<WindStreak, kStreakCount> windStreaks;
    // This frame's streaks, worked out on several cores before they are drawn.
    std::array<Vector3, kStreakCount> streakFrom;
    std::array<Vector3, kStreakCount> streakTo;
    std::array<float, kStreakCount> streakAlpha;
    SplitLoop* streakLoop = nullptr;
};
MonolithField state;

// What every streak of a frame shares.
struct StreakFrame {
    float h;         // the cycle's fraction
    float flowTime;  // the flow field's time
    float fade;
    float wind;
};

// Streaks [begin, end) of the frame: where each one starts and ends and its alpha.
void placeStreaks(int begin, int end, const void* context) {
    const StreakFrame& f = *static_cast<const StreakFrame*>(context);
    for (int k = begin; k < end; ++k) {
        const WindStreak& s = state.windStreaks[k];
        float u = static_cast<float>(k) / static_cast<float>(kStreakCount) + f.h;
        if (u > 1) u = u - 1;
        const float a = f.fade * sine(u * kPi) * f.wind;
        const Vector3 P = lerpVector(s.from, s.to, u);
        state.streakFrom[k] = P;
        state.streakTo[k] = P + flowField(P, f.flowTime) * 0.01f;
        state.streakAlpha[k] = a * s.weight * 0.8f;
    }
}

// (1 - x)^2, squared in double and rounded to float.
float squaredFalloff(float x) {
    const double d = static_cast<double>(1.0f - x);
    return static_cast<float>(d * d);
}

// Grid point and weight of row a, column b.
int gridIndex(int a, int b) { return a * kGridSize + b; }
const Vector3& gridPoint(int a, int b) { return state.fieldGrid[gridIndex(a, b)]; }
float gridWeight(int a, int b) { return state.fieldWeights[gridIndex(a, b)]; }

}  // namespace

Vector3 flowField(const Vector3& P, float T) {
    const float q = 4.2f * T;
    // Each component is a sine plus a cosine of float arguments, summed in double.
    const float x = static_cast<float>(std::sin(static_cast<double>(0.7f * (8.0f * P.x) + 6.0f * q)) +
                                       std::cos(static_cast<double>(0.7f * (5.0f * P.x + 7.0f * P.y) + 5.0f * q)));
    const float y = static_cast<float>(
        std::sin(static_cast<double>(0.7f * (4.0f * P.y + 5.5f * P.z) + 4.0f * q)) +
        std::cos(static_cast<double>(0.7f * (0.4f * P.z * P.y + 5.0f * P.y + 7.0f * P.x) + 3.0f * q)));
    const float z = static_cast<float>(std::sin(static_cast<double>(0.7f * (11.0f * P.z + 12.0f * P.y) + 5.0f * q)) +
                                       std::cos(static_cast<double>(0.7f * (6.0f * P.x + 7.0f * P.y) + 3.0f * q)));
    return {x, y, z};
}

Vector3 drawBlossomColour() {
    const float pick = nextRandom();
    const int index = static_cast<int>(3.0f * pick);
    // A pick of exactly 1 gives index 3: no entry, no tint draws, black.
    if (index > 2) return Vector3(0, 0, 0);
    const float cr = nextRandom();
    const float cg = nextRandom();
    const float cb = nextRandom();
    return kBlossomPalette[index] + Vector3(0.1f * cr, 0.1f * cg, 0.1f * cb);
}

// --------------------------------------------------------------------- init
void monolithFieldInit() {
    // Up to three helpers: the rest of the machine draws.
    state.streakLoop = startSplitLoop(3);

    seedRandom(kFieldSeed);

    // Grid: x and z from -6 to 5.7 in steps of 0.3, y jittered by up to 0.03.
    for (int i = 0; i < kGridSize; ++i) {
        for (int j = 0; j < kGridSize; ++j) {
            const float r = nextRandom();
            const Vector3 v(static_cast<float>(j) - kFieldRadius, 0.1f * r, static_cast<float>(i) - kFieldRadius);
            state.fieldGrid[gridIndex(i, j)] = v * 0.3f;
            // Weight (1 - L/20)^2 (0.5 + 0.7 r2) inside the circle of 20 grid steps, 0 outside.
            const float L = length(v);
            if (L > kFieldRadius) {
                state.fieldWeights[gridIndex(i, j)] = 0.0f;
                continue;
            }
            const float r2 = nextRandom();
            state.fieldWeights[gridIndex(i, j)] = squaredFalloff(L / kFieldRadius) * (0.5f + 0.7f * r2);
        }
    }

    // Streaks: placed in a 7 x 1.75 band above the ground, visible only within
    // radius 3.5 of the z axis, travelling z = 3 to -3; streak 0 is a small one
    // from z = -3 to 0 just above the centre.
    for (int k = 0; k < kStreakCount; ++k) {
        const float width = k >= 1 ? 7.0f : 0.4f;
        const float height = k >= 1 ? 3.5f : 0.5f;
        const float radius = k >= 1 ? 3.5f : 0.2f;
        const float r1 = nextRandom();
        const float r2 = nextRandom();
        const float x = (r1 - 0.5f) * width;
        const float y = std::fabs((r2 - 0.5f) * height);
        const float L = length(Vector3(x, y, 0));
        const float base = L <= radius ? squaredFalloff(L / radius) : 0.0f;
        const float r3 = nextRandom();
        WindStreak& s = state.windStreaks[k];
        // weight = base^0.3 (0.7 + 0.5 r3)
        s.weight = static_cast<float>(std::pow(static_cast<double>(base), 0.3)) * (0.7f + 0.5f * r3);
        if (k >= 1) {
            s.from = Vector3(x, y, 3);
            s.to = Vector3(x, y, -3);
        } else {
            s.from = Vector3(x, y + 0.4f, -3);
            s.to = Vector3(x, y + 0.4f, 0);
        }
        s.colour = Vector3(0.2f, 0.2f, 0.2f);
    }

    // Blossoms: centre at radius 0.003 m in a random direction, six points
    // around it at 60 degree steps within 0.03.
    int n = 0;
    for (int m = 0; m < kBlossomCount; ++m) {
        const float s = (static_cast<float>(m) / static_cast<float>(kBlossomCount)) * 6.0f;
        const float a = nextRandom();
        const float theta = (a + a) * kPi;
        const Vector3 centre = Vector3(sine(theta), 0, cosine(theta)) * s;
        // f = 1 - m / 2000
        const float f = 1.0f + s / -6.0f;
        for (int c = 0; c < kPointsPerBlossom; ++c) {
            const float sixth = static_cast<float>(c) / static_cast<float>(kPointsPerBlossom);
            const float phi = (sixth + sixth) * kPi;
            const float r2 = nextRandom();
            state.blossomPoints[n] = centre + (Vector3(sine(phi), 0, cosine(phi)) * r2) * 0.03f;
            state.blossomColours[n] = drawBlossomColour();
            state.blossomFade[n] = f;
            ++n;
        }
    }
}

// ------------------------------------------------------------------- render
namespace {

// The eye dollies in; the look-at point swings 50 away in the last moments (p^245).
void placeCamera(float p) {
    glLoadIdentity();
    const Vector3 eye(-2.0f * p - 0.6f, 0.3f * p + 0.4f, 4.0f * p - 5.0f);
    const float swingGain = power(p, 245);
    const Vector3 swing = Vector3(sine(3.0f * p), 0.1f * sine(2.0f * p), cosine(3.0f * p)) * 50.0f * swingGain;
    const Vector3 look = Vector3(0.4f, 0.5f * p + 0.2f, 0) - swing;
    gluLookAt(eye.x, eye.y, eye.z, look.x, look.y, look.z, 0, 1, -0.2f * p);
}

// Wire grid: from every point one segment along its row and one along its
// column; the wrap-around at row and column 39 runs back to weight 0.
void drawWireGrid(float fade) {
    glBegin(GL_LINES);
    for (int i = 0; i < kGridSize; ++i) {
        const int iNext = (i + 1) % kGridSize;
        for (int j = 0; j < kGridSize; ++j) {
            const int jNext = (j + 1) % kGridSize;
            const int ends[4][2] = {{i, j}, {i, jNext}, {i, j}, {iNext, j}};
            for (const auto& e : ends) {
                glColor4f(0.2f, 0.1f, 0.05f, fade * gridWeight(e[0], e[1]));
                vertex(gridPoint(e[0], e[1]));
            }
        }
    }
    glEnd();
}

// Ground: the grid cells filled green, just below the wires.
void drawGround(float fade, float ground) {
    const Vector3 dip(0, 0.005f, 0);
    glBegin(GL_QUADS);
    for (int i = 0; i < kGridSize; ++i) {
        const int iNext = (i + 1) % kGridSize;
        for (int j = 0; j < kGridSize; ++j) {
            const int jNext = (j + 1) % kGridSize;
            const int corners[4][2] = {{i, j}, {i, jNext}, {iNext, jNext}, {iNext, j}};
            for (const auto& c : corners) {
                const Vector3 g = gridPoint(c[0], c[1]) - dip;
                glColor4f(0.1f, 0.3f, 0.07f, ground * (fade * gridWeight(c[0], c[1])));
                vertex(g);
            }
        }
    }
    glEnd();
}

// The monolith at the centre, writing depth.
void drawMonolith(float fade, float slab) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    drawStandingSlab(Vector3(0, -0.007f, 0), fade * slab, 1);
}

// Streaks: each travels its line 16 times per window, staggered by its index,
// fading in and out with sin(pi u), bent by the flow field. Their ends come
// from the helper threads started before the grid was drawn.
void drawStreaks() {
    glLineWidth(linePixels(1));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_LINES);
    endSplitLoop(state.streakLoop);
    for (int k = 0; k < kStreakCount; ++k) {
        setColour(state.windStreaks[k].colour, state.streakAlpha[k]);
        vertex(state.streakFrom[k]);
        vertex(state.streakTo[k]);
    }
    glEnd();
}

// Blossoms: the first trunc(bloom 12000) points, so they spread from the centre.
void drawBlossoms(float fade, float bloom) {
    glLineWidth(linePixels(1));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glPointSize(pointPixels(3));
    glBegin(GL_POINTS);
    const int count = static_cast<int>(bloom * static_cast<float>(kBlossomCount) * static_cast<float>(kPointsPerBlossom));
    for (int n = 0; n < count; ++n) {
        setColour(state.blossomColours[n], fade * (bloom * state.blossomFade[n] * 0.6f));
        vertex(state.blossomPoints[n]);
    }
    glEnd();
}

}  // namespace

void monolithFieldRender(float p) {
    const float fade = sineWindow(p, 0, 1, 10);
    placeCamera(p);

    const float ground = ramp(p, 0.5f, 0.75f);
    const float slab = ramp(p, 0.38f, 0.4f);
    const float wind = 1.0f - ramp(p, 0, 0.8f);
    const float bloom = ramp(p, 0.7f, 0.9f);

    // The streaks' maths runs on helper threads while the grid and ground go to GL.
    // u = k / 20000 + h, wrapped to 0..1; alpha = fade sin(pi u) wind weight 0.8;
    // the streak runs from P = lerp(from, to, u) to P + 0.01 flow(P, 6 p).
    const float cycles = 16.0f * p;
    const StreakFrame frame{cycles - std::trunc(cycles), 6.0f * p, fade, wind};
    if (wind > 0) beginSplitLoop(state.streakLoop, kStreakCount, placeStreaks, &frame);

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(linePixels(1.5f));

    drawWireGrid(fade);
    if (ground > 0) drawGround(fade, ground);
    if (slab > 0) drawMonolith(fade, slab);
    if (wind > 0) drawStreaks();
    if (bloom > 0) drawBlossoms(fade, bloom);
}

// --------------------------------------------------------------------- free
void monolithFieldFree() {
    // The tables are part of the state and init rewrites them all; only the
    // helper threads go.
    stopSplitLoop(state.streakLoop);
    state.streakLoop = nullptr;
}
