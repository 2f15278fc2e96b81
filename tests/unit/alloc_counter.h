// Counts heap allocations made through operator new in the unit-test binary,
// so tests can check that a render allocates nothing.
#pragma once

#include <cstdint>

std::uint64_t allocationCount();
