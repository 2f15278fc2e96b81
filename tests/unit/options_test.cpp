// The command line, as a table of cases.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/capture/output.h"
#include "runtime/options/options.h"
#include "runtime/options/page_settings.h"

namespace {

ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "nimbus-vale");
    return parseOptions(static_cast<int>(args.size()), args.data(), &kOutputProbe);
}

TEST(Options, AcceptedCommandLines) {
    // An existing directory of our own: /tmp itself is a mount point on many
    // machines, which a capture refuses.
    std::string existing = testing::TempDir() + "nimbus-vale-existing-XXXXXX";
    ASSERT_NE(mkdtemp(existing.data()), nullptr) << existing;
    struct Case {
        std::vector<const char*> args;
        bool smoothing, window;
        std::int32_t start, end;
        int fps;
        CaptureKind capture;
    } cases[] = {
        {{}, true, false, 0, -1, 60, CaptureKind::None},
        {{"--no-smooth"}, false, false, 0, -1, 60, CaptureKind::None},
        {{"--window", "--start", "12000"}, true, true, 12000, -1, 60, CaptureKind::None},
        // Unknown arguments are ignored before any seeking or capture option.
        {{"--fast", "x", "--no-smooth"}, false, false, 0, -1, 60, CaptureKind::None},
        {{"--capture", "/tmp/x.mkv", "--start", "1000", "--end", "2000"}, true, false, 1000, 2000, 60,
         CaptureKind::Video},
        {{"--capture", "/tmp/x.MP4"}, true, false, 0, -1, 60, CaptureKind::Video},
        {{"--capture", "/tmp/x.WebM"}, true, false, 0, -1, 60, CaptureKind::Video},
        {{"--capture", "/tmp/x.webm", "--fps", "30"}, true, false, 0, -1, 30, CaptureKind::Video},
        {{"--capture", "/tmp/x.mkv", "--jobs", "3"}, true, false, 0, -1, 60, CaptureKind::Video},
        {{"--capture", "/tmp/shot.png", "--start", "299500"}, true, false, 299500, -1, 60, CaptureKind::Shot},
        {{"--capture", existing.c_str()}, true, false, 0, -1, 60, CaptureKind::Directory},
        {{"--capture", "/tmp/new-frames/"}, true, false, 0, -1, 60, CaptureKind::Directory},
        {{"--start", "5", "--end", "5", "--capture", "/tmp/x.mkv"}, true, false, 5, 5, 60, CaptureKind::Video},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        ASSERT_EQ(r.error, "") << what;
        EXPECT_EQ(r.options.smoothing, c.smoothing) << what;
        EXPECT_EQ(r.options.window, c.window) << what;
        EXPECT_EQ(r.options.startMs, c.start) << what;
        EXPECT_EQ(r.options.endMs, c.end) << what;
        EXPECT_EQ(r.options.fps, c.fps) << what;
        EXPECT_EQ(r.options.capture, c.capture) << what;
    }
    rmdir(existing.c_str());
}

TEST(Options, OnlyAnExactNoSmoothClearsSmoothing) {
    struct Case {
        std::vector<const char*> args;  // the whole command line, program name first
        bool smooth;
    } cases[] = {
        {{"nimbus-vale"}, true},
        {{"nimbus-vale", "--no-smooth"}, false},
        {{"nimbus-vale", "x", "y", "--no-smooth"}, false},
        {{"nimbus-vale", "--no-smoothing"}, true},
        {{"nimbus-vale", "--no-smoot"}, true},
        {{"nimbus-vale", "-no-smooth"}, true},
        {{"--no-smooth"}, true},  // the program name is never an option
    };
    for (const Case& c : cases) {
        const ParseResult r = parseOptions(static_cast<int>(c.args.size()), c.args.data(), &kOutputProbe);
        ASSERT_EQ(r.error, "") << c.args.back();
        EXPECT_EQ(r.options.smoothing, c.smooth) << c.args.back();
    }
}

