// The soundtrack: the whole tracker module, built from the score (score.h) by
// the arranger (arranger.h) with the instruments (instruments.h).
#pragma once

#include <string>
#include <vector>

#include "notation.h"  // parseNote
#include "timing.h"
#include "xm_writer.h"

namespace music {

struct Song {
  xm::Module module;
  std::vector<SegmentTiming> segments;
  std::vector<AccentTiming> accents;
  int durationMs = 0;
};

// Builds the whole module. Throws std::logic_error if the score cannot be laid out on
// the timeline (a segment or accent that misses its time).
Song buildSong();

}  // namespace music
