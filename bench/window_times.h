// Frame times of every timeline window at its view moment, the same way on
// every GL the program draws with (Mesa natively, the GL 1.x layer in a
// browser), so the two can be set side by side.
#pragma once

#include <cstdint>

#include "assets/timeline_table.h"
#include "runtime/play/timeline.h"

struct WindowFrameTimes {
    const char* name = "";
    std::int32_t viewMs = 0;
    double medianMs = 0;
    double slowestMs = 0;
};

// With the demo just started (startDemo), whose GL state each window starts
// from: for each window, the quick replay up to its view time, then `frames` frames of the 60 fps grid from there, each drawn and
// waited for (a one-pixel read back returns only once the GL has drawn all
// of it), timed by nowMs. Fills kTimelineLength rows of `out`, in table order.
void timeWindowFrames(const DemoProgram& program, int frames, double (*nowMs)(), WindowFrameTimes* out);

// The kTimelineLength rows on stdout, one a line: name, view time, median and
// slowest frame in ms, tab-separated (what bench/web_frames.sh sets side by side).
void printWindowFrameTimes(const WindowFrameTimes* rows);
