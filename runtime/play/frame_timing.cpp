/*
 * Converts between grid frame numbers and milliseconds in integer arithmetic. The searches test
 * candidates with demoMs itself, so a frame found from a time agrees with the time that frame
 * shows. over and holding return changed copies and leave the original grid alone.
 */
#include "runtime/play/frame_timing.h"

namespace {

// round(a / b) for a >= 0, b > 0, halves away from zero, in exact integers.
std::int64_t roundedQuotient(std::int64_t a, std::int64_t b) { return (2 * a + b) / (2 * b); }

}  // namespace

FrameTiming FrameTiming::over(std::int32_t startMs, std::int32_t endMs) const {
    FrameTiming t = *this;
    t.first_ = firstFrameAtOrAfter(startMs);
    t.last_ = lastFrameAtOrBefore(endMs);
    // An empty range becomes last_ = first_ - 1, so frames() is 0 and endDemoMs() equals
    // startDemoMs().
    if (t.last_ < t.first_) t.last_ = t.first_ - 1;
    return t;
}

FrameTiming FrameTiming::holding(std::int64_t first, std::int64_t last) const {
    FrameTiming t = *this;
    t.first_ = first;
    t.last_ = last;
    return t;
}

std::int32_t FrameTiming::demoMs(std::int64_t k) const {
    return static_cast<std::int32_t>(roundedQuotient(k * speed_, fps_));
}

// At 60 fps and speed 1000, t = 33 guesses frame 1 (17 ms), then steps up to frame 2 (33 ms).
std::int64_t FrameTiming::firstFrameAtOrAfter(std::int32_t t) const {
    // A guess from the exact quotient, then stepped to the first frame at or after t.
    std::int64_t k = static_cast<std::int64_t>(t) * fps_ / speed_;
    while (k > 0 && demoMs(k - 1) >= t) --k;
    while (demoMs(k) < t) ++k;
    return k;
}

std::int64_t FrameTiming::lastFrameAtOrBefore(std::int32_t t) const {
    if (t < 0) return -1;
    std::int64_t k = firstFrameAtOrAfter(t);
    // The search may land past t: t = 20 finds frame 2 (33 ms), so frame 1 (17 ms) is the answer.
    if (demoMs(k) > t) --k;
    return k;
}

std::int32_t FrameTiming::outputMs(std::int64_t k) const {
    return static_cast<std::int32_t>(roundedQuotient(k * 1000, fps_));
}

std::int32_t FrameTiming::outputOffsetMs(std::int32_t t) const {
    const std::int64_t since = static_cast<std::int64_t>(t) - startDemoMs();
    if (since <= 0) return 0;
    return static_cast<std::int32_t>(roundedQuotient(since * 1000, speed_));
}
