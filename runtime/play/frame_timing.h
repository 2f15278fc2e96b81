// Which moment of the demo each frame of a run shows. A run's frames lie on a
// grid: frame k is shown at k / fps seconds of the output's own time and
// shows demo time round(k * speed / fps) ms, where speed is the demo's
// milliseconds per second of output (1000: as written). Captures, their
// pieces and parts, chapters, soundtracks and the history a seek replays all
// ask this one mapping, so a frame rate or a speed is a value, not an edit.
#pragma once

#include <cstdint>

// The demo's milliseconds per second of output when it plays as written.
constexpr int kNormalSpeed = 1000;

class FrameTiming {
public:
    // The grid of `fps` frames per second at `speed` (demo ms per output
    // second), holding no frames yet.
    explicit FrameTiming(int fps = 60, int speed = kNormalSpeed) : fps_(fps), speed_(speed) {}

    // The same grid, holding the frames whose demo times lie in [startMs, endMs]
    // (none when no frame does: frames() is 0).
    FrameTiming over(std::int32_t startMs, std::int32_t endMs) const;
    // The same grid, holding frames first ... last.
    FrameTiming holding(std::int64_t first, std::int64_t last) const;

    int fps() const { return fps_; }
    int speed() const { return speed_; }
    std::int64_t first() const { return first_; }
    std::int64_t last() const { return last_; }
    std::int64_t frames() const { return last_ >= first_ ? last_ - first_ + 1 : 0; }

    // Demo time of grid frame k: round(k * speed / fps), halves away from zero.
    std::int32_t demoMs(std::int64_t k) const;
    // The first grid frame whose demo time is t or later.
    std::int64_t firstFrameAtOrAfter(std::int32_t t) const;
    // The last grid frame whose demo time is t or earlier (-1 before frame 0).
    std::int64_t lastFrameAtOrBefore(std::int32_t t) const;

    // Grid frame k's time in an output that begins with frame 0: round(k * 1000 / fps) ms.
    std::int32_t outputMs(std::int64_t k) const;
    // How long frames first ... first + count - 1 last in the output, in ms.
    std::int32_t outputSpanMs(std::int64_t count) const { return outputMs(first_ + count) - outputMs(first_); }
    // Where demo time t falls in the output, in ms from the first frame
    // (t may lie between two frames: a chapter's start).
    std::int32_t outputOffsetMs(std::int32_t t) const;

    // The demo time where the frames begin and where they end: the demo
    // time the frame after the last would show (a soundtrack's span).
    std::int32_t startDemoMs() const { return demoMs(first_); }
    std::int32_t endDemoMs() const { return demoMs(last_ + 1); }

private:
    int fps_;
    int speed_;
    std::int64_t first_ = 0, last_ = -1;
};
