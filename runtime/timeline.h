// The fixed timeline: which scene draws in which window, and the order in
// which the scene modules are built and freed.
#pragma once

#include "engine/demo.h"

struct TimelineEntry {
    SceneWindow window;
    void (*render)(float progress);
};

constexpr int kTimelineLength = 15;
constexpr int kSceneModuleCount = 14;
// The run ends with the first frame whose time exceeds this.
constexpr std::int32_t kLastFrameTimeMs = 299999;
// The run's end: no demo time lies beyond it.
constexpr std::int32_t kRunEndMs = 300000;

// What the driver plays: the scene modules in init (and free) order and the
// timeline windows in evaluation order.
struct DemoProgram {
    const SceneModule* modules;
    int moduleCount;
    const TimelineEntry* timeline;
    int timelineLength;
};

extern const TimelineEntry kTimeline[kTimelineLength];
extern const SceneModule kSceneModules[kSceneModuleCount];
extern const DemoProgram kDemoProgram;

// Calls, in table order, the render of every window that contains t with its progress.
void drawTimelineFrame(std::int32_t t, const TimelineEntry* timeline, int length);
// A whole frame at demo time t, as the frame loop draws it before the swap:
// the bars black, clear to clearColor, identity, demoTimeMs = t, every window containing t.
void drawDemoFrame(std::int32_t t, const TimelineEntry* timeline, int length);
