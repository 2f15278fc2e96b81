// A capture in parts that other processes or machines render: --part K/N
// renders one part of the same split the stretches use, --join puts the
// parts together again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/options.h"

// The metadata tag of a video part: which frames of the grid it holds.
constexpr const char* kPartTagName = "NIMBUS_VALE_PART";

struct PartRange {
    std::int64_t first = 0, last = 0;  // grid frames, both included
    int fps = 0;
};

// "FIRST LAST FPS", and back; false when the text is not one.
std::string partTagText(const PartRange& range);
bool parsePartTag(const std::string& text, PartRange& range);

// Sorts parts by their first frame and checks that they follow on without a
// gap or an overlap, on one frame grid; the reason when they do not.
std::string orderParts(std::vector<PartRange>& parts, std::vector<std::string>& paths);

// Part `index` (1 ... count) of grid frames first ... last, split as the
// stretches are (by estimated work); false when there are fewer frames than parts.
bool partOfCapture(std::int64_t first, std::int64_t last, int fps, int index, int count, PartRange& part);

// Runs --join OUT PART...: reads each part's tag, checks that together they
// hold one run of frames, and joins them by stream copy with the soundtrack
// and chapters of their whole range. Returns the exit status.
int runJoin(const Options& options);
