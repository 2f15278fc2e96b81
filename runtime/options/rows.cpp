#include "runtime/options.h"

#include "runtime/capture/output.h"
#include "runtime/play/timeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A whole non-negative decimal number no larger than `limit`.
bool parseCount(const char* text, long limit, long& out) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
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
    auto side = [](const std::string& digits, long& out) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        if (!parseCount(digits.c_str(), LONG_MAX, out)) out = LONG_MAX;
        return true;
    };
    return side(std::string(text, static_cast<std::size_t>(x - text)), width) && side(x + 1, height);
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name as a message shows it: a line break as \n, so the message stays one line.
std::string shown(const std::string& name) {
    std::string text;
    for (const char c : name) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

// True when a file system (or a bind mount) is mounted at `path`, an existing
// name: nothing can be renamed onto it, so a capture could never put its
// result there.
bool isMountPoint(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    const std::string self = resolved;
    if (self == "/") return true;
    struct statx here = {}, above = {};
    const unsigned mask = STATX_BASIC_STATS | STATX_MNT_ID;
    if (statx(AT_FDCWD, self.c_str(), 0, mask, &here) != 0 ||
        statx(AT_FDCWD, directoryOf(self).c_str(), 0, mask, &above) != 0) {
        return false;
    }
    if ((here.stx_mask & above.stx_mask & STATX_MNT_ID) != 0) return here.stx_mnt_id != above.stx_mnt_id;
    return here.stx_dev_major != above.stx_dev_major || here.stx_dev_minor != above.stx_dev_minor;
}

// What the output named after `option` (--capture or --join) is, and whether a
// capture can put its result there; an empty string when fine. Everything a
// capture would only find out at its end is asked here, before anything opens.
std::string classifyOutput(Options& o, const std::string& option) {
    const std::string& out = o.captureOut;
    if (out.empty()) return option + " needs a file or directory name";
    const std::string named = option + " " + shown(out);
    const CaptureFormat* format = captureFormatFor(out);
    if (format != nullptr) {
        o.capture = format->kind;
    } else if (isDirectory(out) || out.back() == '/') {
        o.capture = CaptureKind::Directory;
    } else {
        return named + ": give a " + captureSuffixList(CaptureKind::None) + " file, or a directory";
    }
    // The name without its trailing slashes, its last part, and the directory
    // that holds it (where the capture writes beside it).
    std::string path = out;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (base.empty() || base == "/" || base == "." || base == "..") {
        return named + ": give the output a name of its own (such as frames/), not ., .. or /";
    }
    const std::string parent = directoryOf(path);
    struct stat st = {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (o.capture == CaptureKind::Directory) {
        if (exists && !S_ISDIR(st.st_mode)) return named + ": " + shown(path) + " is a file, not a directory";
        if (exists && access(path.c_str(), W_OK | X_OK) != 0) return named + ": directory is not writable";
        if (!isDirectory(parent) || access(parent.c_str(), W_OK | X_OK) != 0) {
            return named + (exists ? ": cannot write beside it, in " + shown(parent) : ": cannot create the directory");
        }
    } else {
        if (exists && S_ISDIR(st.st_mode)) return named + ": is a directory";
        if (!isDirectory(parent) || access(parent.c_str(), W_OK | X_OK) != 0) return named + ": cannot write there";
        // The capture replaces the file when done: never a device or a pipe.
        if (exists && !S_ISREG(st.st_mode)) return named + ": is not a regular file";
        if (exists && access(path.c_str(), W_OK) != 0) return named + ": file is not writable";
    }
    const long nameMax = pathconf(parent.c_str(), _PC_NAME_MAX);
    const std::size_t longest = base.size() + besideNameExtra();
    if ((nameMax > 0 && longest > static_cast<std::size_t>(nameMax)) || path.size() + besideNameExtra() + 64 > PATH_MAX) {
        return named + ": the name is too long: a capture writes beside it under a name " +
               std::to_string(besideNameExtra()) + " characters longer, and names there have at most " +
               std::to_string(nameMax > 0 ? nameMax : NAME_MAX) + " (the whole path " + std::to_string(PATH_MAX) + ")";
    }
    if (exists && isMountPoint(path)) {
        return named + ": is a mount point, which a capture cannot replace; give a name inside it";
    }
    return "";
}

// --start and --end: a time on the timeline.
std::string parseTime(const char* name, const char* value, std::int32_t& out) {
    long n = 0;
    if (!parseCount(value, kRunEndMs, n)) return std::string(name) + " needs a time in milliseconds from 0 to 300000";
    out = static_cast<std::int32_t>(n);
    return "";
}

void appendValue(std::vector<std::string>& args, const char* name, const std::string& value) {
    args.insert(args.end(), {name, value});
}

}  // namespace

// The rows, in the order --help and the manual list them. Each row's parser and
// arguments function are its own; what several options must agree on (a
// capture's kind and size, --end after --start) is checked once all are read.
const OptionRow kOptionRows[] = {
    {"--no-smooth", nullptr, nullptr, OptionValues::None, false,
     "the parts keep the smoothing they were drawn with",
     [](Options& o, FollowingArguments) {
         o.smoothing = false;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (!o.smoothing) args.push_back("--no-smooth");
     },
     "switch point and line smoothing off",
     "Switch point and line smoothing off."},

    {"--window", nullptr, nullptr, OptionValues::None, false, "a join plays nothing on the display",
     [](Options& o, FollowingArguments) {
         o.window = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.window) args.push_back("--window");
     },
     "play in a window instead of full screen",
     R"(Play in a window (640\(mu480, or the
.B \-\-size
given) instead of full screen.)"},

    {"--size", nullptr, "WxH", OptionValues::One, false, "the parts keep the size they were drawn at",
     [](Options& o, FollowingArguments after) {
         const char* value = after.first();
         long w = 0, h = 0;
         o.sizeGiven = true;
         if (value != nullptr && std::strcmp(value, "native") == 0) {
             o.nativeSize = true;
             return std::string();
         }
         if (!parseSize(value, w, h)) return std::string("--size needs WIDTHxHEIGHT in pixels (e.g. 1920x1080) or native");
         if (w < kMinOutputSide || h < kMinOutputSide || w > kMaxOutputSide || h > kMaxOutputSide) {
             return std::string("--size ") + value + ": width and height must each be from " +
                    std::to_string(kMinOutputSide) + " to " + std::to_string(kMaxOutputSide) + " pixels";
         }
         o.nativeSize = false;
         o.width = static_cast<std::int32_t>(w);
         o.height = static_cast<std::int32_t>(h);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         // Full-screen play without --size is native already; say native only when asked.
         if (o.nativeSize && o.sizeGiven) {
             appendValue(args, "--size", "native");
         } else if (o.width != Options().width || o.height != Options().height) {
             appendValue(args, "--size", std::to_string(o.width) + "x" + std::to_string(o.height));
         }
     },
     "draw W x H pixels, in play and capture; the picture keeps\n"
     "4:3 between black bars; native: the desktop's size\n"
     "(the default full screen, except on a software GL, which\n"
     "plays 640x480 scaled up; 640x480 in a window or capture)",
     R"(Draw
.IR W \(mu H
pixels, each from 16 to 16384, in play and in every kind of capture (a video
needs an even width and height). The picture keeps 4:3: the largest 4:3
rectangle that fits, centred, with black bars beside or above and below it, so
.B 1920x1080
draws a 1440\(mu1080 picture between two bars 240 pixels wide. Point sizes,
line widths, the text pictures and the portraits follow the picture's height,
so it is the 640\(mu480 picture drawn at that many lines, not scaled up.
.B \-\-size native
plays full screen at the desktop's size, and so does full-screen play without
.BR \-\-size ,
except on a software GL (Mesa's llvmpipe), which would lose the frame rate at
that size: there it draws the 640\(mu480 frame scaled up, and says so in one
line.
In a window and in a capture, without
.B \-\-size
every frame is the 640\(mu480 one, byte for byte;
.B \-\-size 640x480
plays that frame full screen, scaled onto the desktop (the original look).
A size the GL cannot draw (beyond its largest viewport or renderbuffer) is
refused with exit status 2 once the GL has said its limits.)"},

    {"--msaa", nullptr, "N", OptionValues::One, false, "the parts keep the samples per pixel they were drawn with",
     [](Options& o, FollowingArguments after) {
         long n = 0;
         if (!parseCount(after.first(), 16, n) || (n != 2 && n != 4 && n != 8 && n != 16)) {
             return std::string("--msaa needs 2, 4, 8 or 16 samples per pixel");
         }
         o.msaa = static_cast<int>(n);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.msaa != 0) appendValue(args, "--msaa", std::to_string(o.msaa));
     },
     "smooth polygon edges with N samples per pixel\n"
     "(2, 4, 8 or 16)",
     R"(Smooth polygon edges with
.I N
samples per pixel (2, 4, 8 or 16), where the GL offers it; off by default.)"},

    {"--start", nullptr, "MS", OptionValues::One, true, "the parts hold their frames and times",
     [](Options& o, FollowingArguments after) { return parseTime("--start", after.first(), o.startMs); },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.startMs != 0) appendValue(args, "--start", std::to_string(o.startMs));
     },
     "begin at MS milliseconds into the demo",
     R"(Begin at
.I MS
milliseconds into the demo (0 to 300000).)"},

    {"--controls", nullptr, nullptr, OptionValues::None, false, "a join plays nothing on the display",
     [](Options& o, FollowingArguments) {
         o.controls = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.controls) args.push_back("--controls");
     },
     "live keys: Space pause, Left/Right 1 s, Down/Up 10 s,\n"
     "Page Up/Down previous/next window, Home the start,\n"
     "L loop the window, T overlay, F12 screenshot;\n"
     "the run then holds at its end until Escape",
     R"(Live keys for making and presenting the demo (also with
.BR \-\-window ):
Space pauses and resumes the picture and the music;
Left and Right step one second, Down and Up ten seconds;
Page Up and Page Down jump to the start of the previous and next timeline
window; Home jumps to the start;
L loops the window playing, or stops the loop;
T shows or hides an overlay with the demo time, the windows drawing and the
frame rate;
F12 saves the frame as
.BI nimbus\-vale\- MMMMMM .png
in the working directory.
A jump shows what a viewer watching from the start would see; the music follows
to the start of the nearest song order.
The run holds its last frame until Escape.
Not with
.BR \-\-capture .)"},

    {"--capture", nullptr, "OUT", OptionValues::One, true, "the parts hold their frames and times",
     [](Options& o, FollowingArguments after) {
         if (after.first() == nullptr) return std::string("--capture needs a file or directory name");
         o.captureOut = after.first();
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.capture != CaptureKind::None) appendValue(args, "--capture", o.captureOut);
     },
     "render offline, with no display: OUT ending in\n"
     "@VIDEO@ is a video with the soundtrack\n"
     "(needs ffmpeg), OUT@SHOT@ one screenshot of the --start\n"
     "moment, a directory PNG frames plus a WAV",
     R"(Render offline, with no display.
An
.I OUT
ending in
@VIDEO@
is a video with the soundtrack (needs
.BR ffmpeg (1),
.BR parallel (1));
one ending in
@SHOT@
is one screenshot of the
.B \-\-start
moment; a directory (an existing one, or a name ending in
.BR / )
receives PNG frames plus the soundtrack as
.BR soundtrack.wav .
A name the result could never be moved to (such as
.BR . ,
.BR .. ,
.BR / ,
a mount point, or a name too long for the one the capture writes beside it)
is refused before anything is drawn.)"},

    {"--end", nullptr, "MS", OptionValues::One, true, "the parts hold their frames and times",
     [](Options& o, FollowingArguments after) { return parseTime("--end", after.first(), o.endMs); },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.endMs >= 0) appendValue(args, "--end", std::to_string(o.endMs));
     },
     "with --capture: stop after MS milliseconds (default 300000)",
     R"(With