TEST(Options, RejectedCommandLines) {
    const std::vector<std::vector<const char*>> cases = {
        {"--capture", "/tmp/x.mkv", "--frobnicate"},  // unknown option after a capture option
        {"--start", "100", "-q"},
        {"--start", "-5"},
        {"--start", "abc"},
        {"--start", "12s"},
        {"--start"},
        {"--start", "300001"},
        {"--start", "99999999999999999999"},
        {"--capture", "/tmp/x.mkv", "--start", "2000", "--end", "1000"},
        {"--end", "1000"},  // --end without a capture
        {"--capture", "/tmp/x.mkv", "--fps", "0"},
        {"--capture", "/tmp/x.mkv", "--fps", "-1"},
        {"--capture", "/tmp/x.mkv", "--fps"},
        {"--capture"},
        {"--capture", ""},
        {"--capture", "/no/such/dir/x.mkv"},
        {"--capture", "/tmp/x.avi"},
        {"--capture", "/tmp/x.png", "--start", "10", "--end", "20"},
        {"--fixed-step", "0"},
        {"--capture", "/tmp/x.mkv", "--jobs", "0"},
        {"--capture", "/tmp/x.mkv", "--jobs", "many"},
        {"--controls", "--capture", "/tmp/x.png"},  // a capture takes no keys
        {"--capture", "/tmp/x.mkv", "--part", "0/3"},
        {"--capture", "/tmp/x.mkv", "--part", "4/3"},
        {"--capture", "/tmp/x.mkv", "--part", "3"},
        {"--capture", "/tmp/x.mkv", "--part", "1/"},
        {"--capture", "/tmp/x.mkv", "--part", "1/1001"},
        {"--capture", "/tmp/x.png", "--part", "1/2"},  // a screenshot is one frame
        {"--part", "1/2"},                              // a part of no capture
        {"--join", "/tmp/x.mkv"},                       // no part
        {"--join", "/tmp/x.mkv", "/tmp/a.mp4"},         // another container
        {"--join", "/tmp/x.png", "/tmp/a.png"},
        {"--join", "/tmp/joined/", "/tmp/a.mkv"},       // a directory joins directories
        {"--join", "/no/such/dir/x.mkv", "/tmp/a.mkv"},
        {"--capture", "/tmp/y.mkv", "--join", "/tmp/x.mkv", "/tmp/a.mkv"},
        {"--start", "1000", "--join", "/tmp/x.mkv", "/tmp/a.mkv"},
    };
    for (const auto& args : cases) {
        const ParseResult r = parse(args);
        std::string what;
        for (const char* a : args) what += std::string(a) + " ";
        EXPECT_NE(r.error, "") << what;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << what;
    }
}

// A row of a typed value (values.h): its limits are taken, a value just past
// them gets the rule's error, which states the range, and the manual states
// the same range wherever its text stands in for it.
TEST(Options, TypedValuesTakeTheirLimitsAndStateTheirRange) {
    const std::string manual = manualOptions();
    int typed = 0;
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (row.set == nullptr) continue;
        ++typed;
        const ValueRule& rule = *row.value;
        std::vector<long> good, bad;
        if (rule.kind == ValueKind::Choice) {
            good.assign(rule.choices, rule.choices + rule.choiceCount);
            bad = {rule.choices[0] - 1, rule.choices[rule.choiceCount - 1] + 1};
        } else {
            good = {rule.min, rule.max};
            bad = {rule.max + 1};
            if (rule.min > 0) bad.push_back(rule.min - 1);
        }
        auto parseWith = [&](long value) {
            const std::string text = rule.text(value);
            return parse({"--capture", "/tmp/x.mkv", row.name, text.c_str()});
        };
        for (const long v : good) EXPECT_EQ(parseWith(v).error, "") << row.name << " " << v;
        for (const long v : bad) {
            const std::string error = parseWith(v).error;
            EXPECT_EQ(error, rule.error(row.name)) << row.name << " " << v;
            EXPECT_NE(error.find(rule.range()), std::string::npos) << error;
        }
        if (std::string(row.manual).find("@RANGE@") != std::string::npos) {
            EXPECT_NE(manual.find(rule.range()), std::string::npos) << row.name;
        }
    }
    EXPECT_GE(typed, 7) << "--msaa, --start, --end, --fps, --speed, --jobs and --fixed-step are typed rows";
}

