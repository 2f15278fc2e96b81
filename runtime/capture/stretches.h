// A capture rendered in processes side by side: each is this program again,
// run on one piece of the frame grid with the parent's options, and as soon
// as one ends the next piece of the parent's queue starts in its place; the
// parent joins what they made. (In the code a "stretch" is such a process at
// work on its piece.)
#pragma once

#include <cstdint>
#include <string>

#include "runtime/capture/capture_music.h"
#include "runtime/capture/output.h"
#include "runtime/capture/parts.h"
#include "runtime/options/options.h"
#include "runtime/capture/plan.h"

// How the frames of `timing` render: the frame loop spends most of its
// time on one thread (Mesa draws smoothed points and lines there), so
// separate stretches use more of the machine. Their number and GL threads
// follow the cores this process may use and the frames' estimated work,
// unless --jobs gives the number.
StretchShape chooseStretches(const Options& options, const FrameTiming& timing);

// Renders the frames of `timing` in the pieces and processes of `shape`,
// the pieces' boundaries placed by estimated work, into the output's working
// name, joins them (a video's soundtrack encoded while they draw) and moves
// the result into place; returns the exit status. After a stop the output
// holds every frame up to the first gap. A directory's frames are
// numbered from frameBase; the output gets the tag of `part` when it is one
// part of a capture (nullptr when not).
int runStretches(const Options& options, const FrameTiming& timing, const StretchShape& shape,
                 std::int64_t frameBase, const PartRange* part, const CaptureMusic& music, const std::string& ffmpeg,
                 CaptureOutput& output);

// True in a process started by runStretches (and only there: the role is
// given by the parent that started it), with the index, within the whole
// capture, of the piece's first frame and the threads its encoder is given
// (the processes side by side share the cores; ffmpeg alone would take one and
// a half per core each, and as much memory for their frames).
bool takeStretchRole(int& firstFrame, int& encoderThreads);
