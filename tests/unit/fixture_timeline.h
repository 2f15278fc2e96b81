// A small timeline for the tests of the mechanism (the driver, the controls,
// the chapters), so that a new scene or a moved window changes none of them:
// three windows, the second overlapping the first's end and the third's
// start, and no window over the last half second of the run.
#pragma once

#include <cstdint>

#include "assets/timeline_table.h"
#include "engine/demo.h"

namespace fixture {

constexpr int kLength = 3;
constexpr WindowTimes kWindows[kLength] = {
    {"first", {0, 17000}, 8000, 1.0},
    {"second", {17000, 40200}, 30000, 1.0},
    {"third", {40000, 299500}, 100000, 1.0},
};

inline void drawNothing(float) {}

// The windows as a timeline whose renders draw nothing.
struct Timeline {
    TimelineEntry entries[kLength];
    Timeline() {
        for (int i = 0; i < kLength; ++i) entries[i] = TimelineEntry{kWindows[i].window, drawNothing, kWindows[i].name, kNoHistory};
    }
};

}  // namespace fixture
