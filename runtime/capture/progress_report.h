// What a capture says about its progress while it runs: a bar redrawn in
// place on a terminal, otherwise a plain line at most every ten seconds.
#pragma once

#include <cstdint>
#include <string>

class ProgressReport {
public:
    // Seconds between two lines when stderr is not a terminal.
    static constexpr double kLineInterval = 10;
    // The rate and the time left are shown once this long has passed since
    // the first frame was done: before, the start-up (the scenes' build, the
    // seek to the first frame) would be all there is to go by.
    static constexpr double kEstimateAfter = 2;

    ProgressReport(std::int64_t total, bool terminal) : total_(total), terminal_(terminal) {}

    // The text to write now that `done` frames are finished, `seconds` after
    // the start; empty when nothing is due.
    std::string update(std::int64_t done, double seconds);

private:
    std::int64_t total_;
    bool terminal_;
    double last_ = -1;  // when the last bar or line was written
    // When the first frames were done, and how many: the time left is
    // reckoned from the rate since then.
    double firstSeconds_ = -1;
    std::int64_t firstDone_ = 0;
};

// Frames per second over the capture so far: the figure the bar, the lines
// and the summary all show.
double captureFps(std::int64_t done, double seconds);
