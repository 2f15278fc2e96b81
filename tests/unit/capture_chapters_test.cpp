// The chapters a video capture carries.
#include <gtest/gtest.h>

#include "assets/timeline_table.h"
#include "runtime/capture/chapters.h"

namespace {

TEST(CaptureChapters, OnePerWindowShownBackToBack) {
    struct Case {
        std::int32_t firstMs, endMs;
        std::vector<Chapter> expected;
    } cases[] = {
        // From the middle of the web grass into the monolith field.
        {140000, 200017, {{0, 21000, "web grass"}, {21000, 50000, "jellyfish"}, {50000, 60017, "monolith field"}}},
        // Inside one window.
        {170000, 171000, {{0, 1000, "jellyfish"}}},
        // The helices still draw at 100 s, but the cluster began last.
        {100000, 101000, {{0, 1000, "cluster"}}},
        // A window's first moment starts its chapter.
        {16000, 17001, {{0, 1000, "credits"}, {1000, 1001, "star burst"}}},
    };
    for (const Case& c : cases) {
        const std::vector<Chapter> chapters = captureChapters(c.firstMs, c.endMs);
        ASSERT_EQ(chapters.size(), c.expected.size()) << c.firstMs;
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            EXPECT_EQ(chapters[i].startMs, c.expected[i].startMs) << c.firstMs << " #" << i;
            EXPECT_EQ(chapters[i].endMs, c.expected[i].endMs) << c.firstMs << " #" << i;
            EXPECT_EQ(chapters[i].title, c.expected[i].title) << c.firstMs << " #" << i;
        }
    }
}

TEST(CaptureChapters, WholeDemoHasEveryWindowInOrder) {
    const std::vector<Chapter> chapters = captureChapters(0, 300017);
    ASSERT_EQ(chapters.size(), static_cast<std::size_t>(kTimelineLength));
    EXPECT_EQ(chapters.front().title, "credits");
    EXPECT_EQ(chapters.back().title, "galaxy");
    EXPECT_EQ(chapters.back().endMs, 300017);
    for (std::size_t i = 1; i < chapters.size(); ++i) EXPECT_EQ(chapters[i].startMs, chapters[i - 1].endMs);
}

TEST(CaptureChapters, MetadataEscapesTitles) {
    const std::string text = chapterMetadata({{0, 1500, "a=b;c"}});
    EXPECT_EQ(text, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=a\\=b\\;c\n");
}

}  // namespace
