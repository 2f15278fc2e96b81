#include "runtime/capture/ffmpeg.h"

#include <unistd.h>

#include "runtime/sys/process.h"

std::vector<std::string> ffmpegCommand(const std::string& ffmpeg) {
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
}

std::string findFfprobe(const std::string& ffmpeg) {
    // The one that came with this ffmpeg, else the first on PATH.
    const std::string beside = ffmpeg.substr(0, ffmpeg.rfind('/') + 1) + "ffprobe";
    if (ffmpeg.find('/') != std::string::npos && access(beside.c_str(), X_OK) == 0) return beside;
    return findOnPath("ffprobe");
}
