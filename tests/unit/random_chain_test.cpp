// The one generator through the real chain of scene inits: after each init
// whose draws are fixed, the state equals the state derived independently
// (its seed or its predecessor's state, advanced by its documented count).
#include <gtest/gtest.h>

#include "engine/random.h"
#include "runtime/play/timeline.h"
#include "scenes/timeline.h"
#include "tests/unit/scene_test_util.h"

namespace {

// Init order: 0 star burst, 1 atoms, 2 chains, 3 helices, 4 credits and cluster,
// 5 cells, 6 automaton, 7 web and grass, 8 jellyfish, 9 monolith field,
// 10 meadow, 11 city, 12 portraits, 13 galaxy.
TEST(RandomChain, StateAfterEachInitOfTheRealOrder) {
    seedRandom(kInitialRandomState);
    std::uint32_t after[kSceneModuleCount];
    for (int i = 0; i < kSceneModuleCount; ++i) {
        kSceneModules[i].init();
        after[i] = randomState;
    }
    for (int i = kSceneModuleCount - 1; i >= 0; --i) kSceneModules[i].free();

    EXPECT_EQ(after[0], advanceRandom(kInitialRandomState, 90000));        // 30 000 points, 3 draws each
    EXPECT_EQ(after[1], advanceRandom(11234, 6 * 5 + 3 * 10));            // the last atom: A = 5, B = 10
    EXPECT_EQ(after[3], after[2]);                                        // the helices draw nothing
    EXPECT_EQ(after[4], advanceRandom(after[3], 8600));                   // 100 trails of 86 draws
    EXPECT_EQ(after[5], advanceRandom(after[4], 900));                    // the cells
    EXPECT_EQ(after[6], advanceRandom(15010, 2000));                      // the automaton's field
    EXPECT_EQ(after[7], advanceRandom(after[6], 13000));                  // web and grass
    EXPECT_EQ(after[11], advanceRandom(16088, 2272));                     // the city
    EXPECT_EQ(after[12], advanceRandom(after[11], 250 * 4 + 200 * 3));    // tiles and sparks
    EXPECT_EQ(after[13], advanceRandom(1699, 16000 * 3 + 200 * 7));       // dust and stars
}

}  // namespace
