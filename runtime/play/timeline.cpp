/*
 * Draws one frame for a given demo time: prepares the buffers and the matrix, then lets the
 * matching windows render in table order.
 */
#include "runtime/play/timeline.h"

#include "engine/gl.h"
#include "runtime/play/gl_state.h"

#include "scenes/timeline.h"

const DemoProgram kDemoProgram = {kSceneModules, kSceneModuleCount, kTimeline, kTimelineLength};

void drawDemoFrame(std::int32_t t, const TimelineEntry* timeline, int length) {
    clearFrameBars();
    // Must follow clearFrameBars, which sets the clear colour to black when there are bars.
    glClearColor(clearColor.x, clearColor.y, clearColor.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    demoTimeMs = t;
    drawTimelineFrame(t, timeline, length);
}

void drawTimelineFrame(std::int32_t t, const TimelineEntry* timeline, int length) {
    for (int i = 0; i < length; ++i) {
        if (windowContains(t, timeline[i].window)) timeline[i].render(windowProgress(t, timeline[i].window));
    }
}
