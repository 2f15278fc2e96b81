/*
 * Turns the command line into an Options value or a one-line error, and turns such a value back
 * into arguments. Parsing runs in two stages: a loop reads each argument and checks its value
 * alone, then rules that involve several options run once everything is known, so the order of the
 * options seldom matters. The output name is checked against the file system last, which also
 * decides the kind of capture. The first error found ends the parse, and the options filled in by
 * then are not meant for use. Defaults in Options double as the mark for "not given".
 */
#include "runtime/options.h"

#include "runtime/play/timeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A whole non-negative decimal number no larger than `limit`.
bool parseCount(const char* text, long limit, long& out) {
    // strtol would skip leading blanks and accept a sign, so " 5", "+5" and "-5" are turned away
    // here by demanding a digit first. This also covers null and empty text.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    // strtol sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The end test refuses trailing text such as "12ms". On failure `out` keeps its old value.
    if (errno != 0 || *end != '\0' || v > limit) return false;
    out = v;
    return true;
}

// "WIDTHxHEIGHT" in whole pixels; false when the text is not of that form.
// A side too large for a long reads as LONG_MAX, so it is out of range, not malformed.
bool parseSize(const char* text, long& width, long& height) {
    if (text == nullptr) return false;
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) return false;
    // Checks that one side is digits only, so the sole way parseCount can then fail is overflow.
    // "640x480" gives 640 and 480; "x480" fails on its empty width, and "640x480x2" fails because
    // the split is at the first x, leaving "480x2" as the height.
    auto side = [](const std::string& digits, long& out) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        if (!parseCount(digits.c_str(), LONG_MAX, out)) out = LONG_MAX;
        return true;
    };
    return side(std::string(text, static_cast<std::size_t>(x - text)), width) && side(x + 1, height);
}

// The parent of a path, by text alone: "out/a" gives "out", "a" gives "." and "/a" gives "/". The
// last two need their own cases, as cutting at the slash would give no usable name.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// stat follows symbolic links, so a link to a directory counts as one. A path that cannot be
// examined counts as no directory.
bool isDirectory(const std::string& path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What OUT names, and whether it can be written; an empty string when fine.
std::string classifyOutput(Options& o) {
    // Besides checking, this sets o.capture: a known suffix decides first, and only a name without
    // one can be a directory, either existing or marked by a trailing slash. Nothing is created
    // here; the tests just predict whether the output can be made.
    const std::string& out = o.captureOut;
    if (out.empty()) return "--capture needs a file or directory name";
    const CaptureFormat* format = captureFormatFor(out);
    if (format != nullptr) {
        o.capture = format->kind;
    } else if (isDirectory(out) || out.back() == '/') {
        o.capture = CaptureKind::Directory;
    } else {
        return "--capture " + out + ": give a " + captureSuffixList(CaptureKind::None) + " file, or a directory";
    }
    if (o.capture == CaptureKind::Directory) {
        if (isDirectory(out)) {
            // Creating entries in a directory takes both write and search permission, hence the
            // two flags.
            if (access(out.c_str(), W_OK | X_OK) != 0) return "--capture " + out + ": directory is not writable";
        } else {
            // The trailing slash is dropped first, or the parent of "a/frames/" would come out as
            // "a/frames" instead of "a". The parent must already exist, so no more than one new
            // level is accepted.
            const std::string parent = directoryOf(out.substr(0, out.size() - 1));
            if (!isDirectory(parent) || access(parent.c_str(), W_OK | X_OK) != 0) {
                return "--capture " + out + ": cannot create the directory";
            }
        }
        return "";
    }
    // Reached when a directory has a name ending in a capture suffix, since the suffix was looked
    // at first.
    if (isDirectory(out)) return "--capture " + out + ": is a directory";
    const std::string parent = directoryOf(out);
    if (!isDirectory(parent) || access(parent.c_str(), W_OK | X_OK) != 0) {
        return "--capture " + out + ": cannot write there";
    }
    struct stat st = {};
    if (stat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // The capture replaces the file when done: never a device or a pipe.
        return "--capture " + out + ": is not a regular file";
    }
    // A file that does not exist yet passes, its directory having been checked above; an existing
    // one must itself be writable.
    if (access(out.c_str(), F_OK) == 0 && access(out.c_str(), W_OK) != 0) {
        return "--capture " + out + ": file is not writable";
    }
    return "";
}

}  // namespace

