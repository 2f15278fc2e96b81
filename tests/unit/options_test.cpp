// The command line, as a table of cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/options.h"

namespace {

ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "nimbus-vale");
    return parseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, AcceptedCommandLines) {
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
        {{"--capture", "/tmp"}, true, false, 0, -1, 60, CaptureKind::Directory},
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
        const ParseResult r = parseOptions(static_cast<int>(c.args.size()), c.args.data());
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
    };
    for (const auto& args : cases) {
        const ParseResult r = parse(args);
        std::string what;
        for (const char* a : args) what += std::string(a) + " ";
        EXPECT_NE(r.error, "") << what;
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
    // A directory given as a video file.
    EXPECT_NE(parse({"--capture", "/tmp/"}).options.capture, CaptureKind::Video);
    if (geteuid() != 0) {
        // Permissions, for a user who is not root.
        EXPECT_NE(parse({"--capture", "/x.mkv"}).error, "");
        EXPECT_NE(parse({"--capture", "/etc/passwd"}).error, "");
    }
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
                          "--version"}) {
        EXPECT_NE(help.find(o), std::string::npos) << o;
    }
}

}  // namespace
