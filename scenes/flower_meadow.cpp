// Flower meadow: five hundred flowers bloom one after another, each growing out
// of a point and shrinking back, while the camera circles the meadow.
#include "scenes/flower_meadow.h"

#include <cstddef>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/bezier.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kFlowerCount = 500;
// Every 26th flower is a daisy with 50 to 60 petals.
constexpr int kDaisyEvery = 26;
// Petals: a wave of up to 5 either way around these.
constexpr int kDaisyPetals = 55;
constexpr int kFlowerPetals = 11;
// How long a flower lives, in progress of the window.
constexpr float kLifetime = 0.12f;
// Samples along each petal rib.
constexpr int kRibSamples = 10;

const Vector3 kPetalPalette[5] = {
    Vector3(0.9f, 0.15f, 0.07f),  // red
    Vector3(0.9f, 0.8f, 0.15f),   // yellow
    Vector3(0.9f, 0.25f, 0.7f),   // pink
    Vector3(0.11f, 0.2f, 0.9f),   // blue
    Vector3(0.9f, 0.9f, 0.9f),    // white
};

// ------------------------------------------------------------- module state
struct FlowerMeadow {
    std::vector<Flower> flowers;
};
FlowerMeadow state;

// Fills flower i (t = i / 500) from the shared generator.
void buildFlower(Flower& f, int i) {
    const float t = static_cast<float>(i) / static_cast<float>(kFlowerCount);

    // Even flowers scatter over a disc of radius 1.2; odd ones follow a looping
    // path of sines with an offset of up to 0.25.
    if (i % 2 == 0) {
        const float a = nextRandom();
        const float theta = (a + a) * kPi;
        const float s = nextRandom();
        f.base = (Vector3(sine(theta), 0, cosine(theta)) * s) * 1.2f;
    } else {
        const float x = 0.5f * sine(35.0f * t) + 0.7f * cosine(25.0f * t) - 0.3f * cosine(16.0f * t + 0.4f);
        const float z = 0.78f * cosine(33.4f * t) - 0.5f * cosine(21.0f * t - 0.4f) + 0.25f * sine(14.2f * t + 2.1f);
        f.base = Vector3(x, 0, z);
        const float s = nextRandom();
        const float d = 0.25f * s;
        const float b = nextRandom();
        const float phi = kTwoPi * b;
        f.base += Vector3(sine(phi), 0, cosine(phi)) * d;
    }

    const float tx = nextRandom();
    const float ty = nextRandom();
    const float tz = nextRandom();
    f.tilt = Vector3(tx - 0.5f, ty - 0.5f, tz - 0.5f) * 1.0f;

    f.start = t;
    f.end = t + kLifetime;

    // trunc(5 sin(17 t)) + 55 for the daisies, + 11 for the rest
    const int petalWave = static_cast<int>(5.0f * sine(17.0f * t));
    f.petalCount = petalWave + (i % kDaisyEvery == 0 ? kDaisyPetals : kFlowerPetals);

    f.petalReach = 0.17f + 0.06f * nextRandom();
    f.petalSpread = (0.24f + 0.12f * nextRandom()) + 0.04f * sine(25.0f * t);
    f.sideReach = 0.18f + 0.05f * nextRandom();
    f.midReach = 0.15f + 0.02f * nextRandom();
    f.midDip = 0.1f + 0.05f * sine(11.0f * t);
    f.petalLift = 0.08f + 0.05f * nextRandom();

    const auto petals = static_cast<std::size_t>(f.petalCount);
    f.petalAlpha.assign(petals, 0.0f);
    f.petalScale.assign(petals, 0.0f);
    for (std::size_t k = 0; k < petals; ++k) {
        f.petalAlpha[k] = 0.9f + 0.2f * nextRandom();
        f.petalScale[k] = 0.85f + 0.3f * nextRandom();
    }

    // 10 to 20 stamens; a draw of exactly 1 gives 21.
    f.stamenCount = static_cast<int>(11.0f * nextRandom()) + 10;
    f.stamens.assign(static_cast<std::size_t>(f.stamenCount), Stamen());
    for (Stamen& st : f.stamens) {
        const float a = nextRandom();
        const float theta = (a + a) * kPi;
        const Vector3 dir(sine(theta), 0, cosine(theta));
        st.inner = dir * 0.01f;
        const float h = nextRandom();
        const float w = nextRandom();
        st.outer = Vector3(0, 0.02f + 0.03f * h, 0) + dir * (0.01f + 0.02f * w);
    }

    f.colour = drawPetalColour();
}

}  // namespace

Vector3 drawPetalColour() {
    const float pick = nextRandom();
    const int index = static_cast<int>(5.0f * pick);
    // A pick of exactly 1 gives index 5: no entry, no tint draws, black.
    if (index > 4) return Vector3(0, 0, 0);
    const float cr = nextRandom();
    const float cg = nextRandom();
    const float cb = nextRandom();
    return kPetalPalette[index] + Vector3(0.1f * cr, 0.1f * cg, 0.1f * cb);
}

const std::vector<Flower>& meadowFlowers() { return state.flowers; }

// --------------------------------------------------------------------- init
void flowerMeadowInit() {
    state.flowers.assign(kFlowerCount, Flower());
    for (int i = 0; i < kFlowerCount; ++i) buildFlower(state.flowers[static_cast<std::size_t>(i)], i);
}

