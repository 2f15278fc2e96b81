// The command line: the demo's own options and the capture and seeking options,
// as one table of rows (rows.cpp), read by the parser and its checks
// (parse.cpp) and written out as --help and the manual's entries (text.cpp).
// It touches no file itself: what the file system says of an output name it
// asks an OutputProbe, so the same table serves the web page, which has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "runtime/capture/formats.h"
#include "runtime/options/values.h"
#include "runtime/play/frame_timing.h"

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
    int speed = kNormalSpeed;     // --speed X, in demo ms per second (thousandths of X)
    int jobs = 0;                 // --jobs N: capture processes side by side; 0: chosen from the cores
    std::uint32_t fixedStepMs = 0;  // --fixed-step MS; 0: the real clock
    CaptureKind capture = CaptureKind::None;
    std::string captureOut;       // --capture OUT
    int partIndex = 0;            // --part K/N: part K (1 ... N) of the capture's N parts
    int partCount = 0;            // 0: the whole capture
    bool music = true;            // "--no-music" clears it: a capture with a silent soundtrack
    std::string joinOut;          // --join OUT PART...: the whole, put together from its parts
    std::vector<std::string> joinParts;
};

// The frame grid of a run with these options: --fps frames a second at
// --speed (a capture's, and the grid a seek replays the history on), or for a
// video whose format keeps only some rates the fastest of them up to --fps.
FrameTiming frameGrid(const Options& options);

// A speed as --speed takes it: 500 is "0.5".
std::string speedText(int speed);

// The most parts --part splits a capture into.
constexpr int kMaxParts = 1000;

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is usable
};

// How many of the arguments after an option are its value.
enum class OptionValues {
    None,  // a switch
    One,   // the next argument, given or not (its parser says what is missing)
    Rest,  // every argument after it (--join OUT PART...)
};

// The arguments after an option on the command line.
struct FollowingArguments {
    const char* const* args;
    int count;
    const char* first() const { return count > 0 ? args[0] : nullptr; }
};

// One row per option: everything the program knows of it. The parser, the
// arguments a capture hands to its stretches, --help and the manual page's
// OPTIONS section are all read from these rows, so a new option is one row.
struct OptionRow {
    const char* name;      // "--size"
    const char* alias;     // another spelling ("-h"), or nullptr
    const char* argument;  // its value as --help and the manual name it ("WxH"), or nullptr
    OptionValues values;
    // From this option on, an unknown argument that looks like an option is an
    // error: it may be a mistyped value of a capture, which must not run on
    // without it. Before it, unknown arguments are ignored (a launcher's words).
    bool strict;
    // Why --join refuses it, given before --join: a join copies its parts and
    // renders no picture, so most options would change nothing. nullptr: --join
    // takes it (it acts before any join: --help, --version).
    const char* joinRefusal;
    // What its value may be, for an option of one of the kinds in values.h
    // (nullptr for a switch or a value of its own form): the range its
    // --help and manual text state where they say "@RANGE@", and its error.
    const ValueRule* value;
    // Keeps a value `value` read for the row (nullptr: the row reads its own with `parse`).
    void (*set)(Options& o, long value);
    // Reads the option's value into `o`: "" when fine, else the one-line error.
    std::string (*parse)(Options& o, FollowingArguments after);
    // Appends the arguments that give back o's value; nothing while o holds the default.
    void (*arguments)(const Options& o, std::vector<std::string>& args);
    // --help's text: lines break at each \n, and any line too long for 80
    // columns is wrapped. "@SOUND@", "@SILENT@", "@PARTS@" and "@SHOT@" stand
    // for the formats table's suffixes of videos with sound, of videos
    // without, of videos made in parts and of the screenshot; "@RANGE@" for
    // the range of the row's value.
    const char* help;
    // The body of the manual page's OPTIONS entry, in roff, with the same stand-ins.
    const char* manual;
};

extern const OptionRow kOptionRows[];
extern const int kOptionRowCount;

// The row `argument` names (by its name or alias); nullptr for none.
const OptionRow* optionRowFor(const char* argument);

// What the parser asks the file system about the output a capture or a join
// names. The native program's answers are capture/output.cpp's (kOutputProbe).
struct OutputProbe {
    bool (*isDirectory)(const std::string& path);
    // Why a capture of `kind` cannot put its result at `path` (the name as
    // given, without trailing slashes), as the end of one line; "" when it can.
    std::string (*problem)(const std::string& path, CaptureKind kind);
};

// Reads the arguments after the program name. Arguments the demo does not know
// are ignored, as the demo always did, unless they look like options and come
// after a strict option (the seeking and capture ones): then they are an error.
// Without a probe (a build that writes no files, the web page) --capture and
// --join are refused.
ParseResult parseOptions(int argc, const char* const* argv, const OutputProbe* probe);

// The sizes --size takes, each way.
constexpr std::int32_t kMinOutputSide = 16;
constexpr std::int32_t kMaxOutputSide = 16384;

// The arguments that parse back to `options` (the program name not included):
// how a capture hands its options to the processes that render its stretches.
std::vector<std::string> optionArguments(const Options& options);

// The text of --help.
std::string usageText();

// The OPTIONS entries of the manual page (roff: a .TP paragraph per row).
std::string manualOptions();
