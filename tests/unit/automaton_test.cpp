// The cell automaton on the recording GL, and its stepping rule on small fields.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gl.h"
#include "scenes/automaton.h"
#include "tests/unit/scene_test_util.h"

namespace {

using Field = std::array<unsigned char, kAutomatonCells>;

int index(int c, int r) { return r * kAutomatonColumns + c; }
unsigned char& at(Field& f, int c, int r) {
    c = (c % kAutomatonColumns + kAutomatonColumns) % kAutomatonColumns;
    r = (r % kAutomatonRows + kAutomatonRows) % kAutomatonRows;
    return f[static_cast<std::size_t>(index(c, r))];
}

// The initial field derived straight from the seed: alive when u < 1/3.
Field seededField() {
    const std::uint32_t saved = randomState;
    seedRandom(15010);
    Field f{};
    for (auto& cell : f) cell = nextRandom() * 3 < 1 ? 1 : 0;
    seedRandom(saved);
    return f;
}

Field shown() {
    Field f{};
    const unsigned char* cells = automatonShownCells();
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = cells[i];
    return f;
}

// ------------------------------------------------------------- the rule
TEST(AutomatonRule, CellAtWrapsAcrossEveryEdge) {
    Field f{};
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<unsigned char>(i % 251);
    struct Case {
        int c, r, wc, wr;
    };
    for (const Case& k : {Case{-1, -1, 49, 39}, Case{50, 40, 0, 0}, Case{-1, 40, 49, 0}, Case{50, -1, 0, 39},
                          Case{7, 13, 7, 13}}) {
        EXPECT_EQ(cellAt(f.data(), k.c, k.r), f[static_cast<std::size_t>(index(k.wc, k.wr))]) << k.c << "," << k.r;
    }
}

// A horizontal blinker grows a cell above and below its middle (births with
// three live neighbours, its ends survive with one); the four dead cells with
// exactly two live neighbours keep the target's byte (here 7), every other
// cell is written. Placed on the edges and corners, it wraps around.
TEST(AutomatonRule, BlinkerBirthsSurvivalAndKeptBytesWrapAround) {
    struct Centre {
        int c, r;
    };
    for (const Centre k : {Centre{25, 20}, Centre{0, 0}, Centre{49, 39}, Centre{0, 20}, Centre{25, 39}}) {
        SCOPED_TRACE(::testing::Message() << k.c << "," << k.r);
        Field from{}, to{}, expected{};
        to.fill(7);
        for (int dc = -1; dc <= 1; ++dc) at(from, k.c + dc, k.r) = 1;
        for (int dc = -1; dc <= 1; ++dc) at(expected, k.c + dc, k.r) = 1;
        at(expected, k.c, k.r - 1) = 1;
        at(expected, k.c, k.r + 1) = 1;
        for (const int dc : {-1, 1}) {
            for (const int dr : {-1, 1}) at(expected, k.c + dc, k.r + dr) = 7;
        }
        stepCells(from.data(), to.data());
        EXPECT_EQ(to, expected);
    }
}

TEST(AutomatonRule, CrowdedCellsDieAndTheFirstStepKeepsZeros) {
    // A 2 x 2 block: each cell has three live neighbours and dies.
    Field from{}, to{};
    to.fill(1);
    for (const int c : {10, 11}) {
        for (const int r : {5, 6}) at(from, c, r) = 1;
    }
    stepCells(from.data(), to.data());
    for (const int c : {10, 11}) {
        for (const int r : {5, 6}) EXPECT_EQ(at(to, c, r), 0);
    }
    // Beside the block (two live neighbours) the target's 1 stays.
    EXPECT_EQ(at(to, 9, 5), 1);
    EXPECT_EQ(at(to, 12, 6), 1);
    EXPECT_EQ(at(to, 9, 4), 0);
}

// ------------------------------------------------------------- the scene
class Automaton : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        seedRandom(kInitialRandomState);
        automatonInit();
        automatonReset();
        rgl::reset();
    }
    void TearDown() override {
        automatonFree();
        RecordingGlTest::TearDown();
    }
};

