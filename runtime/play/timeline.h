// What the driver plays, and one frame of it.
#pragma once

#include <cstdint>

#include "engine/demo.h"

// The scene modules in init (and free) order and the timeline windows in
// evaluation order.
struct DemoProgram {
    const SceneModule* modules;
    int moduleCount;
    const TimelineEntry* timeline;
    int timelineLength;
};

// The demo itself: the table of scenes/timeline.h.
extern const DemoProgram kDemoProgram;

// Calls, in table order, the render of every window that contains t with its progress.
void drawTimelineFrame(std::int32_t t, const TimelineEntry* timeline, int length);
// A whole frame at demo time t, as the frame loop draws it before the swap:
// the bars black, clear to clearColor, identity, demoTimeMs = t, every window containing t.
void drawDemoFrame(std::int32_t t, const TimelineEntry* timeline, int length);
