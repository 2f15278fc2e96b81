// The ffmpeg and ffprobe a capture runs.
#pragma once

#include <string>
#include <vector>

// The start of every ffmpeg command line that writes a file: only errors
// said, the terminal never read, an existing output overwritten (the
// capture writes to a working name of its own).
std::vector<std::string> ffmpegCommand(const std::string& ffmpeg);

// The ffprobe that checks what `ffmpeg` writes: beside it, else on PATH; empty when none.
std::string findFfprobe(const std::string& ffmpeg);