TEST_F(Automaton, NothingIsDrawnBeforeTheFirstStep) {
    for (const float p : {0.0f, 0.03f, 0.0625f}) {
        automatonRender(p);
        EXPECT_EQ(rgl::countCalls("glBegin"), 0) << p;
    }
    const Field none{};
    EXPECT_EQ(shown(), none);
}

// Odd steps write cellsB from cellsA, even ones cellsA from cellsB, each
// keeping the target's bytes at dead cells with two live neighbours.
TEST_F(Automaton, GenerationsAlternateBetweenTheBuffers) {
    const Field a0 = seededField();
    Field b1{};
    stepCells(a0.data(), b1.data());
    Field a2 = a0;
    stepCells(b1.data(), a2.data());
    Field b3 = b1;
    stepCells(a2.data(), b3.data());

    automatonAdvance(0.07f);
    EXPECT_EQ(shown(), b1);
    automatonAdvance(0.14f);
    EXPECT_EQ(shown(), a2);
    automatonAdvance(0.21f);
    EXPECT_EQ(shown(), b3);
    // Replaying from the start of the window gives the same generations.
    automatonReset();
    const Field none{};
    EXPECT_EQ(shown(), none);
    automatonAdvance(0.07f);
    EXPECT_EQ(shown(), b1);
    automatonAdvance(0.14f);
    EXPECT_EQ(shown(), a2);
}

// A frame far ahead of the last step takes one step only; the excess shows
// in the swell of that frame and the next frame measures from it.
TEST_F(Automaton, AtMostOneStepPerFrameWithThePhaseCarried) {
    const Field a0 = seededField();
    Field b1{};
    stepCells(a0.data(), b1.data());

    // stepPhase = 0.09 - 0.0625 = 0.0275: cellFade = 2 sin(pi 0.0275 / 0.0625), clamped.
    automatonRender(0.09f);
    EXPECT_EQ(shown(), b1);
    const float fade = static_cast<float>(5 * std::sin(3.141592 * 0.09));
    const float carried = std::fmin(1.0f, static_cast<float>(2 * std::sin(3.141592 * 0.0275 / 0.0625)));
    const auto colours = rgl::callsNamed("glColor4f");
    ASSERT_FALSE(colours.empty());
    EXPECT_NEAR(colours[0][3], std::fmin(fade, 1.0f) * carried * 0.7, 1e-5);

    // 0.09 + 0.0625 is not more than a step ahead; 0.01 more is.
    automatonAdvance(0.09f + 0.0625f);
    EXPECT_EQ(shown(), b1);
    automatonAdvance(0.5f);
    EXPECT_NE(shown(), b1);
    const Field a2 = shown();
    automatonAdvance(0.55f);
    EXPECT_EQ(shown(), a2);
}

TEST_F(Automaton, ProgressJumpingBackOrFarAheadStaysInRange) {
    const Field a0 = seededField();
    Field b1{};
    stepCells(a0.data(), b1.data());
    Field a2 = a0;
    stepCells(b1.data(), a2.data());
    automatonAdvance(0.3f);
    const Field first = shown();
    EXPECT_EQ(first, b1);
    // Backwards: no step and no negative fade; the shown generation is kept.
    rgl::reset();
    automatonRender(0.1f);
    EXPECT_EQ(shown(), first);
    for (const auto& c : rgl::callsNamed("glColor4f")) EXPECT_GE(c[3], 0.0f);
    // Far ahead (a stalled frame): one generation, never a burst of them.
    automatonRender(0.95f);
    EXPECT_EQ(shown(), a2);
    for (const auto& c : rgl::callsNamed("glColor4f")) {
        EXPECT_GE(c[3], 0.0f);
        EXPECT_LE(c[3], 1.0f);
    }
}

