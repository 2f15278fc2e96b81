// The score of the soundtrack, as data a musician can read and edit.
//
// The piece is a list of segments, each starting at a fixed demo time. A segment has a
// speed (ticks per row; 4 rows make a beat), one chord per bar ("Am,F" splits a bar)
// and parts. Drum and accompaniment parts are 16-step bar patterns that repeat:
//   kick / snare:  x = hit, o = softer, g = ghost, . = nothing
//   hats:          x = closed, o = soft closed, O = open
//   bass:          R = root, O = octave, 5 = fifth, 3 = third, ^ = release, . = let ring
//   arp (bell):    1..6 = chord tones counted upwards from the root
//   crash:         x = hit
// Pads follow the chords. Leads name a melody from kMelodies: "E4:4" is E-4 for four
// rows, "/A4:2" glides into A-4, "r:4" rests; long notes get vibrato.
#pragma once

#include <vector>

namespace music {

enum class PartKind { Kick, Snare, Hats, Crash, Bass, Pad, SlowPad, Arp, Lead };

struct Part {
  PartKind kind;
  const char* pattern;  // step pattern, or melody name for leads; unused for pads
  int volume;           // 0..64 at the part's start
  int volumeEnd = -1;   // 0..64 at its end (a crescendo or fade), -1 = constant
  int fromBar = 0;      // negative: the part covers the last -fromBar bars, aligned to the end
  int toBar = 999;      // exclusive
};

enum class Rounding { Nearest, Down };

struct SegmentScore {
  const char* name;
  int startMs;
  int speed;
  const char* chords;
  std::vector<Part> parts;
  int rowMultiple = 4;  // row count is a whole number of these
  Rounding rounding = Rounding::Nearest;
};

struct Melody {
  const char* name;
  const char* notes;
};

enum class AccentKind { Impact, Pulse };

struct Accent {
  double timeMs;
  AccentKind kind;
  int volume;
};

// The mix: every volume a part of this kind writes is scaled by its level, then
// held to 0..64. The accents keep the volumes they are given.
struct MixLevel {
  PartKind kind;
  double level;
};

extern const std::vector<MixLevel> kMix;
extern const std::vector<SegmentScore> kScore;
extern const std::vector<Melody> kMelodies;
extern const std::vector<Accent> kAccents;
extern const int kSongEndMs;

}  // namespace music
