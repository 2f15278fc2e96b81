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

// Renders --join OUT PART...; returns the exit status.
int runJoin(const Options& options);