// An option given twice takes its last value. Each branch that uses the next argument steps i over
// it, so a value is not read again as an option.
ParseResult parseOptions(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    bool strict = false;  // set once a seeking or capture option was seen
    bool endGiven = false;
    bool captureGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last word. The branches rely on parseCount and parseSize
        // refusing null, or test for it themselves.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (a == "--no-smooth") {
            o.smoothing = false;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--size") {
            long w = 0, h = 0;
            if (value != nullptr && std::strcmp(value, "native") == 0) {
                o.nativeSize = true;
            } else if (!parseSize(value, w, h)) {
                r.error = "--size needs WIDTHxHEIGHT in pixels (e.g. 1920x1080) or native";
                return r;
            } else if (w < kMinOutputSide || h < kMinOutputSide || w > kMaxOutputSide || h > kMaxOutputSide) {
                // The value cannot be null here, because parseSize has already refused that. An
                // oversized side arrives as LONG_MAX and gets this range message.
                r.error = std::string("--size ") + value + ": width and height must each be from " +
                          std::to_string(kMinOutputSide) + " to " + std::to_string(kMaxOutputSide) + " pixels";
                return r;
            } else {
                // A later WxH takes back an earlier "native". The range test above guarantees that
                // both sides fit 32 bits.
                o.nativeSize = false;
                o.width = static_cast<std::int32_t>(w);
                o.height = static_cast<std::int32_t>(h);
            }
            ++i;
        } else if (a == "--msaa") {
            // Zero is refused, so msaa == 0 keeps its meaning of no multisampling. If parseCount
            // fails, n is not looked at.
            if (!parseCount(value, 16, n) || (n != 2 && n != 4 && n != 8 && n != 16)) {
                r.error = "--msaa needs 2, 4, 8 or 16 samples per pixel";
                return r;
            }
            o.msaa = static_cast<int>(n);
            ++i;
        } else if (a == "--controls") {
            o.controls = true;
        } else if (a == "--start" || a == "--end") {
            strict = true;
            // The limit is kRunEndMs but the message spells the number out, so the two have to
            // change together.
            if (!parseCount(value, kRunEndMs, n)) {
                r.error = a + " needs a time in milliseconds from 0 to 300000";
                return r;
            }
            (a == "--start" ? o.startMs : o.endMs) = static_cast<std::int32_t>(n);
            // Kept apart from endMs, whose default of -1 would otherwise fail the comparison with
            // startMs after the loop.
            endGiven = endGiven || a == "--end";
            ++i;
        } else if (a == "--fps") {
            strict = true;
            if (!parseCount(value, 1000, n) || n == 0) {
                r.error = "--fps needs a whole number of frames per second from 1 to 1000";
                return r;
            }
            o.fps = static_cast<int>(n);
            ++i;
        } else if (a == "--jobs") {
            strict = true;
            if (!parseCount(value, 64, n) || n == 0) {
                r.error = "--jobs needs a whole number of processes from 1 to 64";
                return r;
            }
            o.jobs = static_cast<int>(n);
            ++i;
        } else if (a == "--capture") {
            strict = true;
            if (value == nullptr) {
                r.error = "--capture needs a file or directory name";
                return r;
            }
            o.captureOut = value;
            captureGiven = true;
            ++i;
        } else if (a == "--part") {
            strict = true;
            const std::string text = value != nullptr ? value : "";
            const std::size_t slash = text.find('/');
            long k = 0;
            // Splits at the first slash: "3/8" gives k = 3 and n = 8. "0/4" and "5/4" fail the
            // range tests, and "3/8/2" fails because "8/2" is not a number. Since 1 <= k <= n, a
            // partCount above zero is proof that --part was given.
            if (slash == std::string::npos || !parseCount(text.substr(0, slash).c_str(), kMaxParts, k) ||
                !parseCount(text.substr(slash + 1).c_str(), kMaxParts, n) || k < 1 || k > n) {
                r.error = "--part needs K/N: part K of N, with 1 <= K <= N <= " + std::to_string(kMaxParts);
                return r;
            }
            o.partIndex = static_cast<int>(k);
            o.partCount = static_cast<int>(n);
            ++i;
        } else if (a == "--join") {
            // Everything after it names the output, then the parts.
            strict = true;
            // Counting from --join itself, three words are the least: the option, OUT and one
            // part.
            if (argc - i < 3) {
                r.error = "--join needs the output and at least one part: --join OUT PART...";
                return r;
            }
            o.joinOut = argv[i + 1];
            o.joinParts.assign(argv + i + 2, argv + argc);
            // Ends the parse, so part names starting with a dash are taken as names and no option
            // can follow --join.
            break;
        } else if (a == "--fixed-step") {
            if (!parseCount(value, kRunEndMs, n) || n == 0) {
                r.error = "--fixed-step needs a step in milliseconds from 1 to 300000";
                return r;
            }
            o.fixedStepMs = static_cast<std::uint32_t>(n);
            // Unknown words are tolerated until a strict option has been seen: "--foo --fps 30"
            // runs, "--fps 30 --foo" is an error. Words without a dash, and a lone "-", are
            // ignored in both cases.
            ++i;
        } else if (strict && a.size() > 1 && a[0] == '-') {
            r.error = "unknown option " + a + " (see --help)";
            return r;
        }
    }
    // Equal times are allowed. Tested after the loop so that --end may be written before --start.
    if (endGiven && o.endMs < o.startMs) {
        r.error = "--end must not come before --start";
        return r;
    }
    if (endGiven && !captureGiven) {
        r.error = "--end needs --capture";
        return r;
    }
    if (captureGiven && o.controls) {
        r.error = "--controls plays on the display; a capture takes no keys";
        return r;
    }
    if (o.partCount > 0 && !captureGiven) {
        r.error = "--part needs --capture";
        return r;
    }
    if (!o.joinOut.empty()) {
        if (captureGiven || endGiven || o.startMs != 0 || o.partCount > 0) {
            r.error = "--join takes only its output and parts: the parts hold their frames and times";
            return r;
        }
        // No known suffix means the output has to be a directory, which need not exist yet if its
        // name ends in a slash. Parts, by contrast, must exist as directories.
        const CaptureFormat* format = captureFormatFor(o.joinOut);
        const bool video = format != nullptr && format->joinable;
        const bool directory = format == nullptr && (o.joinOut.back() == '/' || isDirectory(o.joinOut));
        if (!video && !directory) {
            r.error = "--join " + o.joinOut + ": give a " + captureSuffixList(CaptureKind::Video) + " file or a directory";
            return r;
        }
        for (const std::string& part : o.joinParts) {
            // Formats are compared by pointer, so a part must resolve to the very same format
            // entry as the output; a part with no known suffix gives null and fails too.
            if (video && captureFormatFor(part) != format) {
                r.error = "--join " + part + ": a part must be a " + format->suffix + " file, as the output is";
                return r;
            }
            if (directory && !isDirectory(part)) {
                r.error = "--join " + part + ": a part must be a directory of frames, as the output is";
                return r;
            }
        }
        // classifyOutput works on the capture fields, so the join's output is lent to them for the
        // check. Both are cleared afterwards, error or not, so that a join does not also look like
        // a capture.
        o.captureOut = o.joinOut;
        o.capture = video ? CaptureKind::Video : CaptureKind::Directory;
        r.error = classifyOutput(o);
        o.capture = CaptureKind::None;
        o.captureOut.clear();
        return r;
    }
    // A join has returned by now, so this and the capture checks below apply to play and capture
    // alone.
    if (o.nativeSize && (captureGiven || o.window)) {
        r.error = "--size native plays full screen at the desktop's size; give WIDTHxHEIGHT for a window or a capture";
        return r;
    }
    if (captureGiven) {
        // Sets o.capture, which the screenshot tests below depend on, so it must run first. Each
        // later test looks at r.error to keep the earliest message.
        r.error = classifyOutput(o);
        const CaptureFormat* format = captureFormatFor(o.captureOut);
        const std::string sizeError = format != nullptr ? sizeRuleError(*format, o.width, o.height) : "";
        if (r.error.empty() && !sizeError.empty()) {
            r.error = "--size " + std::to_string(o.width) + "x" + std::to_string(o.height) + ": " + sizeError;
        }
        if (r.error.empty() && o.capture == CaptureKind::Shot && endGiven) {
            r.error = "--capture " + o.captureOut + ": a screenshot takes --start only, not --end";
        }
        if (r.error.empty() && o.capture == CaptureKind::Shot && o.partCount > 0) {
            r.error = "--capture " + o.captureOut + ": a screenshot is one frame, not in parts";
        }
    }
    return r;
}

