// The formats table's rows hold together, and the command line obeys each
// row's sound, parts and frame-rate rule: every row is read from the table,
// so a new row is checked without being named here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/capture/formats.h"
#include "runtime/capture/output.h"
#include "runtime/options/options.h"

namespace {

ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "nimbus-vale");
    return parseOptions(static_cast<int>(args.size()), args.data(), &kOutputProbe);
}

// What the capture, the stretches and the join take from a row, consistent.
TEST(Formats, RowsHoldTogether) {
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        const CaptureFormat& f = kCaptureFormats[i];
        SCOPED_TRACE(f.suffix);
        if (f.kind == CaptureKind::Shot) {
            EXPECT_EQ(f.pieces, PieceJoin::None);
            EXPECT_FALSE(f.parts);
            continue;
        }
        EXPECT_FALSE(splitArguments(f.videoCodec).empty());
        // A join of parts copies them, with the tag their container keeps.
        if (f.parts) {
            EXPECT_EQ(f.pieces, PieceJoin::StreamCopy);
        }
        // A join that encodes again has the pieces' width only as pictures:
        // one set of arguments must serve every width.
        if (f.pieces == PieceJoin::Reencode) {
            EXPECT_STREQ(f.videoCodecOddWidth, "");
        }
        EXPECT_EQ(captureFormatOfContent(f.probedFormat, f.probedCodecs), &f);
        // What ffprobe reads of a file without sound is the picture's codec alone.
        EXPECT_EQ(std::string(f.probedCodecs).find(' ') != std::string::npos, hasSound(f));
    }
}

// Each row's rate rule: a rate it keeps stays, any other becomes the fastest
// kept rate below it, which the rule keeps in turn. GIF's delays are whole
// hundredths of a second and browsers slow one of a hundredth to a tenth.
TEST(Formats, RateRules) {
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        const CaptureFormat& f = kCaptureFormats[i];
        SCOPED_TRACE(f.suffix);
        for (int fps = 1; fps <= 1000; ++fps) {
            const int made = captureRate(f, fps);
            ASSERT_GE(made, 1);
            ASSERT_LE(made, fps);
            ASSERT_EQ(captureRate(f, made), made);
            if (f.rate == RateRule::Any) {
                ASSERT_EQ(made, fps);
            }
            for (int between = made + 1; between <= fps; ++between) ASSERT_NE(captureRate(f, between), between);
        }
        EXPECT_EQ(rateRuleRates(f).empty(), f.rate == RateRule::Any);
    }
    const CaptureFormat& gif = *captureFormatFor("x.gif");
    struct Case {
        int asked, made;
    };
    for (const Case c : {Case{60, 50}, {50, 50}, {30, 25}, {24, 20}, {25, 25}, {15, 10}, {3, 2}, {1, 1}, {1000, 50},
                         {100, 50}}) {
        EXPECT_EQ(captureRate(gif, c.asked), c.made) << c.asked;
    }
    EXPECT_EQ(rateRuleRates(gif), "1, 2, 4, 5, 10, 20, 25 or 50 fps");
    const std::string note = rateChangeNote(gif, 60, 50);
    EXPECT_NE(note.find("50 fps, not 60"), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
}

// --part, --join and --no-music as each row says: parts only of a row that
// makes them, and no silent soundtrack asked of a format without sound. Each
// refusal is one line naming the format.
TEST(Formats, CommandLineObeysEachRow) {
    const std::string parts = partSuffixList();
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        const CaptureFormat& f = kCaptureFormats[i];
        if (f.kind != CaptureKind::Video) continue;
        SCOPED_TRACE(f.suffix);
        const std::string out = std::string("/tmp/clip") + f.suffix;
        const std::string part = std::string("/tmp/part") + f.suffix;
        const ParseResult inParts = parse({"--capture", out.c_str(), "--part", "1/2"});
        const ParseResult joined = parse({"--join", out.c_str(), part.c_str()});
        const ParseResult silent = parse({"--capture", out.c_str(), "--no-music"});
        EXPECT_EQ(inParts.error.empty(), f.parts) << inParts.error;
        EXPECT_EQ(joined.error.empty(), f.parts) << joined.error;
        EXPECT_EQ(parts.find(f.suffix) != std::string::npos, f.parts) << parts;
        EXPECT_EQ(silent.error.empty(), hasSound(f)) << silent.error;
        // The frame grid a capture runs on is the rate the row keeps.
        for (const char* fps : {"60", "30", "7"}) {
            const ParseResult r = parse({"--capture", out.c_str(), "--fps", fps});
            EXPECT_EQ(frameGrid(r.options).fps(), captureRate(f, std::atoi(fps))) << fps;
        }
        for (const ParseResult* r : {&inParts, &joined, &silent}) {
            if (r->error.empty()) continue;
            EXPECT_NE(r->error.find(f.suffix), std::string::npos) << r->error;
            EXPECT_EQ(r->error.find('\n'), std::string::npos) << r->error;
        }
        // Any row may run in pieces when they can be joined; a name with a
        // line break then cannot go through ffmpeg's list of pieces.
        const std::string broken = std::string("/tmp/a\nb") + f.suffix;
        EXPECT_EQ(parse({"--capture", broken.c_str()}).error.empty(), f.pieces == PieceJoin::None);
        EXPECT_EQ(parse({"--capture", broken.c_str(), "--jobs", "1"}).error, "");
    }
    const std::string gifParts = parse({"--capture", "/tmp/clip.gif", "--part", "1/2"}).error;
    EXPECT_EQ(gifParts, "--capture /tmp/clip.gif: a .gif is not made in parts (no join takes them); leave out --part, "
                        "or capture to a " + parts + " or a directory");
}

}  // namespace
