#include "engine/random.h"

std::uint32_t randomState = kInitialRandomState;

void seedRandom(std::uint32_t s) { randomState = s; }

float nextRandom() {
    const std::uint32_t s = randomState;
    // s' = (s & 1) * 1588635695 - (s >> 1) * 1117695901, modulo 2^32.
    const std::uint32_t next = (s & 1u) * 1588635695u - (s >> 1) * 1117695901u;
    randomState = next;
    // The divisor is 2^32 - 5, so the largest states round to exactly 1.0f.
    return static_cast<float>(static_cast<double>(next) / 4294967291.0);
}

