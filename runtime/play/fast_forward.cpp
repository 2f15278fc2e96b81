#include "runtime/play/fast_forward.h"

#include <algorithm>

#include "engine/gl.h"

void fastForward(std::int32_t target, const FrameTiming& grid, const TimelineEntry* timeline, int length) {
    const std::int64_t frames = grid.firstFrameAtOrAfter(target);  // grid frames before the target
    if (frames == 0) return;

    // The frames to draw: the last one before the target in each window, and the one just before it.
    std::int32_t replay[kTimelineLength + 1];
    int count = 0;
    const std::int32_t previous = grid.demoMs(frames - 1);
    for (int i = 0; i < length && i < kTimelineLength; ++i) {
        const SceneWindow& w = timeline[i].window;
        if (w.start > previous) continue;
        const std::int32_t lastInWindow = std::min(previous, w.end);
        const std::int32_t t = grid.demoMs(grid.lastFrameAtOrBefore(lastInWindow));
        if (t >= w.start) replay[count++] = t;
    }
    replay[count++] = previous;
    std::sort(replay, replay + count);
    count = static_cast<int>(std::unique(replay, replay + count) - replay);
    // Each window's last frame is drawn for the GL state it leaves behind,
    // and no pixel of it is left once the frame just before the target is
    // drawn, so none of its fragments are (a piece of a capture at 280 s
    // seeks through 14 frames). That last frame is drawn whole: the frame at
    // the target may draw over what it left in the buffers (the rising
    // city's depth).
    glEnable(GL_RASTERIZER_DISCARD);
    for (int j = 0; j < count; ++j) {
        if (j == count - 1) glDisable(GL_RASTERIZER_DISCARD);
        drawDemoFrame(replay[j], timeline, length);
    }

    // The windows whose frames build on the ones before: step through every grid frame of the window.
    for (int i = 0; i < length; ++i) {
        const SceneHistory& history = timeline[i].history;
        if (history.step == nullptr) continue;
        const SceneWindow& w = timeline[i].window;
        if (history.reset != nullptr) history.reset();
        for (std::int64_t k = grid.firstFrameAtOrAfter(w.start); k < frames; ++k) {
            const std::int32_t t = grid.demoMs(k);
            if (t > w.end) break;
            history.step(windowProgress(t, w));
        }
    }
}