// --speed X: thousandths, from a quarter to four times, written back as given.
TEST(Options, SpeedIsAFactorToThreeDecimals) {
    struct Case {
        const char* text;
        int speed;  // 0: refused
    } cases[] = {
        {"1", 1000}, {"0.5", 500}, {"0.25", 250}, {"4", 4000}, {"1.125", 1125}, {"2.50", 2500}, {"0.249", 0},
        {"4.001", 0}, {"0.2", 0},  {"1.2345", 0}, {".5", 0},   {"1.", 0},     {"-1", 0},     {"1e0", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        const ParseResult r = parse({"--speed", c.text});
        if (c.speed == 0) {
            EXPECT_EQ(r.error, "--speed needs a speed factor from 0.25 to 4, to three decimals") << c.text;
            continue;
        }
        EXPECT_EQ(r.error, "") << c.text;
        EXPECT_EQ(r.options.speed, c.speed) << c.text;
        EXPECT_EQ(frameGrid(r.options).speed(), c.speed);
    }
    EXPECT_EQ(speedText(500), "0.5");
    EXPECT_EQ(speedText(1125), "1.125");
    EXPECT_EQ(speedText(4000), "4");
    // The demo's clock counts milliseconds: no more frames than that.
    EXPECT_EQ(parse({"--capture", "/tmp/x.mkv", "--fps", "250", "--speed", "0.25"}).error, "");
    EXPECT_EQ(parse({"--capture", "/tmp/x.mkv", "--fps", "251", "--speed", "0.25"}).error,
              "--fps 251 at --speed 0.25: more frames than milliseconds of the demo; at most 250 frames per second "
              "at that speed");
}

TEST(Options, OutputSizeAndMultisampling) {
    struct Case {
        std::vector<const char*> args;
        std::int32_t width, height;
        bool native;
        int msaa;
    } cases[] = {
        // Full screen fills the desktop unless a size is given; a window and a
        // capture keep 640x480.
        {{}, 640, 480, true, 0},
        {{"--start", "60000", "--controls"}, 640, 480, true, 0},
        {{"--size", "640x480"}, 640, 480, false, 0},
        {{"--window"}, 640, 480, false, 0},
        {{"--capture", "/tmp/x.mp4"}, 640, 480, false, 0},
        {{"--size", "1920x1080"}, 1920, 1080, false, 0},
        {{"--window", "--size", "1441x1080"}, 1441, 1080, false, 0},  // odd sizes play
        {{"--size", "native", "--msaa", "8"}, 640, 480, true, 8},
        {{"--size", "16x16384"}, 16, 16384, false, 0},
        {{"--capture", "/tmp/x.mp4", "--size", "3840x2160"}, 3840, 2160, false, 0},
        {{"--capture", "/tmp/shot.png", "--size", "1921x1081"}, 1921, 1081, false, 0},  // a PNG may be odd
        {{"--capture", "/tmp/frames/", "--size", "1281x961", "--msaa", "2"}, 1281, 961, false, 2},
        {{"--size", "800x600", "--size", "1024x768"}, 1024, 768, false, 0},  // the last one holds
    };
    for (const Case& c : cases) {
        std::string what;
        for (const char* a : c.args) what += std::string(a) + " ";
        const ParseResult r = parse(c.args);
        ASSERT_EQ(r.error, "") << what;
        EXPECT_EQ(r.options.width, c.width) << what;
        EXPECT_EQ(r.options.height, c.height) << what;
        EXPECT_EQ(r.options.nativeSize, c.native) << what;
        // A size asked for is drawn whatever the GL; the default may give way to a software GL.
        EXPECT_EQ(r.options.sizeGiven, std::find(c.args.begin(), c.args.end(), std::string("--size")) != c.args.end())
            << what;
        EXPECT_EQ(r.options.msaa, c.msaa) << what;
    }

    // Each bad value is refused with a line that names what was wrong.
    const struct {
        std::vector<const char*> args;
        const char* says;
    } bad[] = {
        {{"--size", "abc"}, "WIDTHxHEIGHT"},
        {{"--size"}, "WIDTHxHEIGHT"},
        {{"--size", "1920x"}, "WIDTHxHEIGHT"},
        {{"--size", "x1080"}, "WIDTHxHEIGHT"},
        {{"--size", "1920X1080"}, "WIDTHxHEIGHT"},
        {{"--size", "-640x480"}, "WIDTHxHEIGHT"},
        {{"--size", "1920x1080x2"}, "WIDTHxHEIGHT"},
        {{"--size", "0x0"}, "from 16 to 16384"},
        {{"--size", "15x480"}, "from 16 to 16384"},
        {{"--size", "100000x100000"}, "from 16 to 16384"},
        {{"--size", "16385x100"}, "from 16 to 16384"},
        {{"--size", "640x99999999999999999999"}, "from 16 to 16384"},
        {{"--capture", "/tmp/x.mp4", "--size", "1921x1080"}, "even"},
        {{"--capture", "/tmp/x.webm", "--size", "1920x1081"}, "even"},
        {{"--capture", "/tmp/x.mkv", "--size", "native"}, "native"},
        {{"--window", "--size", "native"}, "native"},
        {{"--msaa", "3"}, "2, 4, 8 or 16"},
        {{"--msaa", "0"}, "2, 4, 8 or 16"},
        {{"--msaa", "32"}, "2, 4, 8 or 16"},
        {{"--msaa"}, "2, 4, 8 or 16"},
    };
    for (const auto& c : bad) {
        std::string what;
        for (const char* a : c.args) what += std::string(a) + " ";
        const ParseResult r = parse(c.args);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << what << "-> " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << what;
    }
}

TEST(Options, ControlsAreOffUnlessAsked) {
    EXPECT_FALSE(parse({"--window", "--start", "5000"}).options.controls);
    const ParseResult r = parse({"--window", "--controls", "--start", "5000"});
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.options.controls);
    EXPECT_TRUE(r.options.window);
}

