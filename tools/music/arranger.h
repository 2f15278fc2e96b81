// The flat song: every row of the piece, laid out segment by segment on the
// demo's timeline, before song.cpp cuts it into patterns.
#pragma once

#include <array>
#include <vector>

#include "instruments.h"
#include "score.h"
#include "timing.h"
#include "xm_writer.h"

namespace music {

struct Row {
  std::array<xm::Cell, kChannels> cells{};
  int speed = 6;
  int segment = 0;
  double startMs = 0.0;
};

struct Arranger {
  std::vector<Row> rows;
  std::array<int, 3> padVoices = {46, 50, 53};  // A-3 C-4 E-4

  // Lays out one segment's parts over rows [first, first + count).
  void arrange(const SegmentScore& seg, int first, int count);
};

// Row counts and speeds: each segment gets the rows of its speed that fit its time; the
// ticks left over (or missing) stretch or shorten its last rows by one tick each, a slight
// ritardando or accelerando into the next segment.
std::vector<int> segmentSpeeds(const SegmentScore& seg, int ticks);

// Places every accent of the score in its row, and reports where it landed.
void placeAccents(std::vector<Row>& rows, std::vector<AccentTiming>& report);

}  // namespace music