.BR \-\-capture :
stop after
.I MS
milliseconds (default 300000).)"},

    {"--fps", nullptr, "N", OptionValues::One, true, "the parts hold their frames and times",
     [](Options& o, FollowingArguments after) {
         long n = 0;
         if (!parseCount(after.first(), 1000, n) || n == 0) {
             return std::string("--fps needs a whole number of frames per second from 1 to 1000");
         }
         o.fps = static_cast<int>(n);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.fps != Options().fps) appendValue(args, "--fps", std::to_string(o.fps));
     },
     "with --capture: frames per second (default 60)",
     R"(With
.BR \-\-capture :
frames per second, 1 to 1000 (default 60).)"},

    {"--jobs", nullptr, "N", OptionValues::One, true, "a join renders no frames, so it has no stretches",
     [](Options& o, FollowingArguments after) {
         long n = 0;
         if (!parseCount(after.first(), 64, n) || n == 0) {
             return std::string("--jobs needs a whole number of processes from 1 to 64");
         }
         o.jobs = static_cast<int>(n);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.jobs != 0) appendValue(args, "--jobs", std::to_string(o.jobs));
     },
     "with --capture to a video or a directory: render N stretches\n"
     "of the timeline side by side (default: as many as the cores\n"
     "this process may use keep busy)",
     R"(With