// Writes only what differs from the defaults, so default Options give an empty list. A new option
// has to be added here as well as in the parser, or it is lost when the list is parsed back.
std::vector<std::string> optionArguments(const Options& o) {
    std::vector<std::string> args;
    if (!o.smoothing) args.push_back("--no-smooth");
    if (o.window) args.push_back("--window");
    if (o.nativeSize) {
        args.insert(args.end(), {"--size", "native"});
    } else if (o.width != Options().width || o.height != Options().height) {
        // Both sides are written even if one is at its default, because --size takes them as a
        // pair.
        args.insert(args.end(), {"--size", std::to_string(o.width) + "x" + std::to_string(o.height)});
    }
    if (o.msaa != 0) args.insert(args.end(), {"--msaa", std::to_string(o.msaa)});
    if (o.controls) args.push_back("--controls");
    if (o.help) args.push_back("--help");
    if (o.version) args.push_back("--version");
    if (o.startMs != 0) args.insert(args.end(), {"--start", std::to_string(o.startMs)});
    // Zero is a real end time, so the test is for the -1 default and not for zero.
    if (o.endMs >= 0) args.insert(args.end(), {"--end", std::to_string(o.endMs)});
    if (o.fps != Options().fps) args.insert(args.end(), {"--fps", std::to_string(o.fps)});
    if (o.jobs != 0) args.insert(args.end(), {"--jobs", std::to_string(o.jobs)});
    if (o.fixedStepMs != 0) args.insert(args.end(), {"--fixed-step", std::to_string(o.fixedStepMs)});
    if (o.capture != CaptureKind::None) args.insert(args.end(), {"--capture", o.captureOut});
    if (o.partCount > 0) {
        args.insert(args.end(), {"--part", std::to_string(o.partIndex) + "/" + std::to_string(o.partCount)});
    }
    // Must stay last: the parser takes every word after --join as the output and parts.
    if (!o.joinOut.empty()) {
        args.insert(args.end(), {"--join", o.joinOut});
        args.insert(args.end(), o.joinParts.begin(), o.joinParts.end());
    }
    return args;
}

