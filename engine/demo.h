// Program-wide values of the demo that scenes may read, the timeline window
// type with its two queries, and the pieces the timeline table is made of.
#pragma once

#include <cstdint>

#include "assets/timeline_table.h"
#include "engine/math.h"

// True when w.start <= t <= w.end.
bool windowContains(std::int32_t t, const SceneWindow& w);
// 0 at or before the start, 1 at or after the end, linear (float division) between.
float windowProgress(std::int32_t t, const SceneWindow& w);

// A scene module: init builds its state, free releases what init took beyond
// it (threads, variable-length arrays). The timeline's rows name the renders,
// so one module may draw several windows.


struct SceneModule {
    void (*init)();
    void (*free)();

    const char* name = "";
};

// What a seek must replay for a window whose frames build on the frames
// before them: reset, then step(progress) for every frame of the window
// before the target. A window with no history has neither.
struct SceneHistory {
    void (*reset)() = nullptr;
    void (*step)(float progress) = nullptr;
};
inline constexpr SceneHistory kNoHistory{};

// One window of the timeline: when it draws, the render that draws it, and
// what a seek replays for it.
struct TimelineEntry {
    SceneWindow window;
    void (*render)(float progress);
    const char* name = "";
    SceneHistory history{};
};

// Point and line smoothing requested ("--no-smooth" clears it).
extern bool smoothingEnabled;
// Background colour every frame is cleared to; the city scene changes it.
extern Vector3 clearColor;
// The current frame's time in milliseconds since the loop started.
extern std::int32_t demoTimeMs;