TEST(Options, UnwritableOutputIsRejected) {
    // Under a file, not a directory: nobody can write there.
    EXPECT_NE(parse({"--capture", "/etc/passwd/x.mkv"}).error, "");
    EXPECT_NE(parse({"--capture", "/etc/passwd/frames/"}).error, "");
    // A device or a pipe is never replaced by a capture's file. The pipe lies in a
    // directory of this run's own, so runs at the same time never share it.
    std::string dir = testing::TempDir() + "nimbus-vale-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr) << dir;
    const std::string fifo = dir + "/fifo.mkv";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(parse({"--capture", fifo.c_str()}).error, "");
    unlink(fifo.c_str());
    rmdir(dir.c_str());
    // A directory given as a video file.
    EXPECT_NE(parse({"--capture", "/tmp/"}).options.capture, CaptureKind::Video);
    if (geteuid() != 0) {
        // Permissions, for a user who is not root.
        EXPECT_NE(parse({"--capture", "/x.mkv"}).error, "");
        EXPECT_NE(parse({"--capture", "/etc/passwd"}).error, "");
    }
}

// Outputs a capture would only fail on at its end, after rendering: each is
// refused at once, in one line that says what is wrong.
TEST(Options, OutputsACaptureCannotFinishAreRefusedUpFront) {
    const std::string dir = testing::TempDir() + "nimbus-vale-outputs/";
    mkdir(dir.c_str(), 0700);
    const std::string plain = dir + "plain";
    std::FILE* f = std::fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string longest = dir + std::string(255 - besideNameExtra() - 4, 'a') + ".mkv";  // just fits
    const std::string tooLong = dir + std::string(256 - besideNameExtra() - 4, 'a') + ".mkv";
    const std::string parts = dir + "p1.mkv";
    const std::string lineBreak = dir + "a\nb.mkv";
    const std::string lineBreakDir = dir + "a\nb/";
    const struct {
        std::vector<std::string> args;
        const char* says;  // nullptr: accepted
    } cases[] = {
        {{"--capture", "."}, "a name of its own"},
        {{"--capture", "./"}, "a name of its own"},
        {{"--capture", ".."}, "a name of its own"},
        {{"--capture", "/"}, "a name of its own"},
        {{"--capture", dir + "."}, "a name of its own"},
        {{"--capture", dir + ".."}, "a name of its own"},
        {{"--join", "/", dir}, "a name of its own"},
        {{"--capture", dir}, nullptr},  // a directory named by its path
        {{"--capture", plain + "/"}, "is a file, not a directory"},
        {{"--join", plain + "/", dir}, "is a file, not a directory"},
        {{"--capture", longest}, nullptr},
        {{"--capture", tooLong}, "too long"},
        {{"--capture", dir + std::string(300, 'b') + "/"}, "too long"},
        {{"--capture", lineBreak}, "line break"},  // stretches, as many as the cores
        {{"--capture", lineBreak, "--jobs", "2"}, "line break"},
        {{"--capture", lineBreak, "--jobs", "1"}, nullptr},  // one process takes any name
        {{"--capture", lineBreakDir}, nullptr},              // so do a directory's stretches
        {{"--join", parts, lineBreak}, "line break"},        // ffmpeg's list of parts
        {{"--join", lineBreak, parts}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args;
        std::string what;
        for (const std::string& a : c.args) {
            args.push_back(a.c_str());
            what += a + " ";
        }
        const std::string error = parse(args).error;
        if (c.says == nullptr) {
            EXPECT_EQ(error, "") << what;
        } else {
            EXPECT_NE(error.find(c.says), std::string::npos) << what << "-> " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << what << "-> " << error;
        }
    }
    // A mount point, when the machine has one to try (a tmpfs at /dev/shm).
    struct stat shm = {}, dev = {};
    if (stat("/dev/shm", &shm) == 0 && stat("/dev", &dev) == 0 && shm.st_dev != dev.st_dev) {
        EXPECT_NE(parse({"--capture", "/dev/shm/"}).error.find("mount point"), std::string::npos);
    }
    unlink(plain.c_str());
    rmdir(dir.c_str());
}

TEST(Options, SuffixesMatchInAnyLetterCase) {
    EXPECT_TRUE(endsWithIgnoringCase("clip.WebM", ".webm"));
    EXPECT_TRUE(endsWithIgnoringCase(".png", ".png"));
    EXPECT_FALSE(endsWithIgnoringCase("png", ".png"));
    EXPECT_FALSE(endsWithIgnoringCase("clip.webm.txt", ".webm"));
}

TEST(Options, HelpListsEveryOption) {
    const std::string help = usageText();
    for (const char* o : {"--no-smooth", "--window", "--controls", "--start", "--capture", "--end", "--fps", "--fixed-step", "--jobs", "--help",
                          "--version", "--size", "--msaa", "--part", "--join"}) {
        EXPECT_NE(help.find(o), std::string::npos) << o;
    }
}

// A stretch of a parallel capture gets its options as arguments made from the
// parsed ones: every option --help lists must come through that unchanged.
TEST(Options, EveryOptionRoundTripsThroughItsArguments) {
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"--no-smooth", "--window", "--start", "12000", "--fixed-step", "20"},
        {"--controls", "--start", "299999"},
        {"--help"},
        {"--version"},
        {"--capture", "/tmp/x.webm", "--start", "1000", "--end", "2000", "--fps", "25", "--jobs", "3"},
        {"--capture", "/tmp/frames/", "--speed", "0.25", "--fps", "250"},
        {"--speed", "1.5", "--fixed-step", "10"},
        {"--capture", "/tmp/x.mkv", "--fps", "60", "--end", "0"},
        {"--capture", "/tmp/frames/", "--no-smooth"},
        {"--capture", "/tmp/shot.png", "--start", "5"},
        {"--capture", "/tmp/x.mp4", "--size", "1920x1080", "--msaa", "4"},
        {"--size", "native", "--msaa", "16"},
        {"--capture", "/tmp/x.mkv", "--part", "2/7", "--jobs", "2"},
        {"--capture", "/tmp/x.mov", "--no-music"},
        {"--join", "/tmp/x.mkv", "/tmp/a.mkv", "/tmp/b.mkv"},
        {"-h", "--msaa", "2"},
        {"--join", "/tmp/joined/", "/tmp", "/"},
    };
    std::string given;  // every option some case gives
    for (const auto& args : cases) {
        std::string what;
        for (const char* a : args) what += std::string(a) + " ";
        given += what;
        const ParseResult first = parse(args);
        ASSERT_EQ(first.error, "") << what;
        const std::vector<std::string> serialised = optionArguments(first.options);
        std::vector<const char*> again;
        std::string serialisedText;
        for (const std::string& a : serialised) {
            again.push_back(a.c_str());
            serialisedText += a + " ";
        }
        // Each option given that changes a value appears in the arguments.
        for (const char* a : args) {
            const bool isDefault = std::string(a) == "--fps" && first.options.fps == Options().fps;
            if (a[0] == '-' && !isDefault) {
                EXPECT_NE(serialisedText.find(a), std::string::npos) << what << "-> " << serialisedText;
            }
        }
        const ParseResult second = parse(again);
        ASSERT_EQ(second.error, "") << serialisedText;
        const Options& a = first.options;
        const Options& b = second.options;
        EXPECT_EQ(optionArguments(b), serialised) << what;
        EXPECT_EQ(a.smoothing, b.smoothing) << what;
        EXPECT_EQ(a.window, b.window) << what;
        EXPECT_EQ(a.controls, b.controls) << what;
        EXPECT_EQ(a.help, b.help) << what;
        EXPECT_EQ(a.version, b.version) << what;
        EXPECT_EQ(a.startMs, b.startMs) << what;
        EXPECT_EQ(a.endMs, b.endMs) << what;
        EXPECT_EQ(a.fps, b.fps) << what;
        EXPECT_EQ(a.speed, b.speed) << what;
        EXPECT_EQ(a.jobs, b.jobs) << what;
        EXPECT_EQ(a.fixedStepMs, b.fixedStepMs) << what;
        EXPECT_EQ(a.capture, b.capture) << what;
        EXPECT_EQ(a.captureOut, b.captureOut) << what;
        EXPECT_EQ(a.width, b.width) << what;
        EXPECT_EQ(a.height, b.height) << what;
        EXPECT_EQ(a.nativeSize, b.nativeSize) << what;
        EXPECT_EQ(a.msaa, b.msaa) << what;
        EXPECT_EQ(a.partIndex, b.partIndex) << what;
        EXPECT_EQ(a.partCount, b.partCount) << what;
        EXPECT_EQ(a.music, b.music) << what;
        EXPECT_EQ(a.joinOut, b.joinOut) << what;
        EXPECT_EQ(a.joinParts, b.joinParts) << what;
    }
    // A new row needs a case above, so its round trip is tested.
    for (int i = 0; i < kOptionRowCount; ++i) {
        const std::string option = kOptionRows[i].name;
        EXPECT_NE(given.find(option + " "), std::string::npos) << option << " has no round-trip case";
    }
}

