// Ground web and grass: a disc of ground under a circling camera. A web of
// thin lines joins every scattered point to its nearest neighbour, then three
// thousand grass blades grow and sway, then small rings rise like spores; at
// the very end the view turns over.
#include "scenes/web_grass.h"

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

constexpr int kGroundPointCount = 2000;
constexpr int kBladeCount = 3000;
constexpr int kSporeCount = 500;
constexpr int kBladeVertices = 10;
constexpr float kGroundRadius = 7.0f;
// Larger than any distance on the ground disc.
constexpr float kNoDistance = 1000000.0f;

// ------------------------------------------------------------- module state
struct WebGrass {
    std::array<Vector3, kGroundPointCount> groundPoints;
    std::array<WebLink, kGroundPointCount> nearestLinks;
    std::array<Vector3, kBladeCount> bladeRoots;
    std::array<Vector3, kSporeCount> sporeRoots;
    std::array<float, kSporeCount> sporeStarts;
    std::array<float, kSporeCount> sporeEnds;
};
WebGrass state;

// A point on the ground disc from two draws: angle = 2 pi u1, radius = 7 u2.
Vector3 groundDiscPoint(float u1, float u2, float height) {
    const float angle = (u1 + u1) * kPi;
    const float r = u2 * kGroundRadius;
    return {sine(angle) * r, height, cosine(angle) * r};
}

}  // namespace

// Joins every point to its nearest neighbour. A point whose own link already
// goes to j is skipped, so no pair is joined twice; links not yet computed
// still read (0, 0), which makes point 0 skip every other point and join
// itself. The strict comparison keeps the lower index on ties.
void findNearestLinks(const Vector3* points, WebLink* links, int count) {
    for (int j = 0; j < count; ++j) links[j] = WebLink{0, 0};
    for (int j = 0; j < count; ++j) {
        int best = 0;
        float bestDistance = kNoDistance;
        for (int k = 0; k < count; ++k) {
            if (k == j) continue;
            const float d = length(points[j] - points[k]);
            if (d < bestDistance && links[k].to != j) {
                best = k;
                bestDistance = d;
            }
        }
        links[j] = WebLink{j, best};
    }
}

const Vector3* webGroundPoints() { return state.groundPoints.data(); }
const WebLink* webNearestLinks() { return state.nearestLinks.data(); }

// --------------------------------------------------------------------- init
void webGrassInit() {
    // Web points lie a hair above the ground: height 0.05 u3.
    for (int j = 0; j < kGroundPointCount; ++j) {
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        const float u3 = nextRandom();
        state.groundPoints[j] = groundDiscPoint(u1, u2, u3 * 0.05f);
    }
    for (int i = 0; i < kBladeCount; ++i) {
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        state.bladeRoots[i] = groundDiscPoint(u1, u2, 0);
    }
    // Spore i rises from p = i/500 + 0.5 to that plus 0.2.
    for (int i = 0; i < kSporeCount; ++i) {
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        state.sporeRoots[i] = groundDiscPoint(u1, u2, 0);
        state.sporeStarts[i] = static_cast<float>(i) / kSporeCount + 0.5f;
        state.sporeEnds[i] = (static_cast<float>(i) / kSporeCount + 0.5f) + 0.2f;
    }
    findNearestLinks(state.groundPoints.data(), state.nearestLinks.data(), kGroundPointCount);
}

// ------------------------------------------------------------------- render
namespace {

// The camera circles the disc and backs off; it looks lower as p grows. The
// flip, p^37 180, stays below 4 degrees until p = 0.9 and turns the view over
// by p = 1.
void placeCamera(float p) {
    const float flip = power(p, 37) * 180.0f;
    const float s5 = sine(5 * p);
    const float c5 = cosine(5 * p);
    const Vector3 eye(s5 * 1.5f, c5 * 1.2f + 2, c5 * 1.5f + (-2 * p - 4));
    const Vector3 centre(0, -0.5f * p + 1, 0);
    glRotatef(flip, -0.01f, 0, 0);
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
    glRotatef(flip, 0, 1, -0.9f);
}

// Web: all the links spread in over the first tenth of the window.
void drawWeb(float p, float fade) {
    const int links = static_cast<int>(ramp(p, 0, 0.1f) * kGroundPointCount);
    glColor4f(0, 0, 0, 0.4f * fade);
    glBegin(GL_LINES);
    for (int j = 0; j < links; ++j) {
        vertex(state.groundPoints[state.nearestLinks[j].from]);
        vertex(state.groundPoints[state.nearestLinks[j].to]);
    }
    glEnd();
}

// Grass: blades appear between p = 0.3 and 0.6; blade i grows from
// p = 0.3 + 0.3 f to 0.6 + 0.3 f (f = i/3000).
void drawGrass(float p, float fade) {
    const int blades = static_cast<int>(ramp(p, 0.3f, 0.6f) * kBladeCount);
    for (int i = 0; i < blades; ++i) {
        const float f = static_cast<float>(i) / kBladeCount;
        const float w = f * 17;
        glLineWidth(linePixels(sine(w) * 0.5f + 1.5f));
        glBegin(GL_LINE_STRIP);
        const float grow = ramp(p - 0.3f, f * 0.3f, f * 0.3f + 0.3f);
        const float sway = sine(4 * p * kPi + w);
        const float a0 = 0.7f * fade;
        Vector3 point = state.bladeRoots[i];
        for (int k = 0; k < kBladeVertices; ++k) {
            const float t = static_cast<float>(k) / kBladeVertices;
            // fades out towards the tip
            glColor4f(0, 0.3f, 0, grow * (a0 * (1 - t)));
            vertex(point);
            // curl and rise, then sway
            point += Vector3(sine(17 * t * p) * 0.01f, (f * 0.04f + 0.07f) * grow, cosine(11 * t * p) * 0.01f);
            point += Vector3(sway * 0.01f, 0, sway * 0.01f);
        }
        glEnd();
    }
}

// Spores: each rises 3 units straight up over 0.2 of the window.
void drawSpores(float p, float fade) {
    Vector3 right, up, back;
    getViewAxes(right, up, back);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, ringTexture->glName);
    for (int i = 0; i < kSporeCount; ++i) {
        const float b = sineWindow(p, state.sporeStarts[i], state.sporeEnds[i], 4);
        if (b == 0) continue;
        const float r = ramp(p, state.sporeStarts[i], state.sporeEnds[i]);
        const Vector3& root = state.sporeRoots[i];
        const Vector3 pos = root * (1 - r) + (root + Vector3(0, 3, 0)) * r;
        glColor4f(0, 0, 0, b * (0.8f * fade));
        drawBillboardQuad(pos, right, up, 0.04f);
    }
}

}  // namespace

void webGrassRender(float p) {
    const float fade = sineWindow(p, 0, 1, 4);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    placeCamera(p);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    drawWeb(p, fade);
    drawGrass(p, fade);

    glEnable(GL_DEPTH_TEST);
    drawSpores(p, fade);

    glLineWidth(linePixels(1));
}

// --------------------------------------------------------------------- free
// Nothing to release: the points are part of the state and init rewrites them all.
void webGrassFree() {}

