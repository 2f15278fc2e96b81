// The command line: the demo's own options and the capture and seeking options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "runtime/capture/formats.h"

struct Options {
    bool smoothing = true;        // "--no-smooth" clears it
    bool window = false;          // --window: a window instead of full screen
    // --size WxH: the output's size (the picture is the largest 4:3 rectangle in it)
    std::int32_t width = kPictureDesignWidth;
    std::int32_t height = kPictureDesignHeight;
    bool nativeSize = false;      // --size native, and full-screen play without --size: the desktop's size
    bool sizeGiven = false;       // --size was given (native or WxH)
    int msaa = 0;                 // --msaa N: samples per pixel; 0: no multisampling
    bool controls = false;        // --controls: live keys for presenting
    bool help = false;            // --help
    bool version = false;         // --version
    std::int32_t startMs = 0;     // --start MS
    std::int32_t endMs = -1;      // --end MS; -1: the end of the run
    int fps = 60;                 // --fps N, for capture and the seek's history
    int jobs = 0;                 // --jobs N: capture processes side by side; 0: chosen from the cores
    std::uint32_t fixedStepMs = 0;  // --fixed-step MS; 0: the real clock
    CaptureKind capture = CaptureKind::None;
    std::string captureOut;       // --capture OUT
    int partIndex = 0;            // --part K/N: part K (1 ... N) of the capture's N parts
    int partCount = 0;            // 0: the whole capture
    std::string joinOut;          // --join OUT PART...: the whole, put together from its parts
    std::vector<std::string> joinParts;
};

// The most parts --part splits a capture into.
constexpr int kMaxParts = 1000;

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is usable
};

// Reads the arguments after the program name. Arguments the demo does not know
// are ignored, as the demo always did, unless they look like options and come
// after one of the seeking or capture options: then they are an error.
ParseResult parseOptions(int argc, const char* const* argv);

// The sizes --size takes, each way.
constexpr std::int32_t kMinOutputSide = 16;
constexpr std::int32_t kMaxOutputSide = 16384;

// The arguments that parse back to `options` (the program name not included):
// how a capture hands its options to the processes that render its stretches.
std::vector<std::string> optionArguments(const Options& options);

// The text of --help.
std::string usageText();
