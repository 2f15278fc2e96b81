// The soundtrack: its instruments, its score and the arranger that turns the score
// into a tracker module laid out on the demo's timeline.
#pragma once

#include <string>
#include <vector>

#include "xm_writer.h"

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

struct Song {
  xm::Module module;
  std::vector<SegmentTiming> segments;
  std::vector<AccentTiming> accents;
  int durationMs = 0;
};

// Builds the whole module. Throws std::logic_error if the score cannot be laid out on
// the timeline (a segment or accent that misses its time).
Song buildSong();

// Note name such as "A-4", "A4", "C#5" or "Bb3" to the XM note byte (C-4 = 49).
int parseNote(const std::string& name);

}  // namespace music