.B \-\-capture
to a video or a directory: render
.I N
stretches of the timeline side by side in separate processes, then join them
(each stretch replays the history before it, so the frames are those of one
run).
By default the number follows the cores this process may use (its CPU
affinity) and the capture's work, and the stretches' boundaries are placed by
the measured cost of each timeline window, not by length; the cores left over
become each stretch's GL raster threads
.RB ( LP_NUM_THREADS ).)"},

    {"--part", nullptr, "K/N", OptionValues::One, true, "the parts hold their frames and times",
     [](Options& o, FollowingArguments after) {
         const std::string text = after.first() != nullptr ? after.first() : "";
         const std::size_t slash = text.find('/');
         long k = 0, n = 0;
         if (slash == std::string::npos || !parseCount(text.substr(0, slash).c_str(), kMaxParts, k) ||
             !parseCount(text.substr(slash + 1).c_str(), kMaxParts, n) || k < 1 || k > n) {
             return "--part needs K/N: part K of N, with 1 <= K <= N <= " + std::to_string(kMaxParts);
         }
         o.partIndex = static_cast<int>(k);
         o.partCount = static_cast<int>(n);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.partCount > 0) appendValue(args, "--part", std::to_string(o.partIndex) + "/" + std::to_string(o.partCount));
     },
     "with --capture to a video or a directory: render only part\n"
     "K of N of it, with its soundtrack (e.g. on another machine)",
     R"(With
