// A capture rendered as stretches of the timeline side by side: each stretch
// is this program again, run on its part of the frame grid with the parent's
// options; the parent joins what they made.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/capture_output.h"
#include "runtime/options.h"

// How many stretches render side by side: the frame loop spends most of its
// time on one thread (Mesa draws smoothed points and lines there), so separate
// stretches use more of the machine. One per four cores, up to four, unless
// --jobs says; no stretch shorter than four seconds of frames.
int chooseStretchCount(const Options& options, std::int64_t totalFrames);

// Renders grid frames [first, last] as `count` stretches into the output's
// working name, joins them and moves the result into place; returns the exit
// status. After a stop the output holds every frame up to the first gap.
int runStretches(const Options& options, std::int64_t first, std::int64_t last, int count,
                 const std::string& ffmpeg, CaptureOutput& output);

// True in a process started by runStretches (and only there: the role is
// given by the parent that started it), with the index, within the whole
// capture, of the stretch's first frame.
bool takeStretchRole(int& firstFrame);
