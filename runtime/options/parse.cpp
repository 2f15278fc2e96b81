// The parser: the rows read in turn, then what several options must agree on
// (checkTogether), and the way back from options to arguments.
#include <cstring>
#include <string>
#include <vector>

#include "runtime/options/options.h"

const OptionRow* optionRowFor(const char* argument) {
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (std::strcmp(argument, row.name) == 0 || (row.alias != nullptr && std::strcmp(argument, row.alias) == 0)) {
            return &row;
        }
    }
    return nullptr;
}

namespace {

// What the output named after `option` (--capture or --join) is, and whether a
// capture can put its result there (the probe answers for the file system);
// an empty string when fine.
std::string classifyOutput(Options& o, const std::string& option, const OutputProbe& probe) {
    const std::string& out = o.captureOut;
    if (out.empty()) return option + " needs a file or directory name";
    const std::string named = option + " " + shownName(out);
    const CaptureFormat* format = captureFormatFor(out);
    if (format != nullptr) {
        o.capture = format->kind;
    } else if (probe.isDirectory(out) || out.back() == '/') {
        o.capture = CaptureKind::Directory;
    } else {
        return named + ": give a " + captureSuffixList(CaptureKind::None) + " file, or a directory";
    }
    // The name without its trailing slashes, and its last part.
    std::string path = out;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (base.empty() || base == "/" || base == "." || base == "..") {
        return named + ": give the output a name of its own (such as frames/), not ., .. or /";
    }
    const std::string problem = probe.problem(path, o.capture);
    return problem.empty() ? "" : named + ": " + problem;
}

// --join's output and parts, as far as their names and kinds tell.
std::string checkJoin(Options& o, const OutputProbe& probe) {
    if (o.joinOut.empty()) return "--join needs a file or directory name";
    const CaptureFormat* format = captureFormatFor(o.joinOut);
    const bool video = format != nullptr && format->parts;
    const bool directory = format == nullptr && (o.joinOut.back() == '/' || probe.isDirectory(o.joinOut));
    if (!video && !directory) {
        const std::string notInParts = format != nullptr && format->kind == CaptureKind::Video
                                           ? std::string("a ") + format->suffix + " is never made in parts; "
                                           : "";
        return "--join " + shownName(o.joinOut) + ": " + notInParts + "give a " + partSuffixList() +
               " file or a directory";
    }
    for (const std::string& part : o.joinParts) {
        if (video && captureFormatFor(part) != format) {
            return "--join " + shownName(part) + ": a part must be a " + format->suffix + " file, as the output is";
        }
        if (directory && !probe.isDirectory(part)) {
            return "--join " + shownName(part) + ": a part must be a directory of frames, as the output is";
        }
        // ffmpeg reads the parts from a list of one name a line.
        if (video && part.find('\n') != std::string::npos) {
            return "--join " + shownName(part) + ": a video part's name cannot hold a line break; rename the part";
        }
    }
    o.captureOut = o.joinOut;
    o.capture = video ? CaptureKind::Video : CaptureKind::Directory;
    const std::string error = classifyOutput(o, "--join", probe);
    o.capture = CaptureKind::None;
    o.captureOut.clear();
    return error;
}

// What the options given must agree on, once all are read; "" when they do.
std::string checkTogether(Options& o, const std::vector<bool>& given, const OutputProbe* probe) {
    auto was = [&](const char* name) { return given[static_cast<std::size_t>(optionRowFor(name) - kOptionRows)]; };
    const bool endGiven = was("--end");
    const bool captureGiven = was("--capture");
    // Before --join, an option is its row's business alone: the join column says.
    if (was("--join")) {
        for (int i = 0; i < kOptionRowCount; ++i) {
            const OptionRow& row = kOptionRows[i];
            if (given[static_cast<std::size_t>(i)] && row.joinRefusal != nullptr) {
                return std::string("--join takes only its output and parts, not ") + row.name + ": " + row.joinRefusal;
            }
        }
    }
    if (endGiven && o.endMs < o.startMs) return "--end must not come before --start";
    if (endGiven && !captureGiven) return "--end needs --capture";
    // The demo's clock counts whole milliseconds: a frame rate beyond one
    // frame per millisecond of the demo would only repeat frames.
    if (o.fps > o.speed) {
        return "--fps " + std::to_string(o.fps) + " at --speed " + speedText(o.speed) +
               ": more frames than milliseconds of the demo; at most " + std::to_string(o.speed) +
               " frames per second at that speed";
    }
    if (captureGiven && o.controls) return "--controls plays on the display; a capture takes no keys";
    if (o.partCount > 0 && !captureGiven) return "--part needs --capture";
    if (!o.music && !captureGiven) return "--no-music needs --capture: the demo plays music.xm when it can";
    if ((captureGiven || was("--join")) && probe == nullptr) {
        return std::string(captureGiven ? "--capture" : "--join") + ": this build writes no files";
    }
    if (was("--join")) return checkJoin(o, *probe);
    if (o.nativeSize && (captureGiven || o.window)) {
        return "--size native plays full screen at the desktop's size; give WIDTHxHEIGHT for a window or a capture";
    }
    // Full-screen play fills the desktop, sharp, unless a size is asked for;
    // a window and a capture keep the 640x480 frame.
    if (!o.sizeGiven && !captureGiven && !o.window) o.nativeSize = true;
    if (!captureGiven) return "";
    std::string error = classifyOutput(o, "--capture", *probe);
    if (!error.empty()) return error;
    const CaptureFormat* format = captureFormatFor(o.captureOut);
    // Stretches of a video are joined by ffmpeg from a list of one name a line;
    // a directory's stretches, and one process, take any name.
    if (o.capture == CaptureKind::Video && format->pieces != PieceJoin::None && o.jobs != 1 &&
        o.captureOut.find('\n') != std::string::npos) {
        return "--capture " + shownName(o.captureOut) +
               ": a video rendered in pieces cannot have a line break in its name; rename it, or give --jobs 1";
    }
    const std::string sizeError = format != nullptr ? sizeRuleError(*format, o.width, o.height) : "";
    if (!sizeError.empty()) {
        return "--size " + std::to_string(o.width) + "x" + std::to_string(o.height) + ": " + sizeError;
    }
    if (o.capture == CaptureKind::Shot && endGiven) {
        return "--capture " + shownName(o.captureOut) + ": a screenshot takes --start only, not --end";
    }
    if (o.capture == CaptureKind::Shot && !o.music) {
        return "--capture " + shownName(o.captureOut) + ": a screenshot has no sound, so no --no-music";
    }
    if (o.capture == CaptureKind::Shot && o.partCount > 0) {
        return "--capture " + shownName(o.captureOut) + ": a screenshot is one frame, not in parts";
    }
    if (o.capture == CaptureKind::Video && !hasSound(*format) && !o.music) {
        return "--capture " + shownName(o.captureOut) + ": a " + format->suffix + " has no sound, so no --no-music";
    }
    if (o.capture == CaptureKind::Video && !format->parts && o.partCount > 0) {
        return "--capture " + shownName(o.captureOut) + ": a " + format->suffix +
               " is not made in parts (no join takes them); leave out --part, or capture to a " + partSuffixList() +
               " or a directory";
    }
    return "";
}

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv, const OutputProbe* probe) {
    ParseResult r;
    Options& o = r.options;
    std::vector<bool> given(static_cast<std::size_t>(kOptionRowCount), false);
    bool strict = false;  // set once a strict option was seen
    for (int i = 1; i < argc; ++i) {
        const OptionRow* row = optionRowFor(argv[i]);
        if (row == nullptr) {
            if (strict && argv[i][0] == '-' && argv[i][1] != '\0') {
                r.error = std::string("unknown option ") + argv[i] + " (see --help)";
                return r;
            }
            continue;
        }
        strict = strict || row->strict;
        given[static_cast<std::size_t>(row - kOptionRows)] = true;
        const FollowingArguments after{argv + i + 1, argc - i - 1};
        if (row->set != nullptr) {
            long value = 0;
            if (!row->value->read(after.first(), value)) {
                r.error = row->value->error(row->name);
                return r;
            }
            row->set(o, value);
        } else {
            r.error = row->parse(o, after);
        }
        if (!r.error.empty()) return r;
        if (row->values == OptionValues::Rest) break;
        if (row->values == OptionValues::One) ++i;
    }
    r.error = checkTogether(o, given, probe);
    return r;
}

std::vector<std::string> optionArguments(const Options& o) {
    std::vector<std::string> args;
    // An option that takes every argument after it goes last.
    for (const OptionValues pass : {OptionValues::None, OptionValues::Rest}) {
        for (int i = 0; i < kOptionRowCount; ++i) {
            const OptionRow& row = kOptionRows[i];
            if ((row.values == OptionValues::Rest) == (pass == OptionValues::Rest)) row.arguments(o, args);
        }
    }
    return args;
}

FrameTiming frameGrid(const Options& o) {
    // A video whose format keeps only some rates is made at the fastest of them up to --fps.
    const CaptureFormat* format = o.capture == CaptureKind::Video ? captureFormatFor(o.captureOut) : nullptr;
    return FrameTiming(format != nullptr ? captureRate(*format, o.fps) : o.fps, o.speed);
}
