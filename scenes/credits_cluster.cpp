// Credits and random-walk cluster: the opening name lines and title as screen
// text, and later a hundred short random-walk trails on a spherical shell that
// grow, turn slowly and shiver once to the music.
#include "scenes/credits_cluster.h"

#include <array>

#include "assets/timeline_table.h"
#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/text_images.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kWalkLength = 80;
constexpr float kWalkStep = 0.05f;
// Trail i shows (i / kTrailLead + p) kTrailGrowth points: later trails lead.
constexpr int kTrailLead = 250;
constexpr int kTrailGrowth = 150;

// Credits lines by text image.
constexpr TextImageId kGroupLine = 0;
constexpr TextImageId kMemberA = 1;
constexpr TextImageId kMemberB = 2;
constexpr TextImageId kMemberC = 3;
constexpr TextImageId kTitle = 4;

// ------------------------------------------------------------- module state
struct CreditsCluster {
    std::array<std::array<Vector3, kWalkLength>, kClusterCount> walks;  // trail i, point j
    std::array<Vector3, kClusterCount> clusterPositions;                // anchor of trail i
    std::array<Vector3, kClusterCount> clusterAxes;                     // axis trail i turns about
    SceneWindow shiverWindow;                 // the beat the trails shiver to
};
CreditsCluster state;

}  // namespace

const Vector3* clusterPositions() { return state.clusterPositions.data(); }

// --------------------------------------------------------------------- init
void creditsClusterInit() {
    state.shiverWindow = kShiverWindow;
    for (int i = 0; i < kClusterCount; ++i) {
        // A point on a shell of radius 1.5 ... 3.
        const float u1 = nextRandom();
        const float u2 = nextRandom();
        const float u3 = nextRandom();
        state.clusterPositions[i] = sphericalPoint(u1 * 1.5f + 1.5f, u2 * kPi, (u3 + u3) * kPi);
        const float a = nextRandom();
        const float b = nextRandom();
        const float c = nextRandom();
        state.clusterAxes[i] = Vector3(a - 0.5f, b - 0.5f, c - 0.5f);
        // Random walk from the origin: k = u 7 picks a step along one axis or
        // none (k = 2, and k = 7 for u = 1).
        Vector3 s(0, 0, 0);
        for (int j = 0; j < kWalkLength; ++j) {
            const auto k = static_cast<int>(nextRandom() * 7);
            switch (k) {
                case 0: s.x += kWalkStep; break;
                case 1: s.x -= kWalkStep; break;
                case 3: s.y += kWalkStep; break;
                case 4: s.y -= kWalkStep; break;
                case 5: s.z += kWalkStep; break;
                case 6: s.z -= kWalkStep; break;
                default: break;
            }
            state.walks[i][j] = s;
        }
    }
}

// ----------------------------------------------------------- render: credits
void renderCredits(float p) {
    const float a0 = sineWindow(p, 0.15f, 0.35f, 2);
    const float a1 = sineWindow(p, 0.2f, 0.4f, 2);
    const float a2 = sineWindow(p, 0.22f, 0.42f, 2);
    const float a3 = sineWindow(p, 0.24f, 0.44f, 2);
    // The group line left of centre, the three names below one another.
    glColor4f(a0, a0, a0, a0);
    drawTextImageScreen(kGroupLine, -0.4f, 0);
    glColor4f(a1, a1, a1, a1);
    drawTextImageScreen(kMemberA, 0, 0);
    glColor4f(a2, a2, a2, a2);
    drawTextImageScreen(kMemberB, 0, -0.07f);
    glColor4f(a3, a3, a3, a3);
    drawTextImageScreen(kMemberC, 0, -0.15f);
    // The title in the second half of the window.
    const float a4 = sineWindow(p, 0.5f, 0.9f, 2);
    if (p > 0.5f) {
        glColor4f(a4, a4, a4, a4);
        drawTextImageScreen(kTitle, -0.17f, 0);
    }
}

// ----------------------------------------------------------- render: cluster
namespace {

// Trail i: its first n points as a dark line and as reddish dots, each point
// scaled about the anchor, the whole trail turning about its axis.
void drawTrail(int i, int n, float p, const Matrix3& scale, float lineAlpha, float dotAlpha) {
    const Vector3& anchor = state.clusterPositions[i];
    const Vector3& axis = state.clusterAxes[i];
    glPushMatrix();
    glTranslatef(anchor.x, anchor.y, anchor.z);
    glRotatef(p * 150, axis.x, axis.y, axis.z);

    glColor4f(0, 0, 0, lineAlpha);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j < n; ++j) vertex(scale * state.walks[i][j]);
    glEnd();

    glColor4f(0.7f, 0.3f, 0.3f, dotAlpha);
    glPointSize(pointPixels(2));
    glBegin(GL_POINTS);
    for (int j = 0; j < n; ++j) vertex(scale * state.walks[i][j]);
    glEnd();
    glPopMatrix();
}

}  // namespace

void renderCluster(float p) {
    const float fadeA = sineWindow(p, 0, 1, 3);
    // fadeB = sin(pi p)
    const float fadeB = sineWindow(p, 0, 1, 1);
    // Scales every trail point by fadeB about its anchor.
    Matrix3 scale;
    scale.setIdentity();
    scale.m[0] = fadeB;
    scale.m[4] = fadeB;
    scale.m[8] = fadeB;

    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(linePixels(1));

    // 0.8 outside the shiver window; three decaying swings inside it.
    const float q = windowProgress(demoTimeMs, state.shiverWindow);
    const float shiver = (1 - q) * 0.3f * sine((q + q) * kPi * kShiverSwings) + 0.8f;
    const float lineAlpha = fadeA * fadeA * 0.8f * shiver;
    const float dotAlpha = fadeA * fadeA * 0.4f;

    for (int i = 0; i < kClusterCount; ++i) {
        // at most the whole walk
        int n = static_cast<int>((static_cast<float>(i) / kTrailLead + p) * kTrailGrowth);
        if (n > kWalkLength) n = kWalkLength;
        drawTrail(i, n, p, scale, lineAlpha, dotAlpha);
    }
}

// --------------------------------------------------------------------- free
// Nothing to release: the trails are part of the state and init rewrites them all.
void creditsClusterFree() {}

