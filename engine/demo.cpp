#include "engine/demo.h"

bool smoothingEnabled = true;
Vector3 clearColor{1.0f, 1.0f, 1.0f};
std::int32_t demoTimeMs = 0;

bool windowContains(std::int32_t t, const SceneWindow& w) { return w.start <= t && t <= w.end; }

float windowProgress(std::int32_t t, const SceneWindow& w) {
    if (t <= w.start) return 0.0f;
    if (t >= w.end) return 1.0f;
    // Differences in 64 bits, so a window spanning the whole 32-bit range cannot overflow.
    const auto done = static_cast<float>(static_cast<std::int64_t>(t) - w.start);
    const auto span = static_cast<float>(static_cast<std::int64_t>(w.end) - w.start);
    return done / span;
}