// -------------------------------------------------------------- drawFlower
namespace {

// Stem from 0.4 below the ground up to the flower, white fading to dark green.
void drawStem(const Vector3& B, float alpha) {
    glLineWidth(linePixels(1));
    glEnable(GL_BLEND);
    glBegin(GL_LINES);
    glColor4f(1, 1, 1, alpha);
    vertex(B + Vector3(0, -0.4f, 0));
    glColor4f(0.1f, 0.4f, 0.05f, alpha);
    vertex(B);
    glEnd();
}

// Petal k: three quadratic ribs from the centre to the tip, sampled, scaled
// per petal and tilted; two translucent halves and two opaque grey outlines.
void drawPetal(const Flower& flower, int k, const Matrix3& R, float grow, float A) {
    const auto kk = static_cast<std::size_t>(k);
    const Vector3& B = flower.base;
    const Vector3 O(0, 0, 0);
    const float step = kTwoPi / static_cast<float>(flower.petalCount);
    const float theta = static_cast<float>(k) * step;
    const Vector3 T = Vector3(flower.petalReach * sine(theta), flower.petalLift, flower.petalReach * cosine(theta)) * grow;
    const float Ty = T.y;
    const float left = theta - flower.petalSpread;
    const float right = theta + flower.petalSpread;
    const Vector3 Ca = (Vector3(sine(left), 0.5f * Ty, cosine(left)) * flower.sideReach) * grow;
    const Vector3 Cm = (Vector3(sine(theta), 0.5f * Ty - flower.midDip, cosine(theta)) * flower.midReach) * grow;
    const Vector3 Cb = (Vector3(sine(right), 0.5f * Ty, cosine(right)) * flower.sideReach) * grow;
    QuadraticBezier middleRib, sideRibA, sideRibB;
    middleRib.set(O, Cm, T);
    sideRibA.set(O, Ca, T);
    sideRibB.set(O, Cb, T);

    Vector3 M[kRibSamples], Sa[kRibSamples], Sb[kRibSamples];
    const float scale = flower.petalScale[kk];
    for (int j = 0; j < kRibSamples; ++j) {
        const float s = static_cast<float>(j) * (1.0f / static_cast<float>(kRibSamples - 1));
        M[j] = R * (middleRib.pointAt(s) * scale);
        Sa[j] = R * (sideRibA.pointAt(s) * scale);
        Sb[j] = R * (sideRibB.pointAt(s) * scale);
    }

    // The two translucent halves of the petal.
    glEnable(GL_BLEND);
    setColour(flower.colour, A * flower.petalAlpha[kk]);
    glBegin(GL_TRIANGLE_STRIP);
    for (int j = 0; j < kRibSamples; ++j) {
        vertex(B + M[j]);
        vertex(B + Sa[j]);
    }
    glEnd();
    glBegin(GL_TRIANGLE_STRIP);
    for (int j = 0; j < kRibSamples; ++j) {
        vertex(B + M[j]);
        vertex(B + Sb[j]);
    }
    glEnd();

    // Opaque grey outlines along both edges, lighter as the flower fades.
    glDisable(GL_BLEND);
    glColor4f(1 - A, 1 - A, 1 - A, A);
    glBegin(GL_LINE_STRIP);
    for (const Vector3& v : Sa) vertex(B + v);
    glEnd();
    glBegin(GL_LINE_STRIP);
    for (const Vector3& v : Sb) vertex(B + v);
    glEnd();
}

// Stamens, untilted, scaled by grow.
void drawStamens(const Flower& flower, float grow, float A) {
    const Vector3& B = flower.base;
    glEnable(GL_BLEND);
    glColor4f(0.9f, 0.7f, 0.2f, A);
    glBegin(GL_LINES);
    for (const Stamen& st : flower.stamens) {
        vertex(B + st.inner * grow);
        vertex(B + st.outer * grow);
    }
    glEnd();
}

}  // namespace

void drawFlower(const Flower& flower, float lp, float A) {
    const float grow = sineWindow(lp, 0, 1, 1);
    if (lp <= 0.0001f || lp >= 0.9999f) return;

    drawStem(flower.base, A * grow);
    Matrix3 R;
    R.setRotation(flower.tilt.x, flower.tilt.y, flower.tilt.z);
    for (int k = 0; k < flower.petalCount; ++k) drawPetal(flower, k, R, grow, A);
    drawStamens(flower, grow, A);
}

// ------------------------------------------------------------------- render
void flowerMeadowRender(float p) {
    const float sceneFade = sineWindow(p, 0, 1, 6);

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    // The eye circles at radius 1.2 ... 2.4, bobbing; the look-at point shoots
    // up and away at the end (p^17).
    const float r = 0.6f * sine(16.0f * p) + 1.8f;
    const Vector3 eye(r * cosine(8.0f * p), 0.4f * sine(15.0f * p) + 1.3f, r * sine(8.0f * p));
    const float h = power(p, 17);
    const float u = 0.3f * sine(4.0f * p * kPi);
    gluLookAt(eye.x, eye.y, eye.z, 0, h, 3.0f * h, u, 1.0f - u, 0);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);

    for (const Flower& f : state.flowers) drawFlower(f, ramp(p, f.start, f.end), 0.7f * sceneFade);
}

// --------------------------------------------------------------------- free
void flowerMeadowFree() {
    // Releasing the table releases every flower's petal and stamen arrays.
    std::vector<Flower>().swap(state.flowers);
}
