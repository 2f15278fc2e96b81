/*
 * Measures frame times window by window and prints them as a table. The timing pass fills rows the
 * caller owns and the printing pass reads them, so timing runs first. One GL snapshot and one
 * sample buffer serve every window in turn.
 */
#include "bench/window_times.h"

#include <algorithm>
#include <cstdio>

#include "engine/demo.h"
#include "engine/gl.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/gl_snapshot.h"
#include "runtime/play/gl_state.h"

void timeWindowFrames(const DemoProgram& program, int frames, double (*nowMs)(), WindowFrameTimes* out) {
    const GlStateSnapshot startUp = readGlState();
    constexpr int kMostFrames = 240;
    double took[kMostFrames];
    // Keeps the samples inside took and leaves at least one to pick from: 0 becomes 1, 1000
    // becomes 240.
    frames = std::max(1, std::min(frames, kMostFrames));
    const FrameTiming grid(60);
    for (int w = 0; w < kTimelineLength; ++w) {
        const WindowTimes& window = kWindowTimes[w];
        // Each window from the state the run started with, as a live jump there.
        clearColor = Vector3(1, 1, 1);
        restoreGlState(startUp);
        fastForward(window.viewMs, grid, program.timeline, program.timelineLength);
        unsigned char pixel[4];
        // Waits out the replay's drawing before the clock starts, or the first frame would be
        // charged for it.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        for (int i = 0; i < frames; ++i) {
            const double begin = nowMs();
            drawDemoFrame(window.viewMs + grid.demoMs(i), program.timeline, program.timelineLength);
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            took[i] = nowMs() - begin;
        }
        std::sort(took, took + frames);
        out[w].name = window.name;
        out[w].viewMs = window.viewMs;
        // With an even count this is the upper of the two middle samples: 30 frames give took[15],
        // the 16th fastest.
        out[w].medianMs = took[frames / 2];
        out[w].slowestMs = took[frames - 1];
    }
}

void printWindowFrameTimes(const WindowFrameTimes* rows) {
    for (int i = 0; i < kTimelineLength; ++i) {
        const WindowFrameTimes& r = rows[i];
        std::printf("%s\t%d\t%.2f\t%.2f\n", r.name, static_cast<int>(r.viewMs), r.medianMs, r.slowestMs);
    }
}
