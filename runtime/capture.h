// Offline capture: the same frame loop on a fixed frame grid, with every frame
// read back and written to PNG files or piped to ffmpeg, plus the soundtrack.
#pragma once

#include <string>

#include "runtime/options.h"

// Renders what the options ask for; returns the exit status.
int runCapture(const Options& options);

// Reads back the frame just drawn (the whole frameGeometry, before its swap) and writes it
// to `path` as a PNG; false when the file cannot be written.
bool saveFramePng(const std::string& path);