// After a step, a frame at p = 0 (no drift, cellFade 0) collapses every
// outline and spiral onto its cell's place on the 0.16 grid.
TEST_F(Automaton, AtZeroProgressLiveCellsSitOnTheGridWithAlphaZero) {
    automatonAdvance(0.07f);
    const Field live = shown();
    rgl::reset();
    automatonRender(0);
    std::size_t liveCount = 0;
    std::vector<rgl::Vertex> expected;
    for (int r = 0; r < kAutomatonRows; ++r) {
        for (int c = 0; c < kAutomatonColumns; ++c) {
            if (live[static_cast<std::size_t>(index(c, r))] == 0) continue;
            ++liveCount;
            const bool rosette = (c * 161179 + r * 14519) % 5 == 0;
            const float x = -4 + 0.16f * static_cast<float>(c), y = -3.2f + 0.16f * static_cast<float>(r);
            for (int i = 0; i < (rosette ? 32 : 10) + 20; ++i) expected.push_back({x, y, 0});
        }
    }
    ASSERT_GT(liveCount, 100u);
    EXPECT_EQ(static_cast<std::size_t>(rgl::countCalls("glBegin")), 2 * liveCount);
    const auto v = rgl::vertices();
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        ASSERT_NEAR(v[i].x, expected[i].x, 1e-4) << i;
        ASSERT_NEAR(v[i].y, expected[i].y, 1e-4) << i;
        ASSERT_EQ(v[i].z, 0.0f) << i;
    }
    for (const auto& c : rgl::callsNamed("glColor4f")) ASSERT_EQ(c[3], 0.0);
}

// ------------------------------------------------------------- one cell
using AutomatonCell = RecordingGlTest;

// The drift angle is c^6 r^6 wrapped to signed 32 bits, over 10000; the
// position moves in place and the outline and spiral are drawn around it.
TEST_F(AutomatonCell, DriftMovesTheCallersPositionAndShapesFollowTheKind) {
    struct Case {
        int c, r;
        std::int32_t k;  // c^6 r^6, wrapped
        int vertices;    // 10 for a ring, 32 for a rosette
        float red;
        int lobes;
    };
    const float p = 0.25f, cellFade = 0.5f, fade = 0.8f;
    for (const Case& k : {Case{2, 3, 46656, 32, 0.04f, 59}, Case{7, 11, -2031017415, 10, 0, 0},
                          Case{13, 17, -2142551271, 32, 0.04f, 61}, Case{49, 39, 643835633, 10, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << k.c << "," << k.r);
        rgl::reset();
        Vector3 position(1, 2, 0);
        drawCell(k.c, k.r, position, cellFade, p, fade);
        const double a = static_cast<float>(k.k) / 10000.0f;
        const double px = 1 + std::sin(a) * 0.02 * p, py = 2 + std::cos(a) * 0.02 * p;
        EXPECT_NEAR(position.x, px, 1e-6);
        EXPECT_NEAR(position.y, py, 1e-6);
        EXPECT_EQ(position.z, 0.0f);

        const auto colours = rgl::callsNamed("glColor4f");
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_FLOAT_EQ(static_cast<float>(colours[0][0]), k.red);
        EXPECT_FLOAT_EQ(static_cast<float>(colours[0][3]), fade * cellFade * 0.7f);
        const auto v = rgl::vertices();
        ASSERT_EQ(v.size(), static_cast<std::size_t>(k.vertices + 20));
        // Outline radius 0.07 cellFade (w + 1), w = sin(2 i/(n-1) pi lobes (p + 1)).
        for (int i = 0; i < k.vertices; ++i) {
            const double t = static_cast<double>(i) / (k.vertices - 1);
            const double w = std::sin(2 * t * 3.141592 * k.lobes * (p + 1));
            const double radius = std::hypot(v[static_cast<std::size_t>(i)].x - px, v[static_cast<std::size_t>(i)].y - py);
            EXPECT_NEAR(radius, 0.07 * cellFade * (w + 1), 2e-4) << i;
        }
        // The spiral's last dot: h = 0.95, angle h 18 + p 6, radius cellFade h 0.4.
        const rgl::Vertex dot = v.back();
        const double angle = 0.95 * 18 + p * 6;
        EXPECT_NEAR(dot.x, px + std::sin(angle) * cellFade * 0.95 * 0.4, 1e-4);
        EXPECT_NEAR(dot.y, py + std::cos(angle) * cellFade * 0.95 * 0.4, 1e-4);
    }
}

}  // namespace
