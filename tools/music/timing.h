// Where the song's segments and accents landed on the timeline, as the
// arranger reports them.
#pragma once

#include <string>

namespace music {

constexpr int kTickMs = 20;  // BPM 125 throughout: every tick is 20 ms

struct SegmentTiming {
  std::string name;
  int targetMs = 0;
  int achievedMs = 0;
  int rows = 0;
  int speed = 0;
  int firstOrder = 0;  // order index where the segment begins
};

struct AccentTiming {
  double targetMs = 0.0;
  double achievedMs = 0.0;  // row start + note delay + the sample's lead-in
  int clearedNotes = 0;     // notes moved out of the way so the accent stands out
};

}  // namespace music
