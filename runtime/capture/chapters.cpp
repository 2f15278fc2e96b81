/*
 * Turns timeline windows into chapters that follow each other without gaps, and writes them as
 * ffmpeg metadata. Every overload ends in the one that takes millisecond bounds and a table, which
 * sorts the windows and clips them to the capture. The FrameTiming overload then converts its demo
 * offsets to output time.
 */
#include "runtime/capture/chapters.h"

#include <algorithm>

#include "assets/timeline_table.h"

std::vector<Chapter> captureChapters(std::int32_t firstMs, std::int32_t endMs) {
    return captureChapters(firstMs, endMs, kWindowTimes, kTimelineLength);
}

std::vector<Chapter> captureChapters(const FrameTiming& timing) {
    return captureChapters(timing, kWindowTimes, kTimelineLength);
}

std::vector<Chapter> captureChapters(const FrameTiming& timing, const WindowTimes* windows, int count) {
    const std::int32_t firstMs = timing.startDemoMs();
    std::vector<Chapter> chapters = captureChapters(firstMs, timing.endDemoMs(), windows, count);
    for (Chapter& c : chapters) {
        // Chapter times are offsets from firstMs, which is added back because outputOffsetMs is
        // given a demo time.
        c.startMs = timing.outputOffsetMs(firstMs + c.startMs);
        c.endMs = timing.outputOffsetMs(firstMs + c.endMs);
    }
    // The last ends with the output's last frame.
    if (!chapters.empty()) chapters.back().endMs = timing.outputSpanMs(timing.frames());
    return chapters;
}

std::vector<Chapter> captureChapters(std::int32_t firstMs, std::int32_t endMs, const WindowTimes* table, int count) {
    std::vector<const WindowTimes*> windows;
    for (int i = 0; i < count; ++i) windows.push_back(&table[i]);
    std::stable_sort(windows.begin(), windows.end(),
                     [](const WindowTimes* a, const WindowTimes* b) { return a->window.start < b->window.start; });
    std::vector<Chapter> chapters;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::int32_t next = i + 1 < windows.size() ? windows[i + 1]->window.start : endMs;
        const std::int32_t from = std::max(windows[i]->window.start, firstMs);
        const std::int32_t to = std::min(next, endMs);
        // With windows at 0, 10000 and 20000 and a capture from 12000 to 25000, the first is
        // dropped (12000 to 10000), and the others become 0 to 8000 and 8000 to 13000. Of windows
        // with the same start only the last in table order can remain.
        if (from < to) chapters.push_back({from - firstMs, to - firstMs, windows[i]->name});
    }
    // The first chapter also holds what comes before its window.
    if (!chapters.empty()) chapters.front().startMs = 0;
    return chapters;
}

std::string chapterMetadata(const std::vector<Chapter>& chapters) {
    std::string text = ";FFMETADATA1\n";
    for (const Chapter& c : chapters) {
        text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(c.startMs) + "\nEND=" + std::to_string(c.endMs) +
                "\ntitle=";
        for (char ch : c.title) {
            // These characters have a meaning in the metadata format, so "a=b" is written as
            // "a\=b".
            if (ch == '=' || ch == ';' || ch == '#' || ch == '\\' || ch == '\n') text += '\\';
            text += ch;
        }
        text += '\n';
    }
    return text;
}
