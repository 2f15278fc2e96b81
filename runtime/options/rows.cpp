// The option table: one row per option, in the order --help and the manual
// list them. A new option is one row here (see options.h for the columns).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "assets/timeline_table.h"
#include "runtime/options/options.h"

namespace {

// The kinds of value the rows take, with their limits (values.h).
constexpr long kMsaaSamples[] = {2, 4, 8, 16};
// The --size row has its own parse function, so parseOptions never reads a value through this
// rule; the row takes only the limits, the range text and the error line from it.
const ValueRule kSize = {ValueKind::Size, kMinOutputSide, kMaxOutputSide,
                         "WIDTHxHEIGHT in pixels (e.g. 1920x1080) or native", nullptr, 0};
// The choices are listed in kMsaaSamples, so min and max stay 0. The last field is the length of
// that array and must change with it.
const ValueRule kMsaa = {ValueKind::Choice, 0, 0, "samples per pixel", kMsaaSamples, 4};
// Shared by --start and --end, so each alone may be anywhere on the timeline; that the end is not
// before the start is checked in checkTogether, which sees both.
const ValueRule kTimelineTime = {ValueKind::Time, 0, kRunEndMs, "a time in milliseconds", nullptr, 0};
// The upper limit is only the first bound: checkTogether also refuses an fps above the stored
// speed. At --speed 0.5, stored as 500, --fps 501 passes this rule and is refused there.
const ValueRule kFps = {ValueKind::Count, 1, 1000, "a whole number of frames per second", nullptr, 0};
// Demo milliseconds per second of output: a quarter of the speed to four times it.
const ValueRule kSpeed = {ValueKind::Decimal, kNormalSpeed / 4, kNormalSpeed * 4, "a speed factor", nullptr, 0};
// The minimum of 1 leaves 0 free to mean that no number was asked for, which the row's arguments
// function relies on.
const ValueRule kJobs = {ValueKind::Count, 1, 64, "a whole number of processes", nullptr, 0};
// Each number of --part K/N.
const ValueRule kPartNumber = {ValueKind::Count, 1, kMaxParts, "a part number", nullptr, 0};
// A step of 0 would leave the clock standing still, so the least is 1, and 0 in the options can
// stand for no fixed step.
const ValueRule kFixedStep = {ValueKind::Time, 1, kRunEndMs, "a step in milliseconds", nullptr, 0};

// Name and value go in as two arguments, never as name=value, because parseOptions matches a whole
// argument against the row's name and takes the value from the next one.
void appendValue(std::vector<std::string>& args, const char* name, const std::string& value) {
    args.insert(args.end(), {name, value});
}

}  // namespace

