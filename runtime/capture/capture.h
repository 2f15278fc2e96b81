// Offline capture: the same frame loop on a fixed frame grid, with every frame
// read back and written to PNG files or piped to ffmpeg, plus the soundtrack.
// This is its entry point; the rest of capture/ is the formats table
// (formats), where frames go (sinks), the start of ffmpeg's command lines
// (ffmpeg), the output's placement (output), the pieces drawn by processes
// side by side and their plan (stretches, plan), parts, their sealing and
// their join (parts, join), the music (capture_music), the chapters, the one
// end of every output (finish) and the progress line (progress,
// progress_report); the frame read back from the GL is platform/frame_image,
// the programs run to their end are sys/process.
#pragma once

#include "runtime/options/options.h"

// Renders what the options ask for; returns the exit status.
int runCapture(const Options& options);