// Each row with a value it accepts on its own, for the tests of the table's columns.
std::vector<const char*> sampleOf(const OptionRow& row) {
    static const struct {
        const char* name;
        std::vector<const char*> args;
    } samples[] = {
        {"--size", {"--size", "800x600"}},     {"--msaa", {"--msaa", "4"}},
        {"--start", {"--start", "1000"}},      {"--capture", {"--capture", "/tmp/x.mkv"}},
        {"--end", {"--end", "1000"}},          {"--fps", {"--fps", "30"}},
        {"--speed", {"--speed", "0.5"}},
        {"--jobs", {"--jobs", "4"}},           {"--part", {"--part", "1/2"}},
        {"--fixed-step", {"--fixed-step", "20"}},
        {"--join", {"--join", "/tmp/x.mkv", "/tmp/a.mkv"}},
    };
    for (const auto& s : samples) {
        if (std::string(s.name) == row.name) return s.args;
    }
    EXPECT_EQ(row.values, OptionValues::None) << row.name << " takes a value: give it a sample";
    return {row.name};
}

// The strict column: after a strict row an unknown option is an error, after
// any other it is ignored, as a launcher's extra words are.
TEST(Options, UnknownArgumentsAreErrorsOnlyAfterAStrictOption) {
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (row.values == OptionValues::Rest) continue;  // what follows is its own
        std::vector<const char*> args = sampleOf(row);
        const std::string before = parse(args).error;
        args.push_back("--frobnicate");
        const std::string after = parse(args).error;
        if (row.strict) {
            EXPECT_EQ(after, "unknown option --frobnicate (see --help)") << row.name;
        } else {
            EXPECT_EQ(after, before) << row.name;
        }
    }
    EXPECT_EQ(parse({"--frobnicate", "--start", "1000"}).error, "");  // before it, ignored
}

