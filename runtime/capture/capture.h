// Offline capture: the same frame loop on a fixed frame grid, with every frame
// read back and written to PNG files or piped to ffmpeg, plus the soundtrack.
// The parts: frame_image (readback, PNG), capture_formats (the formats table),
// capture_sinks (where frames go), capture_stretches (parallel stretches),
// capture_progress (the progress line) and this entry point.
#pragma once

#include "runtime/options/options.h"

// Renders what the options ask for; returns the exit status.
int runCapture(const Options& options);
