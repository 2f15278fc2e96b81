// Double helices: a blue and a red double helix build themselves rung by rung
// while the camera group turns and drifts. Each has two white ribbons with
// black edges as backbones, rungs half black and half coloured, and a column
// of small dot and ring sprites along the rung ends.
#include "scenes/helices.h"

#include <array>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "geometry/geometry.h"
#include "scenes/shared_textures.h"

// ---------------------------------------------------------------- constants
namespace {

// Steps of one helix; each fills two entries of every table.
constexpr int kStepCount = 260;
constexpr int kEntryCount = 2 * kStepCount;
// At most this many rungs are shown, so the ribbon segments from step i to
// step i + 1 stay inside the tables.
constexpr int kMaxRungs = 259;
// Rungs shown per unit of progress.
constexpr float kRungsPerProgress = 1000;
// Turn and drop from one step to the next.
constexpr float kStepAngle = 0.1f;
constexpr float kStepHeight = 0.1f;
constexpr float kSpriteHalfSize = 0.1f;

// ------------------------------------------------------------- module state
struct Helices {
    std::array<Vector3, kEntryCount> rungEnds;   // the two ends of each rung
    std::array<Vector3, kEntryCount> rightRail;  // the two edges of the ribbon at the +x end
    std::array<Vector3, kEntryCount> leftRail;   // the two edges of the ribbon at the -x end
};
Helices state;

}  // namespace

// --------------------------------------------------------------------- init
void helicesInit() {
    float angle = 0;
    float height = 0;
    for (int k = 0; k < kStepCount; ++k) {
        // R_k turns about y by angle_k; every point is lifted to height_k.
        Matrix3 turn;
        turn.setRotation(0, angle, 0);
        const Vector3 lift(0, height, 0);
        state.rungEnds[2 * k] = turn * Vector3(1, 0, 0) + lift;
        state.rungEnds[2 * k + 1] = turn * Vector3(-1, 0, 0) + lift;
        state.rightRail[2 * k] = turn * Vector3(1.01f, 0, 0.1f) + lift;
        state.rightRail[2 * k + 1] = turn * Vector3(1.01f, 0, -0.1f) + lift;
        state.leftRail[2 * k] = turn * Vector3(-1.01f, 0, 0.1f) + lift;
        state.leftRail[2 * k + 1] = turn * Vector3(-1.01f, 0, -0.1f) + lift;
        angle -= kStepAngle;
        height -= kStepHeight;
    }
}

// ------------------------------------------------------------------- render
void helicesRender(float p) {
    const float fade = sineWindow(p, 0, 1, 3);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glTranslatef(p, 4 * p + 4, -7);
    glRotatef(150 * p, 0, 1, 0.1f);

    // Blue helix hanging down from the top, drifting right.
    glPushMatrix();
    glTranslatef(0.6f * p * p + 2, 0, 0);
    drawHelix(Vector3(0.1f, 0.1f, 0.9f), p, fade);
    glPopMatrix();

    // Red helix turned upside down, climbing from about y = -20 + p.
    glPushMatrix();
    glTranslatef(-1.7f, p - 20, 0);
    glRotatef(180, 0, 0, 1);
    drawHelix(Vector3(0.8f, 0.2f, 0.15f), p, fade);
    glPopMatrix();
}

namespace {

// Sprites at the rung ends, every third one a dot with a ring; the column
// swells slightly outwards: s = cos(15 j / 520) 0.05 + 1.1.
void drawSprites(int rungs, float fade) {
    Vector3 right, up, back;
    getViewAxes(right, up, back);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, fade);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    for (int j = 0; j < 2 * rungs; ++j) {
        const Texture* sprite = j % 3 == 0 ? dotRingTexture : ringTexture;
        glBindTexture(GL_TEXTURE_2D, sprite->glName);
        Vector3 c = state.rungEnds[j];
        const float s = cosine(static_cast<float>(15 * j) / kEntryCount) * 0.05f + 1.1f;
        c.x *= s;
        c.z *= s;
        drawBillboardQuad(c, right, up, kSpriteHalfSize);
    }
}

// Rungs: each end runs to the midpoint, one half black and one coloured, the
// coloured half swapping sides from rung to rung.
void drawRungs(int rungs, const Vector3& colour, float fade) {
    glBegin(GL_LINES);
    for (int i = 0; i < rungs; ++i) {
        const Vector3 a = state.rungEnds[2 * i];
        const Vector3 b = state.rungEnds[2 * i + 1];
        const Vector3 m = (a + b) * 0.5f;
        const bool odd = i % 2 != 0;
        if (odd) setColour(colour, fade);
        else glColor4f(0, 0, 0, fade);
        vertex(a);
        vertex(m);
        if (odd) glColor4f(0, 0, 0, fade);
        else setColour(colour, fade);
        vertex(b);
        vertex(m);
    }
    glEnd();
}

// Ribbon edges: both edges of both ribbons from step i to step i + 1.
void drawRibbonEdges(int rungs, float fade) {
    glColor4f(0, 0, 0, fade);
    glBegin(GL_LINES);
    for (int i = 0; i < rungs; ++i) {
        vertex(state.rightRail[2 * i]);
        vertex(state.rightRail[2 * i + 2]);
        vertex(state.rightRail[2 * i + 1]);
        vertex(state.rightRail[2 * i + 3]);
        vertex(state.leftRail[2 * i]);
        vertex(state.leftRail[2 * i + 2]);
        vertex(state.leftRail[2 * i + 1]);
        vertex(state.leftRail[2 * i + 3]);
    }
    glEnd();
}

// One ribbon: a quad strip between the rail's two edges.
void drawRibbon(const Vector3* rail, int rungs) {
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < rungs; ++i) {
        vertex(rail[2 * i]);
        vertex(rail[2 * i + 1]);
    }
    glEnd();
}

}  // namespace

void drawHelix(const Vector3& colour, float p, float fade) {
    // One rung per thousandth of progress; complete from p = 0.259.
    int n = static_cast<int>(p * kRungsPerProgress);
    if (n > kMaxRungs) n = kMaxRungs;

    drawSprites(n, fade);

    glLineWidth(linePixels(2));
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    drawRungs(n, colour, fade);
    drawRibbonEdges(n, fade);

    // The ribbons themselves, opaque white whatever the fade.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    drawRibbon(state.rightRail.data(), n);
    drawRibbon(state.leftRail.data(), n);
}

// --------------------------------------------------------------------- free
// Nothing to release: the tables are part of the state and init rewrites them all.
void helicesFree() {}