.B \-\-capture
to a video or a directory: render only part
.I K
(1 to
.IR N )
of the
.I N
parts of that capture, split as the stretches are, into
.I OUT
with the soundtrack of the part.
Directory parts number their frames from their place in the whole capture; a
video part carries a tag of the frames it holds, for
.BR \-\-join .
The parts can render on different machines (see EXAMPLES).)"},

    {"--join", nullptr, "OUT PART...", OptionValues::Rest, true, nullptr,
     [](Options& o, FollowingArguments after) {
         if (after.count < 2) return std::string("--join needs the output and at least one part: --join OUT PART...");
         o.joinOut = after.args[0];
         o.joinParts.assign(after.args + 1, after.args + after.count);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.joinOut.empty()) return;
         appendValue(args, "--join", o.joinOut);
         args.insert(args.end(), o.joinParts.begin(), o.joinParts.end());
     },
     "put parts made with --part together into OUT, a video\n"
     "or a directory: one capture's frames and soundtrack",
     R"(Put parts made with
.B \-\-part
together into
.IR OUT .
Video parts go into a video of the same container: the video is copied as it
is, the soundtrack and chapters are those of one capture of the parts' whole
range.
Directory parts go into a directory: their frames, and their soundtracks one
after the other, are those of one capture.
The parts may be named in any order; a gap or an overlap between them is
refused before anything is written.
The options that change a capture's pictures or times are the parts' own, and
refused before
.BR \-\-join .)"},

    {"--fixed-step", nullptr, "MS", OptionValues::One, false, "a join runs no clock",
     [](Options& o, FollowingArguments after) {
         long n = 0;
         if (!parseCount(after.first(), kRunEndMs, n) || n == 0) {
             return std::string("--fixed-step needs a step in milliseconds from 1 to 300000");
         }
         o.fixedStepMs = static_cast<std::uint32_t>(n);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.fixedStepMs != 0) appendValue(args, "--fixed-step", std::to_string(o.fixedStepMs));
     },
     "advance the clock by MS per frame instead of reading it",
     R"(Advance the clock by
