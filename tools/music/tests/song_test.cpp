// The composed module: its layout on the demo timeline, and that it is reproducible.
#include <gtest/gtest.h>

#include <cmath>

#include "song.h"
#include "xm_writer.h"

namespace {

TEST(Song, SegmentsAndAccentsLandOnTheirTimes) {
  const music::Song song = music::buildSong();
  const int windowStarts[] = {17000, 40000, 63000, 75000, 82000, 105000, 122000,
                              139000, 161000, 190000, 218000, 239400, 261300, 278500};
  for (int start : windowStarts) {
    bool found = false;
    for (const music::SegmentTiming& s : song.segments) found = found || (s.targetMs == start && s.achievedMs == start);
    EXPECT_TRUE(found) << start;
  }
  const double accents[] = {83000, 168050, 168200, 168450, 176650, 176900, 177150, 185450, 185700, 185950};
  for (double t : accents) {
    bool found = false;
    for (const music::AccentTiming& a : song.accents) found = found || (a.targetMs == t && std::fabs(a.achievedMs - t) < 1.0);
    EXPECT_TRUE(found) << t;
  }
  EXPECT_GE(song.durationMs, 300000);
}

TEST(Song, GenerationIsByteIdentical) {
  const std::vector<std::uint8_t> first = xm::writeXm(music::buildSong().module);
  const std::vector<std::uint8_t> second = xm::writeXm(music::buildSong().module);
  EXPECT_EQ(first, second);
  EXPECT_LT(first.size(), 500u * 1024u);
}

TEST(Song, ParsesNoteNames) {
  EXPECT_EQ(music::parseNote("C-4"), 49);
  EXPECT_EQ(music::parseNote("A4"), 58);
  EXPECT_EQ(music::parseNote("C#5"), 62);
  EXPECT_EQ(music::parseNote("Bb3"), 47);
  EXPECT_THROW(music::parseNote("H4"), std::logic_error);
  EXPECT_THROW(music::parseNote("C9"), std::logic_error);
}

}  // namespace
