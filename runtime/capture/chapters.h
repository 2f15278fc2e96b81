// The chapters of a video capture: one per timeline window it shows, titled
// with the window's scene, so a player can jump from scene to scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/play/frame_timing.h"

struct Chapter {
    std::int32_t startMs, endMs;  // from the capture's first frame
    std::string title;
};

// The chapters of a capture whose first frame is at demo time firstMs and
// which ends at endMs. Windows overlap, so each chapter runs from its
// window's start to the next window's start; the first begins with the
// capture and the last ends with it.
std::vector<Chapter> captureChapters(std::int32_t firstMs, std::int32_t endMs);

// The chapters of a capture of the frames of `timing`, in the output's time.
std::vector<Chapter> captureChapters(const FrameTiming& timing);

struct WindowTimes;
// The same, over the `count` windows at `windows` instead of the timeline's.
std::vector<Chapter> captureChapters(const FrameTiming& timing, const WindowTimes* windows, int count);
// The same, over the `count` windows at `windows` instead of the timeline's.
std::vector<Chapter> captureChapters(std::int32_t firstMs, std::int32_t endMs, const WindowTimes* windows, int count);

// The chapters as an ffmpeg metadata file (read with -f ffmetadata).
std::string chapterMetadata(const std::vector<Chapter>& chapters);
