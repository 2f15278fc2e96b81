#include "runtime/play/fast_forward.h"

#include <algorithm>

std::int32_t gridFrameTime(std::int64_t k, int fps) {
    // round(k * 1000 / fps), halves away from zero, in exact integers.
    return static_cast<std::int32_t>((2 * k * 1000 + fps) / (2 * static_cast<std::int64_t>(fps)));
}

std::int64_t firstGridFrameAtOrAfter(std::int32_t t, int fps) {
    std::int64_t k = static_cast<std::int64_t>(t) * fps / 1000;
    while (k > 0 && gridFrameTime(k - 1, fps) >= t) --k;
    while (gridFrameTime(k, fps) < t) ++k;
    return k;
}

void fastForward(std::int32_t target, int fps, const TimelineEntry* timeline, int length) {
    const std::int64_t frames = firstGridFrameAtOrAfter(target, fps);  // grid frames before the target
    if (frames == 0) return;

    // The frames to draw: the last one before the target in each window, and the one just before it.
    std::int32_t replay[kTimelineLength + 1];
    int count = 0;
    const std::int32_t previous = gridFrameTime(frames - 1, fps);
    for (int i = 0; i < length && i < kTimelineLength; ++i) {
        const SceneWindow& w = timeline[i].window;
        if (w.start > previous) continue;
        const std::int32_t lastInWindow = std::min(previous, w.end);
        std::int64_t k = firstGridFrameAtOrAfter(lastInWindow, fps);
        if (gridFrameTime(k, fps) > lastInWindow) --k;
        const std::int32_t t = gridFrameTime(k, fps);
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
        for (std::int64_t k = firstGridFrameAtOrAfter(w.start, fps); k < frames; ++k) {
            const std::int32_t t = gridFrameTime(k, fps);
            if (t > w.end) break;
            history.step(windowProgress(t, w));
        }
    }
}
