// Program-wide values of the demo that scenes may read, and the timeline
// window type with its two queries.
#pragma once

#include <cstdint>

#include "engine/math.h"

// A span of demo time in milliseconds, both ends included.
struct SceneWindow {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// True when w.start <= t <= w.end.
bool windowContains(std::int32_t t, const SceneWindow& w);
// 0 at or before the start, 1 at or after the end, linear (float division) between.
float windowProgress(std::int32_t t, const SceneWindow& w);

// The scene trio: init builds the module's state, render(progress) draws, free releases.
struct SceneModule {
    void (*init)();
    void (*render)(float progress);
    void (*free)();
};

// Point and line smoothing requested ("--no-smooth" clears it).
extern bool smoothingEnabled;
// Background colour every frame is cleared to; the city scene changes it.
extern Vector3 clearColor;
// The current frame's time in milliseconds since the loop started.
extern std::int32_t demoTimeMs;

// Number of random-walk trails of the cluster, and of the cells placed on them.
constexpr int kClusterCount = 100;
