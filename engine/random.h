// The program-wide pseudo-random generator the scene inits share.
#pragma once

#include <cstdint>

// Initial state of the generator when the program starts.
constexpr std::uint32_t kInitialRandomState = 93186752u;

// The one generator shared by all scene inits.
extern std::uint32_t randomState;

void seedRandom(std::uint32_t s);
// Advances randomState and returns it divided by 4294967291 (double, then float): 0..1.
float nextRandom();
