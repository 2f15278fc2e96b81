// Offline capture: the same frame loop on a fixed frame grid, with every frame
// read back and written to PNG files or piped to ffmpeg, plus the soundtrack.
#pragma once

#include "runtime/options.h"

// Renders what the options ask for; returns the exit status.
int runCapture(const Options& options);