.I MS
per frame instead of reading it; the whole timeline then runs as fast as the
machine draws.)"},

    {"--help", "-h", nullptr, OptionValues::None, false, nullptr,
     [](Options& o, FollowingArguments) {
         o.help = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.help) args.push_back("--help");
     },
     "show this help and exit",
     "Show the options and exit."},

    {"--version", nullptr, nullptr, OptionValues::None, false, nullptr,
     [](Options& o, FollowingArguments) {
         o.version = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.version) args.push_back("--version");
     },
     "show the version and exit",
     "Show the version and exit."},
};

const int kOptionRowCount = static_cast<int>(sizeof(kOptionRows) / sizeof(kOptionRows[0]));

const OptionRow* optionRowFor(const char* argument) {
    for (const OptionRow& row : kOptionRows) {
        if (std::strcmp(argument, row.name) == 0 || (row.alias != nullptr && std::strcmp(argument, row.alias) == 0)) {
            return &row;
        }
    }
    return nullptr;
}

namespace {

// --join's output and parts, as far as their names and kinds tell.
std::string checkJoin(Options& o) {
    if (o.joinOut.empty()) return "--join needs a file or directory name";
    const CaptureFormat* format = captureFormatFor(o.joinOut);
    const bool video = format != nullptr && format->joinable;
    const bool directory = format == nullptr && (o.joinOut.back() == '/' || isDirectory(o.joinOut));
    if (!video && !directory) {
        return "--join " + shown(o.joinOut) + ": give a " + captureSuffixList(CaptureKind::Video) + " file or a directory";
    }
    for (const std::string& part : o.joinParts) {
        if (video && captureFormatFor(part) != format) {
            return "--join " + shown(part) + ": a part must be a " + format->suffix + " file, as the output is";
        }
        if (directory && !isDirectory(part)) {
            return "--join " + shown(part) + ": a part must be a directory of frames, as the output is";
        }
        // ffmpeg reads the parts from a list of one name a line.
        if (video && part.find('\n') != std::string::npos) {
            return "--join " + shown(part) + ": a video part's name cannot hold a line break; rename the part";
        }
    }
    o.captureOut = o.joinOut;
    o.capture = video ? CaptureKind::Video : CaptureKind::Directory;
    const std::string error = classifyOutput(o, "--join");
    o.capture = CaptureKind::None;
    o.captureOut.clear();
    return error;
}

// What the options given must agree on, once all are read; "" when they do.
std::string checkTogether(Options& o, const std::vector<bool>& given) {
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
    if (captureGiven && o.controls) return "--controls plays on the display; a capture takes no keys";
    if (o.partCount > 0 && !captureGiven) return "--part needs --capture";
    if (was("--join")) return checkJoin(o);
    if (o.nativeSize && (captureGiven || o.window)) {
        return "--size native plays full screen at the desktop's size; give WIDTHxHEIGHT for a window or a capture";
    }
    // Full-screen play fills the desktop, sharp, unless a size is asked for;
    // a window and a capture keep the 640x480 frame.
    if (!o.sizeGiven && !captureGiven && !o.window) o.nativeSize = true;
    if (!captureGiven) return "";
    std::string error = classifyOutput(o, "--capture");
    if (!error.empty()) return error;
    // Stretches of a video are joined by ffmpeg from a list of one name a line;
    // a directory's stretches, and one process, take any name.
    if (o.capture == CaptureKind::Video && o.jobs != 1 && o.captureOut.find('\n') != std::string::npos) {
        return "--capture " + shown(o.captureOut) +
               ": a video rendered in stretches cannot have a line break in its name; rename it, or give --jobs 1";
    }
    const CaptureFormat* format = captureFormatFor(o.captureOut);
    const std::string sizeError = format != nullptr ? sizeRuleError(*format, o.width, o.height) : "";
    if (!sizeError.empty()) {
        return "--size " + std::to_string(o.width) + "x" + std::to_string(o.height) + ": " + sizeError;
    }
    if (o.capture == CaptureKind::Shot && endGiven) {
        return "--capture " + shown(o.captureOut) + ": a screenshot takes --start only, not --end";
    }
    if (o.capture == CaptureKind::Shot && o.partCount > 0) {
        return "--capture " + shown(o.captureOut) + ": a screenshot is one frame, not in parts";
    }
    return "";
}

// "--size WxH", "--help, -h": how --help names a row.
std::string synopsis(const OptionRow& row) {
    std::string s = row.name;
    if (row.alias != nullptr) s += std::string(", ") + row.alias;
    if (row.argument != nullptr) s += std::string(" ") + row.argument;
    return s;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The suffixes of one kind as roff lines: ".BR .mp4 ,", ".B .mkv", "or", ".B .webm".
std::string roffSuffixes(CaptureKind kind) {
    std::vector<std::string> suffixes;
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        if (kCaptureFormats[i].kind == kind) suffixes.push_back(kCaptureFormats[i].suffix);
    }
    std::string lines;
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (i > 0) lines += "\n";
        if (i + 2 < suffixes.size()) {
            lines += ".BR " + suffixes[i] + " ,";
        } else {
            lines += ".B " + suffixes[i];
            if (i + 2 == suffixes.size()) lines += "\nor";
        }
    }
    return lines;
}

