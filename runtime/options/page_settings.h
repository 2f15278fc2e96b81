// The web page's settings, read by the option table: the page hands the
// program its address's settings as arguments (?t=MS as --start MS), and the
// same rows read them as the native program's, with the same one-line errors.
// Beside them the page has two modes of its own, which no native option
// names, so they are read here:
//   --still [MS]      draw the frame at MS (or at --start) only, as a shot of it would be
//   --time-windows N  time N frames of every window at its view moment
#pragma once

#include <string>

#include "runtime/options/options.h"

struct PageSettings {
    Options options;    // what the rows read: the start, smoothing, ...
    bool still = false;
    int timedFrames = 0;  // --time-windows N; 0: play, or a still
    std::string error;  // one line the page can show; empty when the settings are usable
};

// The rows the page honours; any other given is refused, naming it (the page
// writes no files and has its own display, clock and keys).
bool pageTakesOption(const OptionRow& row);

// Reads the page's arguments (the program name first, as main gets them).
PageSettings readPageSettings(int argc, const char* const* argv);
