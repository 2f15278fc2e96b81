#include "runtime/play/fast_forward.h"

#include <algorithm>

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
    for (int j = 0; j < count; ++j) drawDemoFrame(replay[j], timeline, length);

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
