// The timeline of the demo as one table: every window with its name, its span
// of demo time, a moment where its scene is in full view and the render that
// draws it, and the moments that picture and music share.
//
// It includes nothing of the project, so the music generator (tools/music)
// reads the same rows as the program: it sees the names and times, and never
// expands the render and history columns (scenes/timeline.h does).
#pragma once

#include <cstdint>

// A span of demo time in milliseconds, both ends included.
struct SceneWindow {
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// One row per window, in drawing order: where windows overlap, the earlier row
// draws first. NV_WINDOW(name, start ms, end ms, view ms, capture cost ms,
// render, history): `view` is a moment where the scene is in full view (the
// frame of the contact sheet); `cost` what one captured frame of the window
// costs in the video path (render, readback, hand-off to the encoder), as
// bench/capture_costs.sh measures it (only the ratios matter: they balance a
// capture's stretches); `history` what a seek must replay for the window
// (kNoHistory or the scene module's declaration).
#define NV_TIMELINE_WINDOWS(NV_WINDOW)                                                        \
    NV_WINDOW("credits", 0, 17000, 12000, 10.4, renderCredits, kNoHistory)                    \
    NV_WINDOW("star burst", 17000, 40200, 28600, 23.4, starBurstRender, kNoHistory)           \
    NV_WINDOW("atoms", 40000, 63000, 51500, 18.9, atomsRender, kNoHistory)                    \
    NV_WINDOW("chains", 63000, 83000, 73000, 13.3, chainsRender, kNoHistory)                  \
    NV_WINDOW("helices", 75000, 100000, 87500, 23.2, helicesRender, kNoHistory)               \
    NV_WINDOW("cluster", 82000, 106000, 94000, 25.0, renderCluster, kNoHistory)               \
    NV_WINDOW("cells", 105000, 123000, 114000, 27.6, cellsRender, kNoHistory)                 \
    NV_WINDOW("automaton", 122000, 140000, 130600, 24.9, automatonRender, kAutomatonHistory)  \
    NV_WINDOW("web grass", 139000, 162000, 150500, 27.7, webGrassRender, kNoHistory)          \
    NV_WINDOW("jellyfish", 161000, 190000, 175500, 46.9, jellyfishRender, kNoHistory)         \
    NV_WINDOW("monolith field", 190000, 218000, 204000, 30.7, monolithFieldRender, kNoHistory) \
    NV_WINDOW("flower meadow", 218000, 240000, 229000, 30.0, flowerMeadowRender, kNoHistory)  \
    NV_WINDOW("rising city", 239400, 262000, 250000, 34.1, risingCityRender, kNoHistory)      \
    NV_WINDOW("portraits", 261300, 280000, 270000, 18.3, portraitsRender, kNoHistory)         \
    NV_WINDOW("galaxy", 278500, 299500, 296000, 50.2, galaxyRender, kNoHistory)

// The data columns of a row.
struct WindowTimes {
    const char* name;
    SceneWindow window;
    std::int32_t viewMs;
    double captureCostMs;
};

#define NV_WINDOW_TIMES(name, start, end, view, cost, render, history) WindowTimes{name, {start, end}, view, cost},
inline constexpr WindowTimes kWindowTimes[] = {NV_TIMELINE_WINDOWS(NV_WINDOW_TIMES)};
#undef NV_WINDOW_TIMES

inline constexpr int kTimelineLength = static_cast<int>(sizeof kWindowTimes / sizeof kWindowTimes[0]);

// The run ends with the first frame whose time exceeds kLastFrameTimeMs; no
// demo time lies beyond kRunEndMs.
inline constexpr std::int32_t kLastFrameTimeMs = 299999;
inline constexpr std::int32_t kRunEndMs = 300000;

// The window of that name. Used where a constant is needed, a name that is not
// in the table fails the build.
constexpr SceneWindow timelineWindow(const char* name) {
    for (const WindowTimes& w : kWindowTimes) {
        const char* a = w.name;
        const char* b = name;
        while (*a != '\0' && *a == *b) ++a, ++b;
        if (*a == *b) return w.window;
    }
    throw "no timeline window of that name";
}

// ---- moments that picture and music share

// The cluster's trails shiver in three decaying swings; the music strikes an
// accent at the start of each.
inline constexpr SceneWindow kShiverWindow{83000, 84500};
inline constexpr int kShiverSwings = 3;

constexpr double shiverSwingMs(int swing) {
    return kShiverWindow.start + swing * static_cast<double>(kShiverWindow.end - kShiverWindow.start) / kShiverSwings;
}

// Each jellyfish dims three times; jellyfish n owns pulses 3n ... 3n + 2. The
// music sounds a pulse in the middle of each, where the bell is darkest.
inline constexpr int kJellyfishCount = 3;
inline constexpr int kPulsesPerJellyfish = 3;
inline constexpr int kJellyfishPulseCount = kJellyfishCount * kPulsesPerJellyfish;
inline constexpr SceneWindow kJellyfishPulses[kJellyfishPulseCount] = {
    {168050, 168350}, {177000, 177300}, {185800, 186100},
    {168300, 168600}, {176500, 176800}, {185550, 185850},
    {167800, 168300}, {176750, 177050}, {185300, 185600},
};

constexpr double pulsePeakMs(const SceneWindow& pulse) { return (pulse.start + pulse.end) / 2.0; }
