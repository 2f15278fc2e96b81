// Cell automaton grid: a 50 x 40 field, seeded at random, evolves on a torus;
// a new generation replaces the old one about sixteen times over the window.
// Every live cell is a small ring (or, one in five, a green wavy rosette) with
// a spiral of dots, swelling in and out with the rhythm of the generations,
// while the grid slowly tilts and comes closer.
#include "scenes/automaton.h"

#include <array>
#include <cstdint>

#include "engine/curves.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/random.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr std::uint32_t kSeed = 15010;
// Progress between two generations.
constexpr float kStepLength = 0.0625f;
constexpr float kCellSpacing = 0.16f;
// Outline vertices of a ring cell and of a rosette; dots of the spiral.
constexpr int kRingVertices = 10;
constexpr int kRosetteVertices = 32;
constexpr int kSpiralDots = 20;

// ------------------------------------------------------------- module state
struct Automaton {
    using Generation = std::array<unsigned char, kAutomatonCells>;
    Generation cellsA;
    Generation cellsB;
    // cellsA as init left it, for replaying the window from its start.
    Generation initialCellsA;
    // The buffer render draws.
    unsigned char* cellsShown = nullptr;
    // The next step computes cellsB from cellsA when true, the reverse when false.
    bool stepIntoB = true;
    // Progress at which the last step was taken.
    float lastStepProgress = 0;
    // How far the current generation has run, in progress units.
    float stepPhase = 0;
};
Automaton state;

}  // namespace

// --------------------------------------------------------------------- init
// The stepping state keeps its program-start values: init does not touch it.
void automatonInit() {
    state.cellsShown = state.cellsB.data();
    seedRandom(kSeed);
    for (int i = 0; i < kAutomatonCells; ++i) {
        state.cellsB[i] = 0;
        // alive when int(u 3) is 0: about one cell in three
        const float u = nextRandom();
        state.cellsA[i] = static_cast<int>(u * 3) == 0 ? 1 : 0;
    }
    state.initialCellsA = state.cellsA;
}

void automatonReset() {
    state.cellsA = state.initialCellsA;
    state.cellsB.fill(0);
    state.cellsShown = state.cellsB.data();
    state.stepIntoB = true;
    state.lastStepProgress = 0;
    state.stepPhase = 0;
}

const unsigned char* automatonShownCells() { return state.cellsShown; }

// ----------------------------------------------------------------- stepping
unsigned char cellAt(const unsigned char* cells, int c, int r) {
    if (c < 0) c += kAutomatonColumns;
    if (r < 0) r += kAutomatonRows;
    c %= kAutomatonColumns;
    r %= kAutomatonRows;
    return cells[r * kAutomatonColumns + c];
}

void stepCells(const unsigned char* from, unsigned char* to) {
    for (int r = 0; r < kAutomatonRows; ++r) {
        for (int c = 0; c < kAutomatonColumns; ++c) {
            // s counts the whole 3 x 3 block, the cell itself included.
            int s = 0;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) s += cellAt(from, c + dc, r + dr);
            }
            const int cell = r * kAutomatonColumns + c;
            if (s != 2 && s != 3) {
                to[cell] = 0;
            } else if (from[cell] != 0 || s == 3) {
                to[cell] = 1;
            }
            // Otherwise (dead, s = 2) the target keeps its byte.
        }
    }
}

void automatonAdvance(float p) {
    const float d = p - state.lastStepProgress;
    state.stepPhase = d;
    // At most one step per frame; the excess is carried in stepPhase.
    if (d > kStepLength) {
        state.lastStepProgress = p;
        state.stepPhase = d - kStepLength;
        if (state.stepIntoB) {
            stepCells(state.cellsA.data(), state.cellsB.data());
            state.cellsShown = state.cellsB.data();
        } else {
            stepCells(state.cellsB.data(), state.cellsA.data());
            state.cellsShown = state.cellsA.data();
        }
        state.stepIntoB = !state.stepIntoB;
    }
}

