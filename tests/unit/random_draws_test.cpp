// The one generator through the scene inits, one row per module: whether the
// init seeds the generator itself or continues where the init before it left
// it, and how many draws it makes. Every random layout of the demo hangs on
// these counts and on the order of the inits, so each row is checked along the
// program's real chain of inits and again from other start states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/random.h"
#include "scenes/timeline.h"
#include "tests/unit/scene_test_util.h"

namespace {

// The draws the chains make from `start`, replayed from the rule: per chain 4
// for the drift, 1 for the length 20 + trunc(41 u), 4 for the walker's start,
// then 3 per point.
std::uint64_t chainDraws(std::uint32_t start) {
    seedRandom(start);
    std::uint64_t draws = 0;
    for (int n = 0; n < 30; ++n) {
        for (int k = 0; k < 4; ++k) nextRandom();
        const int length = 20 + static_cast<int>(nextRandom() * 41);
        EXPECT_LE(length, 61);
        for (int k = 0; k < 4 + 3 * length; ++k) nextRandom();
        draws += 9 + 3 * static_cast<std::uint64_t>(length);
    }
    return draws;
}

// The field's draws from its seed, replayed from the rule: one per grid point
// plus one inside the circle, three per streak, and per blossom one for its
// direction and per point two plus three tints unless the colour pick was
// exactly 1.
std::uint64_t fieldDraws(std::uint32_t start) {
    seedRandom(start);
    std::uint64_t draws = 0;
    auto draw = [&draws] {
        ++draws;
        return nextRandom();
    };
    int inside = 0;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 40; ++j) {
            const float r = draw();
            const float dx = static_cast<float>(j - 20), dz = static_cast<float>(i - 20), dy = 0.1f * r;
            if (std::sqrt(dy * dy + dx * dx + dz * dz) <= 20.0f) {
                draw();
                ++inside;
            }
        }
    }
    for (int k = 0; k < 3 * 20000; ++k) draw();
    int blackPoints = 0;
    for (int m = 0; m < 2000; ++m) {
        draw();
        for (int c = 0; c < 6; ++c) {
            draw();
            if (draw() == 1.0f) {
                ++blackPoints;
            } else {
                draw();
                draw();
                draw();
            }
        }
    }
    // About pi 20^2 grid points lie inside the circle, and the seed gives no black blossom.
    EXPECT_GT(inside, 1200);
    EXPECT_LT(inside, 1300);
    EXPECT_EQ(blackPoints, 0);
    return draws;
}

// The meadow's draws from `start`, replayed from the rule: per flower 2 for the
// place, 3 tilt, 5 shape, 2 per petal (the count from t alone), 1 + 3 per
// stamen, and 1 for the colour pick plus 3 tints unless the pick was exactly 1.
std::uint64_t meadowDraws(std::uint32_t start) {
    seedRandom(start);
    std::uint64_t draws = 0;
    auto draw = [&draws] {
        ++draws;
        return nextRandom();
    };
    for (int i = 0; i < 500; ++i) {
        const float t = static_cast<float>(i) / 500.0f;
        for (int k = 0; k < 2 + 3 + 5; ++k) draw();
        const int petals = static_cast<int>(5.0f * static_cast<float>(std::sin(17.0 * static_cast<double>(t)))) +
                           (i % 26 == 0 ? 55 : 11);
        for (int k = 0; k < 2 * petals; ++k) draw();
        const int stamens = static_cast<int>(11.0f * draw()) + 10;
        for (int k = 0; k < 3 * stamens; ++k) draw();
        if (draw() < 1.0f) {
            draw();
            draw();
            draw();
        }
    }
    return draws;
}

constexpr bool kSeeds = true;
constexpr bool kContinues = false;

struct DrawRow {
    const char* module;  // its name in kSceneModules
    bool seeds;          // reseeds with `seed` (for the atoms: the last atom's seed)
    std::uint32_t seed;
    std::uint64_t draws;                           // after the seed or the start
    std::uint64_t (*replay)(std::uint32_t start);  // instead of `draws` where the values decide them
    std::vector<std::uint32_t> starts;             // start states that matter to this module
};

