// Parts of a capture: the tag that names their frames, the split they share
// with the stretches, and the order a join puts them in.
#include <gtest/gtest.h>

#include "runtime/capture/parts.h"
#include "runtime/capture/plan.h"

namespace {

// Four words separated by spaces: size, smoothing, msaa and version. The tag parser must take
// exactly these four, so the rejected tags below include one without the version and one with a
// word too many.
constexpr const char* kLook = "640x480 smooth msaa0 v1.0.0";
// Stands for a checksum: 64 lower-case hex digits. The same field with 63 digits, or with
// upper-case letters, is refused below.
const std::string kMusic(64, 'a');

TEST(CaptureParts, TagRoundTripsAndRejectsOtherText) {
    PartRange r;
    ASSERT_TRUE(parsePartTag(partTagText({8400, 11999, 60, kLook, kMusic}), r));
    EXPECT_EQ(r.first, 8400);
    EXPECT_EQ(r.last, 11999);
    EXPECT_EQ(r.fps, 60);
    EXPECT_EQ(r.look, kLook);
    EXPECT_EQ(r.music, kMusic);
    // The same r is parsed into again, so the music of the previous tag has to be overwritten
    // here.
    ASSERT_TRUE(parsePartTag(partTagText({0, 9, 10, kLook, kNoMusic}), r));
    EXPECT_EQ(r.music, kNoMusic);
    // This tag has no speed field, and its absence reads back as the normal speed.
    EXPECT_EQ(r.speed, kNormalSpeed);
    // The speed only where it is not the demo's own, so the tags of today's parts stay as they were.
    EXPECT_EQ(partTagText({0, 9, 10, kLook, kMusic}), "0 9 10 " + std::string(kLook) + " music:" + kMusic);
    // Speed is held in thousandths and written as a decimal factor, so 500 becomes 0.5. The field
    // sits between the fps and the look.
    EXPECT_EQ(partTagText({0, 9, 10, kLook, kMusic, 500}), "0 9 10 speed:0.5 " + std::string(kLook) + " music:" + kMusic);
    ASSERT_TRUE(parsePartTag(partTagText({0, 9, 10, kLook, kMusic, 2250}), r));
    EXPECT_EQ(r.speed, 2250);
    EXPECT_EQ(r.look, kLook);
    // Frame 9 at 10 fps is shown 900 ms into the output; at 2.25 times the speed that is 900 *
    // 2.25 = 2025 ms of the demo.
    EXPECT_EQ(partTiming(r).demoMs(9), 2025);
    const std::string m = " music:" + kMusic;
    // The first entries have too few fields. Those after them spoil a number: a last frame before
    // the first, a negative frame, an fps of zero, and digits with a letter behind them.
    for (const std::string& bad : std::vector<std::string>{std::string(), std::string("1 2"), std::string("1 2 3"), std::string("1 2 3 4"),
                                   "5 4 60 640x480 smooth msaa0 v1" + m, "-1 4 60 640x480 smooth msaa0 v1" + m,
                                   "1 2 0 640x480 smooth msaa0 v1" + m, "1 2 60x 640x480 smooth msaa0 v1" + m,
                                   std::string("a b c"), "1 2 60 640x480 blurry msaa0 v1" + m,
                                   "1 2 60 640x480 smooth msaa0" + m, "1 2 60 640x480 smooth msaa0 v1 x" + m,
                                   "1 2 60 0x480 smooth msaa0 v1" + m,
                                   // A part of a build before parts named their music, and music fields that are none.
                                   std::string("1 2 60 640x480 smooth msaa0 v1"), "1 2 60 640x480 smooth msaa0 v1 music:",
                                   "1 2 60 640x480 smooth msaa0 v1 music:" + kMusic.substr(1),
                                   "1 2 60 640x480 smooth msaa0 v1 music:" + std::string(64, 'A'),
                                   "1 2 60 640x480 smooth msaa0 v1 music:nothing",
                                   // Speeds out of the option's range, or no speed at all.
                                   "1 2 60 speed:5 640x480 smooth msaa0 v1" + m, "1 2 60 speed:0.1 640x480 smooth msaa0 v1" + m,
                                   "1 2 60 speed: 640x480 smooth msaa0 v1" + m, "1 2 60 speed:fast 640x480 smooth msaa0 v1" + m}) {
        EXPECT_FALSE(parsePartTag(bad, r)) << bad;
    }
}

TEST(CaptureParts, LookNamesEveryOptionThatChangesTheOutput) {
    Options o;
    const std::string plain = partLook(o);
    // Each copy departs from the defaults in one respect, so a look that left that option out
    // would equal the plain one and fail.
    Options sized = o, sharp = o, multi = o;
    sized.width = 320;
    sized.height = 240;
    sharp.smoothing = false;
    multi.msaa = 4;
    for (const Options& other : {sized, sharp, multi}) EXPECT_NE(partLook(other), plain);
    PartRange r;
    // The look is written by one function and checked by another; this ties the two, so that a
    // real look is accepted inside a tag.
    EXPECT_TRUE(parsePartTag(partTagText({0, 9, 10, partLook(multi), kNoMusic}), r));
}

TEST(CaptureParts, PartsAreTheStretchSplitAndCoverTheCapture) {
    const std::vector<std::int64_t> starts = splitByCost(FrameTiming(10).holding(1200, 1500), 3);
    // The first frame not yet covered. Each part must start exactly here, which rules out both
    // gaps and overlaps.
    std::int64_t next = 1200;
    for (int k = 1; k <= 3; ++k) {
        PartRange p;
        ASSERT_TRUE(partOfCapture(FrameTiming(10).holding(1200, 1500), k, 3, p));
        // Parts are numbered from 1, the split's starts from 0.
        EXPECT_EQ(p.first, starts[static_cast<std::size_t>(k - 1)]);
        EXPECT_EQ(p.first, next);
        EXPECT_EQ(p.fps, 10);
        next = p.last + 1;
    }
    // Both ends of a range are included, so the last part ends on frame 1500 and leaves 1501 as
    // the next.
    EXPECT_EQ(next, 1501);
    PartRange p;
    ASSERT_TRUE(partOfCapture(FrameTiming(10, 500).holding(2400, 3000), 2, 2, p));
    EXPECT_EQ(p.speed, 500);
    EXPECT_EQ(p.last, 3000);
    EXPECT_FALSE(partOfCapture(FrameTiming(60).holding(10, 12), 4, 4, p));  // three frames, four parts
}

TEST(CaptureParts, JoinOrderFollowsTheFramesAndRefusesGapsAndOverlaps) {
    std::vector<PartRange> parts = {{200, 299, 60, kLook, kMusic}, {0, 99, 60, kLook, kMusic}, {100, 199, 60, kLook, kMusic}};
    std::vector<std::string> paths = {"c", "a", "b"};
    // An empty string means success. The ranges and their paths are parallel lists, and both are
    // sorted in place by first frame.
    EXPECT_EQ(orderParts(parts, paths), "");
    EXPECT_EQ(paths, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parts.front().first, 0);
    // The text is only a fragment to be found in the error. A single missing frame is still
    // reported as a range: after 0 to 99, a part starting at 101 gives "frames 100 to 100".
    struct Case {
        std::vector<PartRange> parts;
        const char* says;
    } bad[] = {
        {{{0, 99, 60, kLook, kMusic}, {101, 199, 60, kLook, kMusic}}, "frames 100 to 100 are in no part"},
        {{{0, 99, 60, kLook, kMusic}, {99, 199, 60, kLook, kMusic}}, "holds frames that"},
        {{{0, 99, 60, kLook, kMusic}, {0, 99, 60, kLook, kMusic}}, "holds frames that"},
        {{{0, 99, 60, kLook, kMusic}, {100, 199, 30, kLook, kMusic}}, "fps"},
        {{{0, 99, 60, kLook, kMusic, 500}, {100, 199, 60, kLook, kMusic}}, "y is at --speed 1, x at 0.5"},
        {{{0, 99, 60, kLook, kMusic}, {100, 199, 60, "320x240 smooth msaa0 v1.0.0", kMusic}}, "other options"},
        {{{0, 99, 60, kLook, kMusic}, {100, 199, 60, kLook, kNoMusic}}, "without music"},
        {{{0, 99, 60, kLook, kMusic}, {100, 199, 60, kLook, std::string(64, 'b')}}, "music.xm bbbbbbbbbbbb"},
        // A part of another rate is named as such, never as a gap its other grid makes.
        {{{0, 99, 60, kLook, kMusic}, {200, 299, 60, kLook, kMusic}, {150, 199, 30, kLook, kMusic}}, "at 30 fps"},
    };
    // Not const, because orderParts takes the list to reorder it.
    for (Case& c : bad) {
        std::vector<std::string> names = {"x", "y", "z"};
        // One name for each part, since the two lists must match in length.
        names.resize(c.parts.size());
        const std::string error = orderParts(c.parts, names);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(CaptureParts, DirectoryTagCarriesEveryChecksumAndRefusesOtherText) {
    // Frames 10 to 12 are claimed but only one is listed: parsing reads the checksums given and
    // does not compare them with the range.
    const PartRange range = {10, 12, 10, kLook, kMusic};
    const FileSums sums = {{"soundtrack.wav", std::string(64, '1')}, {"frame_000010.png", std::string(64, '2')}};
    PartRange r;
    FileSums back;
    ASSERT_TRUE(parseDirectoryPart(directoryPartText(range, sums), r, back));
    // Comparing the tag texts checks the frames, fps, speed, look and music in one go.
    EXPECT_EQ(partTagText(r), partTagText(range));
    EXPECT_EQ(back, sums);
    // A valid first line, so that the entries built on it can fail only by their checksum line: no
    // sum, a sum too short, or no file name.
    const std::string tag = partTagText(range) + "\n";
    for (const std::string& bad : std::vector<std::string>{std::string(), "x\n", tag + "soundtrack.wav\n", tag + "frame_000010.png 12\n",
                                   tag + " " + std::string(64, '1') + "\n"}) {
        EXPECT_FALSE(parseDirectoryPart(bad, r, back)) << bad;
    }
}

}  // namespace