// The suffix lists come from captureSuffixList, as in the error messages, but defaults and limits
// such as 640x480, 60 and 300000 are plain text and must be kept in step by hand.
std::string usageText() {
    return std::string() + "Usage: nimbus-vale [OPTION]...\n"
           "  or:  nimbus-vale --join OUT PART...\n"
           "Plays the Nimbus Vale demo: five minutes of real-time 3D scenes and music.\n"
           "\n"
           "  --no-smooth       switch point and line smoothing off\n"
           "  --window          play in a window instead of full screen\n"
           "  --size WxH        draw W x H pixels (default 640x480), in play and capture;\n"
           "                    the picture keeps 4:3 between black bars;\n"
           "                    native: the desktop's size\n"
           "  --msaa N          smooth polygon edges with N samples per pixel\n"
           "                    (2, 4, 8 or 16)\n"
           "  --start MS        begin at MS milliseconds into the demo\n"
           "  --controls        live keys: Space pause, Left/Right 1 s, Down/Up 10 s,\n"
           "                    Page Up/Down previous/next window, Home the start,\n"
           "                    L loop the window, T overlay, F12 screenshot;\n"
           "                    the run then holds at its end until Escape\n"
           "  --capture OUT     render offline, with no display: OUT ending in\n"
           "                    " + captureSuffixList(CaptureKind::Video) + " is a video with the soundtrack\n"
           "                    (needs ffmpeg), OUT" + captureSuffixList(CaptureKind::Shot) + " one screenshot of the --start\n"
           "                    moment, a directory PNG frames plus a WAV\n"
           "  --end MS          with --capture: stop after MS milliseconds (default 300000)\n"
           "  --fps N           with --capture: frames per second (default 60)\n"
           "  --jobs N          with --capture to a video or a directory: render N stretches\n"
           "                    of the timeline side by side (default: as many as the cores\n"
           "                    this process may use keep busy)\n"
           "  --part K/N        with --capture to a video or a directory: render only part\n"
           "                    K of N of it, with its soundtrack (e.g. on another machine)\n"
           "  --join OUT PART...  put parts made with --part together into OUT, a video\n"
           "                    or a directory: one capture's frames and soundtrack\n"
           "  --fixed-step MS   advance the clock by MS per frame instead of reading it\n"
           "  --help, -h        show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Escape or closing the window ends the demo. Other arguments are ignored.\n";
}