// In the program's init order.
const DrawRow kDrawRows[] = {
    {"star burst", kContinues, 0, 30000 * 3, nullptr, {}},
    // The last atom: A = 5 orbits, B = 10 nucleus dots, 6 A + 3 B.
    {"atoms", kSeeds, 11234, 6 * 5 + 3 * 10, nullptr, {}},
    {"chains", kContinues, 0, 0, chainDraws, {}},
    {"helices", kContinues, 0, 0, nullptr, {}},
    // 100 trails: 3 anchor, 3 axis, 80 steps.
    {"credits and cluster", kContinues, 0, 100 * 86, nullptr, {}},
    // 100 cells: 2 nucleus offset, 1 width, 2 per speck.
    {"cells", kContinues, 0, 100 * 9, nullptr, {}},
    {"automaton", kSeeds, 15010, 50 * 40, nullptr, {}},
    // Ground points 3, blades 2, spores 2 each.
    {"web grass", kContinues, 0, 2000 * 3 + 3000 * 2 + 500 * 2, nullptr, {}},
    // 8 per drift particle pair, 8 per dash (the fifth unused).
    {"jellyfish", kContinues, 0, 500 * 8 + 200 * 8, nullptr, {}},
    {"monolith field", kSeeds, 115, 0, fieldDraws, {}},
    // An exact 1 as the first flower's stamen draw, and as its colour pick.
    {"flower meadow", kContinues, 0, 0, meadowDraws, {kMeadowStamenDrawIsOne, kMeadowColourDrawIsOne}},
    // 50 towers x 5, 500 cubes x 4, 11 beams x 2.
    {"rising city", kSeeds, 16088, 50 * 5 + 500 * 4 + 11 * 2, nullptr, {}},
    // 250 tiles x 4, 200 sparks x 3.
    {"portraits", kContinues, 0, 250 * 4 + 200 * 3, nullptr, {}},
    {"galaxy", kSeeds, 1699, 16000 * 3 + 200 * 7, nullptr, {}},
};
constexpr int kDrawRowCount = static_cast<int>(sizeof kDrawRows / sizeof kDrawRows[0]);

// Any state no row starts from: a seeding init ignores it, a continuing one goes on from it.
constexpr std::uint32_t kOtherStart = 123456789u;

// The state the row's init must leave when it finds `before`, derived without
// the init; the generator is left as found.
std::uint32_t expectedAfter(const DrawRow& row, std::uint32_t before) {
    const std::uint32_t saved = randomState;
    const std::uint32_t start = row.seeds ? row.seed : before;
    const std::uint64_t draws = row.replay != nullptr ? row.replay(start) : row.draws;
    const std::uint32_t after = advanceRandom(start, draws);
    seedRandom(saved);
    return after;
}

TEST(RandomDraws, OneRowPerModuleInTheInitOrder) {
    ASSERT_EQ(kDrawRowCount, kSceneModuleCount);
    for (int i = 0; i < kSceneModuleCount; ++i) EXPECT_STREQ(kDrawRows[i].module, kSceneModules[i].name) << i;
}

TEST(RandomDraws, EachInitAlongTheProgramsChain) {
    ASSERT_EQ(kDrawRowCount, kSceneModuleCount);
    seedRandom(kInitialRandomState);
    for (int i = 0; i < kSceneModuleCount; ++i) {
        SCOPED_TRACE(kDrawRows[i].module);
        const std::uint32_t before = randomState;
        kSceneModules[i].init();
        EXPECT_EQ(randomState, expectedAfter(kDrawRows[i], before));
    }
    for (int i = kSceneModuleCount - 1; i >= 0; --i) kSceneModules[i].free();
}

TEST(RandomDraws, EachInitFromOtherStartStates) {
    ASSERT_EQ(kDrawRowCount, kSceneModuleCount);
    for (int i = 0; i < kSceneModuleCount; ++i) {
        const DrawRow& row = kDrawRows[i];
        std::vector<std::uint32_t> starts = row.starts;
        starts.push_back(kOtherStart);
        for (const std::uint32_t start : starts) {
            SCOPED_TRACE(std::string(row.module) + " from " + std::to_string(start));
            seedRandom(start);
            kSceneModules[i].init();
            EXPECT_EQ(randomState, expectedAfter(row, start));
            kSceneModules[i].free();
        }
    }
}

}  // namespace