// A name as roff writes it: every hyphen a minus sign, so it can be copied.
std::string roffName(const std::string& text) { return replaceAll(text, "-", "\\-"); }

constexpr std::size_t kHelpColumns = 80;
constexpr std::size_t kHelpIndent = 20;

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv) {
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
        r.error = row->parse(o, FollowingArguments{argv + i + 1, argc - i - 1});
        if (!r.error.empty()) return r;
        if (row->values == OptionValues::Rest) break;
        if (row->values == OptionValues::One) ++i;
    }
    r.error = checkTogether(o, given);
    return r;
}

std::vector<std::string> optionArguments(const Options& o) {
    std::vector<std::string> args;
    // An option that takes every argument after it goes last.
    for (const OptionValues pass : {OptionValues::None, OptionValues::Rest}) {
        for (const OptionRow& row : kOptionRows) {
            if ((row.values == OptionValues::Rest) == (pass == OptionValues::Rest)) row.arguments(o, args);
        }
    }
    return args;
}

std::string usageText() {
    std::string text =
        "Usage: nimbus-vale [OPTION]...\n"
        "  or:  nimbus-vale --join OUT PART...\n"
        "Plays the Nimbus Vale demo: five minutes of real-time 3D scenes and music.\n"
        "\n";
    for (const OptionRow& row : kOptionRows) {
        std::string line = "  " + synopsis(row);
        line += line.size() + 2 <= kHelpIndent ? std::string(kHelpIndent - line.size(), ' ') : "  ";
        std::string help = replaceAll(row.help, "@VIDEO@", captureSuffixList(CaptureKind::Video));
        help = replaceAll(help, "@SHOT@", captureSuffixList(CaptureKind::Shot)) + "\n";
        for (std::size_t from = 0, to = 0; from < help.size(); from = to + 1) {
            to = help.find('\n', from);
            std::string words = help.substr(from, to - from);
            // Wrapped at the last space that fits, so a longer suffix list cannot overflow.
            while (line.size() + words.size() > kHelpColumns) {
                const std::size_t space = words.rfind(' ', kHelpColumns - line.size());
                if (space == std::string::npos || space == 0) break;
                text += line + words.substr(0, space) + "\n";
                words = words.substr(space + 1);
                line = std::string(kHelpIndent, ' ');
            }
            text += line + words + "\n";
            line = std::string(kHelpIndent, ' ');
        }
    }
    return text +
           "\n"
           "Escape or closing the window ends the demo. Other arguments are ignored.\n";
}

std::string manualOptions() {
    std::string text;
    for (const OptionRow& row : kOptionRows) {
        text += ".TP\n";
        if (row.alias != nullptr) {
            text += ".BR " + roffName(row.name) + " \", \" " + roffName(row.alias) + "\n";
        } else if (row.argument != nullptr) {
            text += ".BI " + roffName(row.name) + " \" " + row.argument + "\"\n";
        } else {
            text += ".B " + roffName(row.name) + "\n";
        }
        std::string body = replaceAll(row.manual, "@VIDEO@", roffSuffixes(CaptureKind::Video));
        text += replaceAll(body, "@SHOT@", roffSuffixes(CaptureKind::Shot)) + "\n";
    }
    return text;
}
