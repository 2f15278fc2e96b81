#include "runtime/play/fast_forward.h"

#include <algorithm>
#include <cmath>

#include "engine/gl.h"

namespace {

// A projection that puts every vertex beyond the far plane (clip coordinates
// (0, 0, 2, 1)), so the clipper drops each primitive before any later stage.
constexpr GLfloat kBeyondFarPlane[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1};

// Every grid frame before the target, as a run from 0 draws them. Frame 0
// clears the colour and depth buffers as a run from 0 does, and the frame just
// before the target leaves the depth values the next one may inherit (while
// the depth mask is off, the next frame's clear keeps them). The frames in
// between only feed their vertices and state changes through: rasterizer
// discard and a projection that clips everything away leave the driver little
// to do with them. (Selection mode would too, but Mesa's selection path keeps
// a reference to every vertex buffer it has drawn from, and the history of a
// late stretch would hold gigabytes.) The scenes that draw in 2D load their
// own projection and are only discarded.
bool replayEveryFrame(std::int64_t frames, int fps, const TimelineEntry* timeline, int length,
                      bool (*stopRequested)(), void (*holdDrawing)(bool)) {
    drawDemoFrame(gridFrameTime(0, fps), timeline, length);
    bool stopped = false;
    if (frames > 2) {
        GLint matrixMode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glEnable(GL_RASTERIZER_DISCARD);
        if (holdDrawing != nullptr) holdDrawing(true);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadMatrixf(kBeyondFarPlane);
        glMatrixMode(static_cast<GLenum>(matrixMode));
        for (std::int64_t k = 1; k < frames - 1 && !stopped; ++k) {
            stopped = stopRequested != nullptr && stopRequested();
            if (!stopped) drawDemoFrame(gridFrameTime(k, fps), timeline, length);
        }
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(matrixMode));
        if (holdDrawing != nullptr) holdDrawing(false);
        glDisable(GL_RASTERIZER_DISCARD);
    }
    if (stopped) return false;
    if (frames > 1) drawDemoFrame(gridFrameTime(frames - 1, fps), timeline, length);
    return true;
}

}  // namespace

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

bool fastForward(std::int32_t target, int fps, const TimelineEntry* timeline, int length, Replay how,
                 bool (*stopRequested)(), void (*holdDrawing)(bool)) {
    const std::int64_t frames = firstGridFrameAtOrAfter(target, fps);  // grid frames before the target
    if (frames == 0) return true;
    // The scenes' own renders carry their histories along.
    if (how == Replay::Exact) return replayEveryFrame(frames, fps, timeline, length, stopRequested, holdDrawing);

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
    return true;
}