// The join column: an option before --join is refused, naming itself, unless
// the join takes it; the join's own checks still come after.
TEST(Options, OptionsAJoinCannotHonourAreRefused) {
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        if (row.values == OptionValues::Rest) continue;
        std::vector<const char*> args = sampleOf(row);
        args.insert(args.end(), {"--join", "/tmp/x.mkv", "/tmp/a.mkv"});
        const std::string error = parse(args).error;
        if (row.joinRefusal != nullptr) {
            EXPECT_NE(error.find(std::string("not ") + row.name + ": "), std::string::npos) << row.name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << row.name;
        } else {
            EXPECT_EQ(error, "") << row.name;
        }
    }
    // After --join every argument is a part, even one that looks like an option.
    EXPECT_EQ(parse({"--join", "/tmp/x.mkv", "/tmp/a.mkv", "--fps.mkv"}).error, "");
}

// --help reads well in a terminal: every line within 80 columns, every row's
// synopsis at the start of a line, its text from column 21.
TEST(Options, HelpHasALineForEveryRowWithin80Columns) {
    const std::string help = usageText();
    std::size_t longest = 0;
    for (std::size_t from = 0, to = 0; from < help.size(); from = to + 1) {
        to = help.find('\n', from);
        longest = std::max(longest, to - from);
    }
    EXPECT_LE(longest, 80u);
    for (int i = 0; i < kOptionRowCount; ++i) {
        const OptionRow& row = kOptionRows[i];
        std::string line = std::string("\n  ") + row.name;
        if (row.alias != nullptr) line += std::string(", ") + row.alias;
        if (row.argument != nullptr) line += std::string(" ") + row.argument;
        EXPECT_NE(help.find(line + "  "), std::string::npos) << row.name;
    }
    EXPECT_EQ(help.find('@'), std::string::npos) << "a stand-in left in --help";
}

