// Helpers shared by the scene tests.
#pragma once

#include <cstdint>

#include "engine/random.h"
#include "tests/unit/alloc_counter.h"
#include "tests/unit/gl_fixture.h"

// Start states for the flower meadow's init at which flower 0's stamen draw
// (the 121st) is exactly 1, and at which its colour pick (the 152nd, after 10
// stamens) is exactly 1.
constexpr std::uint32_t kMeadowStamenDrawIsOne = 1293970092u;
constexpr std::uint32_t kMeadowColourDrawIsOne = 997736018u;

// The generator state after n draws from state s, derived independently of any init.
inline std::uint32_t advanceRandom(std::uint32_t s, std::uint64_t n) {
    const std::uint32_t saved = randomState;
    seedRandom(s);
    for (std::uint64_t i = 0; i < n; ++i) nextRandom();
    const std::uint32_t result = randomState;
    seedRandom(saved);
    return result;
}

// Renders once on the recording GL in count-only mode and returns how many
// heap allocations the render made.
template <typename Render>
std::uint64_t allocationsDuring(Render render) {
    rgl::setMode(rgl::Mode::CountOnly);
    const std::uint64_t before = allocationCount();
    render();
    const std::uint64_t after = allocationCount();
    rgl::setMode(rgl::Mode::Record);
    return after - before;
}
