// What a capture prints while it runs, on a terminal and into a log.
#include <gtest/gtest.h>

#include "runtime/capture/progress_report.h"

namespace {

TEST(ProgressReport, LogGetsALineAtMostEveryTenSeconds) {
    ProgressReport report(18000, false);
    int lines = 0;
    double lastLine = 0;
    // A frame every 10 ms for 95 s.
    for (int k = 1; k <= 9500; ++k) {
        const double now = k * 0.01;
        const std::string text = report.update(k, now);
        if (text.empty()) continue;
        ++lines;
        EXPECT_GE(now - lastLine, ProgressReport::kLineInterval - 1e-9) << text;
        lastLine = now;
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
    }
    EXPECT_EQ(lines, 9);
    ProgressReport early(100, false);
    EXPECT_EQ(early.update(50, 10.0), "nimbus-vale: 50 of 100 frames, 5.0 fps, about 0:10 left\n");
    // The last frame is told by the summary line alone.
    EXPECT_EQ(early.update(100, 25.0), "");
}

TEST(ProgressReport, TerminalBarRedrawsInPlaceAndEndsItsLine) {
    ProgressReport report(10, true);
    const std::string first = report.update(1, 0.5);
    EXPECT_EQ(first.rfind('\r', 0), 0u);
    EXPECT_NE(first.find("1/10 frames"), std::string::npos);
    EXPECT_EQ(report.update(2, 0.55), "");              // too soon
    EXPECT_NE(report.update(10, 0.56), "");             // but the end is always drawn
}

}  // namespace
