// Random-walk chains: thirty chains of dots grow point by point, joined by a
// dark red line whose tip slides towards the next dot, while the chains drift
// outward and the whole group turns.
#include "scenes/chains.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "geometry/geometry.h"
#include "scenes/shared_textures.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kChainCount = 30;
constexpr float kDotHalfSize = 0.05f;

// ------------------------------------------------------------- module state
struct Chains {
    // Per chain its walk in walk order, of a random length of 20 ... 61 points.
    std::array<std::vector<Vector3>, kChainCount> chainPoints;
    std::array<Vector3, kChainCount> chainDrifts;  // per chain its drift over the whole window
};
Chains state;

}  // namespace

// --------------------------------------------------------------------- init
// Continues the generator where the atoms' init left it.
void chainsInit() {
    for (int n = 0; n < kChainCount; ++n) {
        // drift: a random direction in the unit cube around 0, scaled by 0 ... 2.5
        const float d = nextRandom() * 2.5f;
        float x = nextRandom();
        float y = nextRandom();
        float z = nextRandom();
        state.chainDrifts[n] = Vector3(x - 0.5f, y - 0.5f, z - 0.5f) * d;

        const std::int32_t length = 20 + static_cast<std::int32_t>(nextRandom() * 41);
        std::vector<Vector3>& points = state.chainPoints[n];
        points.resize(static_cast<std::size_t>(length));

        // the walker starts in the cube around 0 scaled by 1 ... 5
        const float s = nextRandom() * 4 + 1;
        x = nextRandom();
        y = nextRandom();
        z = nextRandom();
        Vector3 w = Vector3(x - 0.5f, y - 0.5f, z - 0.5f) * s;
        for (std::int32_t i = 0; i < length; ++i) {
            const float theta = nextRandom() * kPi;
            const float phi = 2 * (nextRandom() * kPi);
            const float r = nextRandom() * 0.05f + 0.2f;
            points[i] = w;

            // step 0.2 ... 0.25 in a random direction
            w += sphericalPoint(r, theta, phi);
        }
    }
}

// ------------------------------------------------------------------- render
namespace {

// Points in chain n's walk.
std::int32_t chainLength(int n) {
 return static_cast<std::int32_t>(state.chainPoints[n].size()); }

// How far chain n has grown at progress p: L = length p points, k = trunc(L)
// of them reached, the next one f of the way in; the whole chain drifts by offset.
struct ChainReach {
    std::int32_t reached;
    float fraction;
    Vector3 offset;
};

ChainReach chainReach(int n, float p) {
    const float l = static_cast<float>(chainLength(n)) * p;
    const auto k = static_cast<std::int32_t>(l);
    return {k, l - static_cast<float>(k), state.chainDrifts[n] * p};
}

// Dots: the reached points, and the head dot k fading in with f.
void drawDots(float p, float fade) {
    Vector3 right, up, back;
    getViewAxes(right, up, back);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, dotRingTexture->glName);

    for (int n = 0; n < kChainCount; ++n) {
        const Vector3* points = state.chainPoints[n].data();
        const ChainReach r = chainReach(n, p);
        // no head dot once the whole chain is shown (p = 1)
        if (r.reached < chainLength(n)) {
            glColor4f(0, 0, 0, fade * r.fraction);
            drawBillboardQuad(points[r.reached] + r.offset, right, up, kDotHalfSize);
        }
        glColor4f(0, 0, 0, fade);
        for (std::int32_t j = 0; j < r.reached; ++j) drawBillboardQuad(points[j] + r.offset, right, up, kDotHalfSize);
    }
}

// Lines: the strip through the reached points and a tip segment from the last
// reached point towards the next. The tip takes whatever colour is current:
// the dots' black, or the red of the last strip that had a point.
void drawLines(float p, float fade) {
    for (int n = 0; n < kChainCount; ++n) {
        const std::int32_t length = chainLength(n);
        const Vector3* points = state.chainPoints[n].data();
        const ChainReach r = chainReach(n, p);
        const std::int32_t k = r.reached;

        glBegin(GL_LINES);
        if (k > 0) {
            const Vector3 tip = k < length ? lerpVector(points[k - 1], points[k], r.fraction) : points[k - 1];
            vertex(points[k - 1] + r.offset);
            vertex(tip + r.offset);
        }
        glEnd();

        glBegin(GL_LINE_STRIP);
        for (std::int32_t j = 0; j < k; ++j) {
            const Vector3 v = points[j] + r.offset;
            glColor4f(0.7f, 0, 0, fade);
            vertex(v);
        }
        glEnd();
    }
}

}  // namespace

void chainsRender(float p) {
    const float fade = sineWindow(p, 0, 1, 7);

    glLoadIdentity();
    glLineWidth(linePixels(1));
    glScalef(1, 1, 1);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glRotatef(100 * p, 1, 1, 0.2f);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawDots(p, fade);

    glDisable(GL_TEXTURE_2D);
    drawLines(p, fade);
}

// --------------------------------------------------------------------- free
// Releases the walks; the drifts are part of the state and init rewrites them.
void chainsFree() {
    for (std::vector<Vector3>& points : state.chainPoints) std::vector<Vector3>().swap(points);
}

