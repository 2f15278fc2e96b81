// The chapters a video capture carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "assets/timeline_table.h"
#include "runtime/capture/chapters.h"
#include "tests/unit/fixture_timeline.h"

namespace {

TEST(CaptureChapters, OnePerWindowShownBackToBack) {
    struct Case {
        std::int32_t firstMs, endMs;
        std::vector<Chapter> expected;
    } cases[] = {
        // From the middle of the first window into the third.
        {10000, 50017, {{0, 7000, "first"}, {7000, 30000, "second"}, {30000, 40017, "third"}}},
        // Inside one window.
        {20000, 21000, {{0, 1000, "second"}}},
        // The second window still draws at 40 100 ms, but the third began last.
        {40100, 41100, {{0, 1000, "third"}}},
        // A window's first moment starts its chapter.
        {16000, 17001, {{0, 1000, "first"}, {1000, 1001, "second"}}},
        // The whole run: every window in order, the last to the capture's end.
        {0, 300017, {{0, 17000, "first"}, {17000, 40000, "second"}, {40000, 300017, "third"}}},
    };
    for (const Case& c : cases) {
        const std::vector<Chapter> chapters = captureChapters(c.firstMs, c.endMs, fixture::kWindows, fixture::kLength);
        ASSERT_EQ(chapters.size(), c.expected.size()) << c.firstMs;
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            EXPECT_EQ(chapters[i].startMs, c.expected[i].startMs) << c.firstMs << " #" << i;
            EXPECT_EQ(chapters[i].endMs, c.expected[i].endMs) << c.firstMs << " #" << i;
            EXPECT_EQ(chapters[i].title, c.expected[i].title) << c.firstMs << " #" << i;
        }
    }
}

// In slow or fast motion each chapter starts where its window's first moment
// is shown, in the output's own time; the last ends with the last frame.
TEST(CaptureChapters, InTheOutputsTimeAtAnySpeed) {
    struct Case {
        int speed;
        std::vector<Chapter> expected;
    } cases[] = {
        {1000, {{0, 7000, "first"}, {7000, 30000, "second"}, {30000, 40100, "third"}}},
        {500, {{0, 14000, "first"}, {14000, 60000, "second"}, {60000, 80100, "third"}}},
        {2000, {{0, 3500, "first"}, {3500, 15000, "second"}, {15000, 20100, "third"}}},
    };
    for (const Case& c : cases) {
        const FrameTiming timing = FrameTiming(10, c.speed).over(10000, 50000);
        const std::vector<Chapter> chapters = captureChapters(timing, fixture::kWindows, fixture::kLength);
        ASSERT_EQ(chapters.size(), c.expected.size()) << c.speed;
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            EXPECT_EQ(chapters[i].startMs, c.expected[i].startMs) << c.speed << " #" << i;
            EXPECT_EQ(chapters[i].endMs, c.expected[i].endMs) << c.speed << " #" << i;
            EXPECT_EQ(chapters[i].title, c.expected[i].title) << c.speed << " #" << i;
        }
    }
}

// The capture's own chapters come from the timeline table: one per window, titled with its scene.
TEST(CaptureChapters, TheWholeDemoHasAChapterForEveryWindowOfTheTable) {
    const std::vector<Chapter> chapters = captureChapters(0, 300017);
    ASSERT_EQ(chapters.size(), static_cast<std::size_t>(kTimelineLength));
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const bool named = std::any_of(std::begin(kWindowTimes), std::end(kWindowTimes),
                                       [&](const WindowTimes& w) { return chapters[i].title == w.name; });
        EXPECT_TRUE(named) << chapters[i].title;
        if (i > 0) {
            EXPECT_EQ(chapters[i].startMs, chapters[i - 1].endMs);
        }
    }
    EXPECT_EQ(chapters.back().endMs, 300017);
}

TEST(CaptureChapters, MetadataEscapesTitles) {
    const std::string text = chapterMetadata({{0, 1500, "a=b;c"}});
    EXPECT_EQ(text, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=a\\=b\\;c\n");
}

}  // namespace
