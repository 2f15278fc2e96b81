// Greetings galaxy: a thin ringed disc of dust and a few tinted stars turning
// slowly under a drifting camera, with the greeting labels hanging beside
// chosen dust points towards the end.
#include "scenes/galaxy.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/text_images.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kDustCount = 16000;
constexpr int kStarCount = 200;
constexpr std::uint32_t kGalaxySeed = 1699;

// Greeting g hangs beside dust point kGreetingAnchors[g] and shows text image
// kFirstGreeting + g.
constexpr int kGreetingCount = 19;
constexpr int kGreetingAnchors[kGreetingCount] = {925,  1002, 808,  1601, 1025, 708, 920,  1123, 1717, 1124,
                                                  1294, 1174, 1615, 1024, 6097, 819, 1422, 1274, 954};
constexpr TextImageId kFirstGreeting = 5;

// ------------------------------------------------------------- module state
struct Galaxy {
    std::array<Vector3, kDustCount> galaxyDust;
    std::array<Vector3, kStarCount> galaxyStars;
    std::array<Vector3, kStarCount> starColours;  // (r, g, b)
};
Galaxy state;

}  // namespace

// --------------------------------------------------------------------- init
void galaxyInit() {
    seedRandom(kGalaxySeed);
    for (int i = 0; i < kDustCount; ++i) {
        const float g = nextRandom();
        // w = sin(i/16000 6 pi) 0.5 + 0.5 in double, pi too (not the float kPi):
        // three rings over the index range.
        const double turn = static_cast<double>(static_cast<float>(i) / kDustCount);
        const auto w = static_cast<float>(std::sin(turn * (6 * 3.141592)) * 0.5 + 0.5);
        const float r = (g * g + g * g) * (w * w);
        const float a = nextRandom();
        const float b = nextRandom();
        const float angle = (a + a) * kPi;
        state.galaxyDust[i] = Vector3(sine(angle) * r, (b - 0.5f) * 0.1f, cosine(angle) * r);
    }
    for (int j = 0; j < kStarCount; ++j) {
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        const float r = u1 * u2 + u1 * u2;
        const float a = nextRandom();
        const float b = nextRandom();
        const float angle = (a + a) * kPi;
        state.galaxyStars[j] = Vector3(sine(angle) * r, (b - 0.5f) * 0.1f, cosine(angle) * r);
        // Blue stays 1; c3 only advances the sequence.
        const float c1 = nextRandom();
        const float c2 = nextRandom();
        const float c3 = nextRandom();
        state.starColours[j] = Vector3(1 - c1 * 0.1f, 1 - c2 * 0.1f, 1 - c3 * 0);
    }
}

// ------------------------------------------------------------------- render
namespace {

// Dust points twinkle by index and time.
void drawDust(float p, float fade, int shown) {
    glPointSize(pointPixels(3));
    glBegin(GL_POINTS);
    for (int i = 0; i < shown; ++i) {
        glColor4f(1, 1, 1, (sine(static_cast<float>(i) / kDustCount * 70 + p * 27) * 0.4f + 0.8f) * (fade * 0.4f));
        vertex(state.galaxyDust[i]);
    }
    glEnd();
}

// Stars, larger and tinted, twinkling faster.
void drawStars(float p, float fade, int shown) {
    glPointSize(pointPixels(5));
    glBegin(GL_POINTS);
    for (int j = 0; j < shown; ++j) {
        setColour(state.starColours[j], (sine(static_cast<float>(j) / kStarCount * 170 + p * 30) * 0.4f + 0.8f) * (fade * 0.5f));
        vertex(state.galaxyStars[j]);
    }
    glEnd();
}

// Labels fade in from p = 0.65. The text drawing switches blending off, so
// every anchor point after the first one is drawn unblended.
void drawGreetings(float p, float fade) {
    glColor4f(1, 1, 1, fade * ramp(p, 0.65f, 0.69f));
    for (int g = 0; g < kGreetingCount; ++g) {
        const Vector3& anchor = state.galaxyDust[kGreetingAnchors[g]];
        glBegin(GL_POINTS);
        vertex(anchor);
        glEnd();
        glPushMatrix();
        glScalef(0.002f, 0.002f, 0.002f);
        glRotatef(180, 0, 1, 0);
        glTranslatef(anchor.x * -500, anchor.y * -500, anchor.z * -500);
        drawTextImage(kFirstGreeting + g);
        glPopMatrix();
    }
}

}  // namespace

void galaxyRender(float p) {
    const float fade = sineWindow(p, 0, 1, 9);

    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // The camera drifts back and up while the disc turns.
    gluLookAt(0.4f * p, 0.4f * p + 1, p - 4, 0, 0, 0, 0.2, 1, 0);
    glRotatef(10 * p, 0, 1, 0);

    // The galaxy builds up from index 0 while the fade rises, and stays whole.
    int dustShown = kDustCount;
    int starsShown = kStarCount;
    if (p < 0.5f) {
        dustShown = static_cast<int>(fade * kDustCount);
        starsShown = static_cast<int>(fade * kStarCount);
    }
    drawDust(p, fade, dustShown);
    drawStars(p, fade, starsShown);
    drawGreetings(p, fade);
}

// --------------------------------------------------------------------- free
// Nothing to release: the points are part of the state and init rewrites them all.
void galaxyFree() {}