// ------------------------------------------------------------------- render
void automatonRender(float p) {
    const float fade = sineWindow(p, 0, 1, 5);

    glLoadIdentity();
    // z runs from -8 towards -4.5
    glTranslatef(0, 0, (1 - cosine(0.5f * p * kPi)) * 3.5f - 8);
    glRotatef(30 * p, -0.5f, 0.2f, 0.4f);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    automatonAdvance(p);
    // Every generation swells in and out once.
    const float cellFade = sineWindow(state.stepPhase, 0, kStepLength, 2);

    // The running position: drawCell moves it by each live cell's drift.
    Vector3 position(-4, -3.2f, 0);
    for (int r = 0; r < kAutomatonRows; ++r) {
        position.x = -4;
        for (int c = 0; c < kAutomatonColumns; ++c) {
            if (state.cellsShown[r * kAutomatonColumns + c] != 0) drawCell(c, r, position, cellFade, p, fade);
            position.x += kCellSpacing;
        }
        position.y += kCellSpacing;
    }
}

namespace {

// Outline: w = sin(2 i/(n-1) pi lobes (p + 1)) scales the radius by (w + 1).
void drawOutline(const Vector3& position, int n, int lobes, float cellFade, float p) {
    glBegin(GL_LINE_STRIP);
    const float last = static_cast<float>(n - 1);
    float theta = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / last;
        const float w = sine((t + t) * kPi * static_cast<float>(lobes) * (p + 1));
        vertex(position + Vector3(sine(theta), cosine(theta), 0) * (cellFade * 0.07f) * (w + 1));
        theta += kTwoPi / last;
    }
    glEnd();
}

// Spiral of dots: angle = h 18 + p 6 at radius cellFade h 0.4.
void drawSpiral(const Vector3& position, float alpha, float cellFade, float p) {
    glPointSize(pointPixels(1.5f));
    glBegin(GL_POINTS);
    glColor4f(0.02f, 0.2f, 0.07f, alpha);
    for (int j = 0; j < kSpiralDots; ++j) {
        const float h = static_cast<float>(j) / kSpiralDots;
        const float angle = h * 18 + p * 6;
        vertex(position + Vector3(sine(angle), cosine(angle), 0) * (cellFade * h * 0.4f));
    }
    glEnd();
}

}  // namespace

// The integer arithmetic wraps around in 32 bits; it is done unsigned and read
// back as signed where the sign matters.
void drawCell(int c, int r, Vector3& position, float cellFade, float p, float fade) {
    const float alpha = fade * cellFade * 0.7f;
    const auto uc = static_cast<std::uint32_t>(c);
    const auto ur = static_cast<std::uint32_t>(r);

    // One cell in five is a rosette: (c 161179 + r 14519) mod 5 = 0.
    int n = kRingVertices;
    int lobes = 0;
    const auto kindKey = static_cast<std::int32_t>(uc * 161179u + ur * 14519u);
    if (kindKey % 5 != 0) {
        glColor4f(0, 0, 0, alpha);
    } else {
        n = kRosetteVertices;
        lobes = static_cast<std::int32_t>(uc + ur * (uc * 15u + 99u)) % 66;
        glColor4f(0.04f, 0.3f, 0.1f, alpha);
    }

    // Drift by the angle c^6 r^6 / 10000, moving the caller's position in place.
    std::uint32_t k = 1;
    for (int i = 0; i < 6; ++i) k *= uc;
    for (int i = 0; i < 6; ++i) k *= ur;
    const float a = static_cast<float>(static_cast<std::int32_t>(k)) / 10000;
    position += Vector3(sine(a), cosine(a), 0) * 0.02f * p;

    drawOutline(position, n, lobes, cellFade, p);
    drawSpiral(position, alpha, cellFade, p);
}

// --------------------------------------------------------------------- free
// Nothing to release: the generations are part of the state, and init and
// reset rewrite them.
void automatonFree() {}