// The manual's OPTIONS entries: one paragraph per row, in the table's order,
// with the stand-ins for the formats written out.
TEST(Options, ManualHasAnEntryForEveryRow) {
    const std::string manual = manualOptions();
    std::size_t at = 0;
    for (int i = 0; i < kOptionRowCount; ++i) {
        std::string name = kOptionRows[i].name;
        for (std::size_t h = name.find('-'); h != std::string::npos; h = name.find('-', h + 2)) name.insert(h, "\\");
        at = manual.find(".TP\n.B" , at);
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t tagEnd = manual.find('\n', at + 4);
        EXPECT_NE(manual.substr(at, tagEnd - at).find(" " + name), std::string::npos) << name;
        at = tagEnd;
    }
    EXPECT_EQ(manual.find(".TP\n.B", at), std::string::npos) << "more entries than rows";
    EXPECT_EQ(manual.find('@'), std::string::npos) << "a stand-in left in the manual";
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        EXPECT_NE(manual.find(kCaptureFormats[i].suffix), std::string::npos) << kCaptureFormats[i].suffix;
    }
}

// The formats table: every row is chosen by its suffix and named in --help
// (what else the command line takes from a row: formats_test.cpp).
TEST(Options, EveryCaptureFormatIsParsedAndListed) {
    const std::string help = usageText();
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        const CaptureFormat& f = kCaptureFormats[i];
        const std::string out = std::string("/tmp/clip") + f.suffix;
        EXPECT_EQ(parse({"--capture", out.c_str()}).options.capture, f.kind) << f.suffix;
        EXPECT_EQ(captureFormatFor("/tmp/CLIP" + std::string(f.suffix).substr(0, 2)), nullptr) << f.suffix;
        EXPECT_NE(help.find(f.suffix), std::string::npos) << f.suffix;
    }
}

}  // namespace

