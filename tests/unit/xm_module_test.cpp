// The module reader: header fields and the timing of the song's orders.
#include <gtest/gtest.h>

#include "runtime/audio/xm_module.h"
#include "song.h"
#include "xm_writer.h"

namespace {

// Three orders over two patterns: speed changes, a pattern break and a delay.
xm::Module smallModule() {
    xm::Module m;
    m.channels = 2;
    m.speed = 6;
    m.bpm = 125;  // 20 ms per tick
    m.orders = {0, 1, 0};
    xm::Pattern a(8, 2), b(16, 2);
    a.at(0, 1, 2).effect = 0x0F;
    a.at(0, 1, 2).param = 3;  // speed 3 from row 0: 60 ms rows
    a.at(4, 0, 2).effect = 0x0E;
    a.at(4, 0, 2).param = 0xE1;  // row 4 lasts twice as long
    b.at(0, 0, 2).effect = 0x0F;
    b.at(0, 0, 2).param = 150;  // BPM 150: 16.67 ms ticks
    b.at(1, 1, 2).effect = 0x0D;
    b.at(1, 1, 2).param = xm::patternBreakParam(2);  // next order, from its row 2
    m.patterns = {a, b};
    xm::Instrument silent;
    silent.name = "silent";
    m.instruments = {silent};
    return m;
}

TEST(XmModule, HeaderOfAWrittenModule) {
    const std::vector<std::uint8_t> bytes = xm::writeXm(smallModule());
    XmHeader h;
    std::string error;
    ASSERT_TRUE(readXmHeader(bytes.data(), bytes.size(), h, error)) << error;
    EXPECT_EQ(h.songLength, 3);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.patterns, 2);
    EXPECT_EQ(h.tempo, 6);
    EXPECT_EQ(h.bpm, 125);
    EXPECT_EQ(h.orders, (std::vector<std::uint8_t>{0, 1, 0}));

    std::vector<std::uint8_t> bad = bytes;
    bad[0] = 'X';
    EXPECT_FALSE(readXmHeader(bad.data(), bad.size(), h, error));
    EXPECT_FALSE(readXmHeader(bytes.data(), 40, h, error));
    EXPECT_TRUE(xmOrderStartTimes(bytes.data(), 200).empty());  // patterns cut off
}

TEST(XmModule, OrderStartTimesFollowSpeedBreaksAndDelays) {
    const std::vector<std::uint8_t> bytes = xm::writeXm(smallModule());
    const std::vector<double> t = xmOrderStartTimes(bytes.data(), bytes.size());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0], 0);
    // Pattern 0: 8 rows of 60 ms, row 4 twice.
    EXPECT_DOUBLE_EQ(t[1], 9 * 60.0);
    // Pattern 1 at BPM 150, speed 3: two rows of 50 ms, then the break.
    EXPECT_DOUBLE_EQ(t[2], 540 + 2 * 50.0);
    // Seeking starts from the order at or before a time, never from a later one.
    const struct {
        double ms;
        int order;
    } seeks[] = {{0, 0}, {539.9, 0}, {540, 1}, {639.9, 1}, {640, 2}, {700, 2}, {-1, -1}};
    for (const auto& s : seeks) EXPECT_EQ(orderAtOrBefore(t, s.ms), s.order) << s.ms;
    EXPECT_EQ(orderAtOrBefore({}, 700), -1);
    EXPECT_EQ(orderAtOrBefore({0, -1, 300}, 200), 0);  // an order never reached is skipped
}

TEST(XmModule, TheSoundtrackSectionsStartWhereTheGeneratorPutThem) {
    const music::Song song = music::buildSong();
    const std::vector<std::uint8_t> bytes = xm::writeXm(song.module);
    const std::vector<double> t = xmOrderStartTimes(bytes.data(), bytes.size());
    ASSERT_FALSE(t.empty());
    for (const music::SegmentTiming& s : song.segments) {
        ASSERT_LT(static_cast<std::size_t>(s.firstOrder), t.size()) << s.name;
        EXPECT_NEAR(t[static_cast<std::size_t>(s.firstOrder)], s.achievedMs, 0.5) << s.name;
    }
}

}  // namespace