// Each row's parser and arguments function are its own; what several options
// must agree on (a capture's kind and size, --end after --start) is checked
// once all are read (parse.cpp).
const OptionRow kOptionRows[] = {
    {"--no-smooth", nullptr, nullptr, OptionValues::None, false,
     "the parts keep the smoothing they were drawn with",
     nullptr, nullptr,
     [](Options& o, FollowingArguments) {
         // The empty string returned by a row's parse function means success; parseOptions stops
         // at the first text that is not empty and hands it back as the error.
         o.smoothing = false;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         // Each arguments function undoes its row's parse: it writes the option only when the
         // field differs from its unset state, so that the result can be parsed again.
         if (!o.smoothing) args.push_back("--no-smooth");
     },
     "switch point and line smoothing off",
     "Switch point and line smoothing off."},

    {"--window", nullptr, nullptr, OptionValues::None, false, "a join plays nothing on the display",
     nullptr, nullptr,
     [](Options& o, FollowingArguments) {
         // Besides the display mode this decides the size: without --size, checkTogether switches
         // full-screen play to the desktop's size but leaves a window at the default frame.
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
     &kSize, nullptr,
     [](Options& o, FollowingArguments after) {
         // Null when --size is the last argument, so it has to be tested before strcmp may touch
         // it.
         const char* value = after.first();
         long w = 0, h = 0;
         // Tells a size asked for from the default one. Without it checkTogether could not tell
         // --size 640x480 from no --size at all, and would turn full-screen play to the desktop's
         // size in both cases.
         o.sizeGiven = true;
         // The word is matched before the value is read as numbers. Whether native fits the other
         // options is left to checkTogether, which refuses it with --window or --capture,
         // whichever order they came in.
         if (value != nullptr && std::strcmp(value, "native") == 0) {
             o.nativeSize = true;
             return std::string();
         }
         // Two failures get two messages: text that is not a size gets the rule's general error,
         // while a readable size beyond the limits gets one that repeats the value and names the
         // range.
         if (!readSize(value, w, h)) return kSize.error("--size");
         // Both ends are allowed, and the test is made on the long values, before they are
         // narrowed to 32 bits below. Rules of a single format, such as even sides, wait for
         // sizeRuleError in checkTogether, when the output's kind is known.
         if (w < kSize.min || h < kSize.min || w > kSize.max || h > kSize.max) {
             return std::string("--size ") + value + ": width and height must each be from " + kSize.range() + " pixels";
         }
         // Lets the last --size win: after "--size native --size 800x600" the flag from the first
         // must not outlive the numbers of the second.
         o.nativeSize = false;
         o.width = static_cast<std::int32_t>(w);
         o.height = static_cast<std::int32_t>(h);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         // Full-screen play without --size is native already; say native only when asked.
         if (o.nativeSize && o.sizeGiven) {
             // sizeGiven is tested as well because checkTogether sets nativeSize by itself for
             // plain full-screen play; that choice is made afresh when the arguments are parsed
             // again.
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
pixels, each from @RANGE@, in play and in every kind of capture (a video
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
     &kMsaa, [](Options& o, long n) { o.msaa = static_cast<int>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         // 0 is smoothing off and has no spelling on the command line, since kMsaa takes only the
         // listed counts; it can be expressed only by leaving the option out.
         if (o.msaa != 0) appendValue(args, "--msaa", std::to_string(o.msaa));
     },
     "smooth polygon edges with N samples per pixel\n"
     "(@RANGE@)",
     R"(Smooth polygon edges with
.I N
samples per pixel (@RANGE@), where the GL offers it; off by default.)"},

    {"--start", nullptr, "MS", OptionValues::One, true, "the parts hold their frames and times",
     &kTimelineTime, [](Options& o, long n) { o.startMs = static_cast<std::int32_t>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         if (o.startMs != 0) appendValue(args, "--start", std::to_string(o.startMs));
     },
     "begin at MS milliseconds into the demo",
     R"(Begin at
.I MS
milliseconds into the demo (@RANGE@).)"},

    {"--controls", nullptr, nullptr, OptionValues::None, false, "a join plays nothing on the display",
     nullptr, nullptr,
     [](Options& o, FollowingArguments) {
         // Refused together with --capture in checkTogether, not here, because --capture may still
         // follow on the command line.
         o.controls = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.controls) args.push_back("--controls");
     },
     "live keys: Space pause, Left/Right 1 s, Down/Up 10 s,\n"
     "Page Up/Down previous/next window, Home the start,\n"
     "L loop the window, T overlay, F12 screenshot,\n"
     "H these keys; the run then holds at its end until Escape",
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
in the working directory;
H shows or hides a list of these keys;
Escape ends the run.
A jump shows what a viewer watching from the start would see, and the music
follows to the same moment.
The run holds its last frame until then.
Not with
.BR \-\-capture .)"},

    {"--capture", nullptr, "OUT", OptionValues::One, true, "the parts hold their frames and times",
     nullptr, nullptr,
     [](Options& o, FollowingArguments after) {
         // This row has no value rule, so the parse function must catch the missing value itself.
         // An empty name gets through here and is refused by classifyOutput.
         if (after.first() == nullptr) return std::string("--capture needs a file or directory name");
         // Only the name is kept. What it stands for (video, screenshot or directory) is settled
         // by classifyOutput after all options are read, since that needs the probe.
         o.captureOut = after.first();
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         // Tests the kind, not the name, so a capture is written back only after parseOptions has
         // classified its output. checkJoin borrows both fields for its own check and resets them,
         // so a join does not come out as a capture.
         if (o.capture != CaptureKind::None) appendValue(args, "--capture", o.captureOut);
     },
     "render offline, with no display: OUT ending in\n"
     "@SOUND@ is a video with the soundtrack,\n"
     "OUT@SILENT@ a looping picture without sound (both need\n"
     "ffmpeg), OUT@SHOT@ one screenshot of the --start\n"
     "moment, a directory PNG frames plus a WAV",
     R"(Render offline, with no display.
An
.I OUT
ending in
@SOUND@
is a video with the soundtrack, one ending in
@SILENT@
a looping picture without sound, with 256 colours of its own in each frame
(both need
.BR ffmpeg (1));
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
     &kTimelineTime, [](Options& o, long n) { o.endMs = static_cast<std::int32_t>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         // Negative means no end was given. The test is not "!= 0" as for --start, because 0 is an
         // end the user can ask for and must be written back.
         if (o.endMs >= 0) appendValue(args, "--end", std::to_string(o.endMs));
     },
     "with --capture: stop after MS milliseconds (default 300000)",
     R"(With
.BR \-\-capture :
stop after
.I MS
milliseconds (default 300000).)"},

    {"--fps", nullptr, "N", OptionValues::One, true, "the parts hold their frames and times",
     &kFps, [](Options& o, long n) { o.fps = static_cast<int>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         // Compared with a fresh Options, so the default is held in one place and a change to it
         // there needs no change here.
         if (o.fps != Options().fps) appendValue(args, "--fps", std::to_string(o.fps));
     },
     "with --capture: frames per second (default 60); a format\n"
     "that keeps only some rates takes the fastest of them up\n"
     "to N, and says so",
     R"(With
.BR \-\-capture :
frames per second, @RANGE@ (default 60).
A format that keeps only some rates takes the fastest of them up to
.IR N ,
and says so in one line.)"},

    {"--speed", nullptr, "X", OptionValues::One, true, "the parts hold their frames and times",
     &kSpeed, [](Options& o, long n) { o.speed = static_cast<int>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         // The field holds an integer, so it must go back through the rule's text: a half speed
         // stored as 500 and written with to_string would be read again as a factor of 500, far
         // over the limit of four.
         if (o.speed != Options().speed) appendValue(args, "--speed", kSpeed.text(o.speed));
     },
     "slow or fast motion: the demo at X times its speed\n"
     "(@RANGE@, default 1); in play without its music, in a\n"
     "capture with the soundtrack time-stretched to match",
     R"(Slow or fast motion: the demo runs at
.I X
times its speed (@RANGE@, up to three decimals; default 1).
A capture's frames then show demo times
.IR k \(mu1000\(mu X / fps
milliseconds, so
.B \-\-speed 0.5
gives twice the frames of the same
.BR \-\-start " and " \-\-end ,
its soundtrack is the music time-stretched to match, at the same pitch (by
.BR ffmpeg (1)'s
atempo filter, which a capture then needs also for a directory), and its
chapters are in the video's own time.
In play the picture runs at that speed and the music is silent (the mixer
plays the module only at its own tempo); the web page plays the music at
that speed.
.B \-\-fps
may be at most 1000 times
.IR X :
the demo's clock counts whole milliseconds.)"},

    {"--jobs", nullptr, "N", OptionValues::One, true, "a join renders no frames, so it has no processes of its own",
     &kJobs, [](Options& o, long n) { o.jobs = static_cast<int>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         // 0 leaves the number to the program and is not written. It does not mean one process:
         // checkTogether treats everything but 1 as a capture that may be rendered in pieces.
         if (o.jobs != 0) appendValue(args, "--jobs", std::to_string(o.jobs));
     },
     "with --capture to a video or a directory: render in N\n"
     "processes side by side (default: as many as the cores\n"
     "this process may use keep busy)",
     R"(With
.B \-\-capture
to a video or a directory: render in
.I N
processes side by side, each piece of the timeline in a process of its own
and the next piece started as soon as one ends, then join the pieces (a
frame depends only on its time, so the frames are those of one run).
By default the number follows the cores this process may use (its CPU
affinity) and the capture's work, and the pieces' boundaries are placed by
the measured cost of each timeline window, not by length; the cores left over
become each process's GL raster threads
.RB ( LP_NUM_THREADS ).)"},

    {"--part", nullptr, "K/N", OptionValues::One, true, "the parts hold their frames and times",
     &kPartNumber, nullptr,
     [](Options& o, FollowingArguments after) {
         // A missing value becomes an empty text, which has no slash and so ends in the same error
         // as a malformed one; a std::string must not be built from null.
         const std::string text = after.first() != nullptr ? after.first() : "";
         const std::size_t slash = text.find('/');
         long k = 0, n = 0;
         // The slash is tested first: with none found, slash + 1 would wrap to 0 and the second
         // substr would take the whole text. k and n are compared only once both are read. "2/5"
         // gives k = 2 and n = 5; "5/2" reads well but fails on k > n.
         if (slash == std::string::npos || !kPartNumber.read(text.substr(0, slash).c_str(), k) ||
             !kPartNumber.read(text.substr(slash + 1).c_str(), n) || k > n) {
             return "--part needs K/N: part K of N, with " + std::to_string(kPartNumber.min) +
                    " <= K <= N <= " + std::to_string(kPartNumber.max);
         }
         // Stored only when the whole K/N is valid. N is at least 1, so a partCount of 0 can mean
         // that no part was asked for; K counts from 1.
         o.partIndex = static_cast<int>(k);
         o.partCount = static_cast<int>(n);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.partCount > 0) appendValue(args, "--part", std::to_string(o.partIndex) + "/" + std::to_string(o.partCount));
     },
     "with --capture to a @PARTS@ video or a directory:\n"
     "render only part K of N of it, with its soundtrack (e.g. on\n"
     "another machine)",
     R"(With
.B \-\-capture
to a
@PARTS@
video or a directory: render only part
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

    {"--no-music", nullptr, nullptr, OptionValues::None, true, "the parts keep the sound they were made with",
     nullptr, nullptr,
     [](Options& o, FollowingArguments) {
         // Accepted here whatever the output is; checkTogether then refuses it without a capture,
         // for a screenshot and for a video format that has no sound.
         o.music = false;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (!o.music) args.push_back("--no-music");
     },
     "with --capture to a video with sound or a directory: a\n"
     "silent soundtrack, without music.xm (a capture refuses to\n"
     "run without it otherwise)",
     R"(With
.B \-\-capture
to a video with sound or a directory: give it a silent soundtrack instead of
the music.
Without this option a capture whose
.I music.xm
cannot be loaded stops before it draws anything; a part made with it says so
in its tag and joins only with parts made the same way.)"},

    {"--join", nullptr, "OUT PART...", OptionValues::Rest, true, nullptr,
     nullptr, nullptr,
     [](Options& o, FollowingArguments after) {
         // count covers everything after --join. The check also guards the reads below: "--join
         // OUT A B" has count 3, giving OUT as the output and A and B as the parts, while a lone
         // OUT has count 1 and is refused.
         if (after.count < 2) return std::string("--join needs the output and at least one part: --join OUT PART...");
         o.joinOut = after.args[0];
         // Everything left is taken as a part, even a name that looks like an option, and
         // parseOptions stops after this row. Other options must therefore come before --join.
         o.joinParts.assign(after.args + 1, after.args + after.count);
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.joinOut.empty()) return;
         appendValue(args, "--join", o.joinOut);
         // The parts run to the end of the command line, which is why optionArguments writes this
         // kind of row in a second pass, after the others.
         args.insert(args.end(), o.joinParts.begin(), o.joinParts.end());
     },
     "put parts made with --part together into OUT, a\n"
     "@PARTS@ video or a directory: one capture's frames and\n"
     "soundtrack",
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
     &kFixedStep, [](Options& o, long n) { o.fixedStepMs = static_cast<std::uint32_t>(n); }, nullptr,
     [](const Options& o, std::vector<std::string>& args) {
         // 0 means the clock is read as usual; kFixedStep refuses it as a value, so it is never
         // written.
         if (o.fixedStepMs != 0) appendValue(args, "--fixed-step", std::to_string(o.fixedStepMs));
     },
     "advance the clock by MS per frame instead of reading it",
     R"(Advance the clock by
.I MS
per frame instead of reading it; the whole timeline then runs as fast as the
machine draws.)"},

    {"--help", "-h", nullptr, OptionValues::None, false, nullptr,
     nullptr, nullptr,
     [](Options& o, FollowingArguments) {
         // Only a flag: parsing goes on and checkTogether still runs, so the result can carry both
         // this flag and an error from another option.
         o.help = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         // The long name is written even when the user gave -h; optionRowFor leads both to this
         // row.
         if (o.help) args.push_back("--help");
     },
     "show this help and exit",
     "Show the options and exit."},

    {"--version", nullptr, nullptr, OptionValues::None, false, nullptr,
     nullptr, nullptr,
     [](Options& o, FollowingArguments) {
         // Like --help, this row has no join refusal, so it may stand before --join. After --join
         // it would be taken as a part's name.
         o.version = true;
         return std::string();
     },
     [](const Options& o, std::vector<std::string>& args) {
         if (o.version) args.push_back("--version");
     },
     "show the version and exit",
     "Show the version and exit."},
};

// Gives parse.cpp the text of a speed for its messages, as kSpeed itself is visible only in this
// file.
std::string speedText(int speed) { return kSpeed.text(speed); }

// Counted from the table, so a new row needs no change here. It bounds the loops over the rows and
// sizes parseOptions' record of the options given, which is indexed by a row's place in the table.
const int kOptionRowCount = static_cast<int>(sizeof(kOptionRows) / sizeof(kOptionRows[0]));
