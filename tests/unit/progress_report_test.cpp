// What a capture prints while it runs, on a terminal and into a log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/capture/progress.h"
#include "runtime/capture/progress_report.h"

namespace {

// What `run` writes on stderr, with stderr a terminal (a pseudo-terminal) or
// a plain file.
template <class F>
std::string stderrOf(bool terminal, F run) {
    int master = -1, slave = -1;
    char name[] = "/tmp/nv_progress_XXXXXX";
    if (terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "openpty failed";
    } else {
        slave = mkstemp(name);
        unlink(name);
    }
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(slave, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[4096];
    const int from = terminal ? master : slave;
    if (!terminal) lseek(slave, 0, SEEK_SET);
    if (terminal) fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    if (terminal) close(master);
    close(slave);
    return text;
}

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
    // The first frame came after 2 s of start-up: the time left is reckoned
    // from the frames since (49 in 10 s), the rate over the whole (50 in 12 s).
    ProgressReport early(100, false);
    EXPECT_EQ(early.update(1, 2.0), "");
    EXPECT_EQ(early.update(50, 12.0), "nimbus-vale: 50 of 100 frames, 4.2 fps, about 0:10 left\n");
    // The last frame is told by the summary line alone.
    EXPECT_EQ(early.update(100, 25.0), "");
}

TEST(ProgressReport, NoEstimateBeforeFramesHaveGoneBy) {
    // The first frame after 2.5 s of start-up says nothing of the rate; nor
    // do the frames of the next 2 s.
    ProgressReport report(18001, true);
    const std::string first = report.update(1, 2.5);
    EXPECT_NE(first.find("1/18001 frames"), std::string::npos) << first;
    EXPECT_EQ(first.find("fps"), std::string::npos) << first;
    EXPECT_EQ(first.find("left"), std::string::npos) << first;
    EXPECT_EQ(report.update(200, 4.0).find("left"), std::string::npos);
    // 2.1 s after the first frame: 399 more frames, 17 601 to go at 190 a second.
    const std::string later = report.update(400, 4.6);
    EXPECT_NE(later.find("87.0 fps  1:33 left"), std::string::npos) << later;
}

TEST(ProgressReport, TerminalBarRedrawsInPlaceAndEndsItsLine) {
    ProgressReport report(10, true);
    const std::string first = report.update(1, 0.5);
    EXPECT_EQ(first.rfind('\r', 0), 0u);
    EXPECT_NE(first.find("1/10 frames"), std::string::npos);
    EXPECT_EQ(report.update(2, 0.55), "");              // too soon
    EXPECT_NE(report.update(10, 0.56), "");             // but the end is always drawn
}

TEST(Progress, TheSummaryGivesTheFinalBarsRateAndThenTheFinishingTime) {
    const std::string text = stderrOf(true, [] {
        Progress progress(3, "out.mkv");
        for (int i = 0; i < 3; ++i) progress.frameDone();
        // The output's end takes a while after the last frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        progress.finish(CaptureEnd::Complete, 3, "out.mkv", false);
    });
    const std::size_t bar = text.rfind("3/3 frames  ");
    const std::size_t summary = text.find("nimbus-vale: captured 3 of 3 frames in ");
    ASSERT_NE(bar, std::string::npos) << text;
    ASSERT_NE(summary, std::string::npos) << text;
    const std::string barFps = text.substr(bar + 12, text.find(" fps", bar) - bar - 12);
    // The total, then its two shares: the frames, and the finishing after them.
    double total = 0, drawing = 0, finishing = 0;
    char fps[32] = "";
    ASSERT_EQ(std::sscanf(text.c_str() + summary,
                          "nimbus-vale: captured 3 of 3 frames in %lf s to out.mkv (drawing %lf s at %31s fps, then %lf s "
                          "finishing the output)",
                          &total, &drawing, fps, &finishing),
              4)
        << text;
    EXPECT_EQ(std::string(fps), barFps) << text;
    EXPECT_GE(finishing, 0.25) << text;
    EXPECT_NEAR(drawing + finishing, total, 0.11) << text;
    EXPECT_NE(text.find(" s finishing the output)", summary), std::string::npos) << text;
}

TEST(Progress, AStoppedCaptureWithStretchesSaysWhichFramesItKept) {
    const std::string text = stderrOf(false, [] {
        Progress progress(18001, "out.mkv");
        progress.framesDone(1897);
        progress.finish(CaptureEnd::Stopped, 1185, "out.mkv", false);
    });
    EXPECT_NE(text.find("nimbus-vale: stopped after 1185 of 18001 frames in "), std::string::npos) << text;
    EXPECT_NE(text.find(": kept frames 0\u20131184; 712 later frames drawn by other stretches were discarded\n"),
              std::string::npos)
        << text;
}

}  // namespace