namespace {

PageSettings readPage(std::vector<const char*> args) {
    args.insert(args.begin(), "nimbus-vale");
    return readPageSettings(static_cast<int>(args.size()), args.data());
}

}  // namespace

// The web page's arguments: its address's settings read by the same rows as
// the native program's, with the same errors, and the page's own two modes.
TEST(Options, WebPageSettingsGoThroughTheTable) {
    struct Case {
        std::vector<const char*> args;
        std::string error;  // "" when taken
        std::int32_t start;
        bool still, smoothing;
        int timedFrames;
    } cases[] = {
        {{}, "", 0, false, true, 0},
        {{"--start", "5000"}, "", 5000, false, true, 0},
        {{"--start", "300000"}, "", 300000, false, true, 0},
        {{"--still", "5000"}, "", 5000, true, true, 0},
        {{"--still"}, "", 0, true, true, 0},
        {{"--still", "--start", "7000"}, "", 7000, true, true, 0},
        {{"--time-windows", "3"}, "", 0, false, true, 3},
        {{"--no-smooth", "--controls"}, "", 0, false, false, 0},
        {{"--start", "abc"}, "--start needs a time in milliseconds from 0 to 300000", 0, false, true, 0},
        {{"--start", "300001"}, "--start needs a time in milliseconds from 0 to 300000", 0, false, true, 0},
        {{"--still", "-5"}, "--start needs a time in milliseconds from 0 to 300000", 0, false, true, 0},
        {{"--start"}, "--start needs a time in milliseconds from 0 to 300000", 0, false, true, 0},
        {{"--time-windows", "0"}, "--time-windows needs a whole number of frames from 1 to 10000", 0, false, true, 0},
        {{"--fps", "30"}, "the web page takes no --fps", 0, false, true, 0},
        {{"--speed", "0.5"}, "", 0, false, true, 0},
        {{"--still", "5000", "--speed", "2"}, "", 5000, true, true, 0},
        {{"--speed", "5"}, "--speed needs a speed factor from 0.25 to 4, to three decimals", 0, false, true, 0},
        {{"--capture", "/tmp/x.mkv"}, "the web page takes no --capture", 0, false, true, 0},
        {{"--join", "/tmp/x.mkv", "/tmp/a.mkv"}, "the web page takes no --join", 0, false, true, 0},
        {{"--start", "1000", "--frobnicate"}, "unknown option --frobnicate (see --help)", 0, false, true, 0},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const char* a : c.args) what += std::string(a) + " ";
        const PageSettings s = readPage(c.args);
        EXPECT_EQ(s.error, c.error) << what;
        if (!c.error.empty()) continue;
        EXPECT_EQ(s.options.startMs, c.start) << what;
        EXPECT_EQ(s.still, c.still) << what;
        EXPECT_EQ(s.options.smoothing, c.smoothing) << what;
        EXPECT_EQ(s.timedFrames, c.timedFrames) << what;
    }
    // Without a probe the parser itself writes nothing either.
    const char* capture[] = {"nimbus-vale", "--capture", "/tmp/x.mkv"};
    EXPECT_EQ(parseOptions(3, capture, nullptr).error, "--capture: this build writes no files");
}
