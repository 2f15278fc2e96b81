// The composed module: its layout on the demo timeline, and that it is reproducible.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/timeline_table.h"

#include "song.h"
#include "xm_writer.h"

namespace {

TEST(Song, SegmentsAndAccentsLandOnTheirTimes) {
  const music::Song song = music::buildSong();
  // A segment counts only if it was asked for at this time and starts exactly on it; accents below
  // may miss by up to 1 ms.
  auto segmentAt = [&](int ms) {
    for (const music::SegmentTiming& s : song.segments) {
      if (s.targetMs == ms && s.achievedMs == ms) return true;
    }
    return false;
  };
  for (const WindowTimes& w : kWindowTimes) EXPECT_TRUE(segmentAt(w.window.start)) << w.name;
  EXPECT_TRUE(segmentAt(kShiverWindow.start));
  EXPECT_TRUE(segmentAt(kShiverWindow.end));
  EXPECT_TRUE(segmentAt(kWindowTimes[kTimelineLength - 1].window.end)) << "the coda";

  std::vector<double> accents;
  for (int i = 0; i < kShiverSwings; ++i) accents.push_back(shiverSwingMs(i));
  for (const SceneWindow& pulse : kJellyfishPulses) accents.push_back(pulsePeakMs(pulse));
  // The size check catches surplus accents, which the search below would pass over.
  EXPECT_EQ(song.accents.size(), accents.size());
  for (double t : accents) {
    bool found = false;
    // Comparing doubles with == requires buildSong to keep the target time exactly as these
    // timeline functions return it.
    for (const music::AccentTiming& a : song.accents) found = found || (a.targetMs == t && std::fabs(a.achievedMs - t) < 1.0);
    EXPECT_TRUE(found) << t;
  }
  EXPECT_GE(song.durationMs, kRunEndMs);
}

TEST(Song, GenerationIsByteIdentical) {
  const std::vector<std::uint8_t> first = xm::writeXm(music::buildSong().module);
  // Building twice in one process also exposes state carried from one build to the next, such as a
  // noise source that is not reseeded.
  const std::vector<std::uint8_t> second = xm::writeXm(music::buildSong().module);
  EXPECT_EQ(first, second);
  EXPECT_LT(first.size(), 500u * 1024u);
}

TEST(Song, ParsesNoteNames) {
  EXPECT_EQ(music::parseNote("C-4"), 49);
  // Twelve notes to the octave from C-4 = 49: A is nine semitones up, giving 58.
  EXPECT_EQ(music::parseNote("A4"), 58);
  EXPECT_EQ(music::parseNote("C#5"), 62);
  EXPECT_EQ(music::parseNote("Bb3"), 47);
  EXPECT_THROW(music::parseNote("H4"), std::logic_error);
  // C9 would be 49 + 60 = 109, past 96, the highest XM note.
  EXPECT_THROW(music::parseNote("C9"), std::logic_error);
}

}  // namespace
