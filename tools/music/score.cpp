#include "score.h"

#include <algorithm>

#include "assets/timeline_table.h"

namespace music {

using K = PartKind;

namespace {

// Segments start with the timeline's windows; a name not in the table stops the build.
int startOf(const char* window) { return timelineWindow(window).start; }
int endOf(const char* window) { return timelineWindow(window).end; }

}  // namespace

// Melodies in A minor; bars are separated by '|' and hold 16 rows each.
const std::vector<Melody> kMelodies = {
    {"themeA",  // over Am F C G Am F C G
     "E4:4 A4:4 C5:2 B4:2 A4:4 | C5:6 A4:2 F4:4 A4:4 | G4:4 E4:2 G4:2 C5:4 E5:4 | D5:8 B4:4 G4:4 |"
     "E5:4 D5:2 C5:2 B4:4 C5:4 | A4:8 C5:4 F5:4 | E5:6 D5:2 C5:4 G4:4 | B4:12 r:4"},
    {"themeB",  // the big tune, over Am F C G Am F C G
     "A4:3 C5:3 E5:2 D5:4 C5:4 | C5:3 A4:3 F4:2 /A4:4 C5:4 | E5:3 G5:3 E5:2 D5:4 C5:4 | D5:6 B4:2 G4:4 D5:4 |"
     "E5:3 A5:3 G5:2 E5:4 C5:4 | F5:6 E5:2 C5:4 A4:4 | G5:4 E5:4 C5:4 E5:4 | D5:8 B4:4 D5:4"},
    {"field",  // over C G Am F
     "G4:2 C5:2 E5:4 D5:2 C5:2 D5:4 | D5:4 B4:4 G4:4 B4:4 | C5:2 E5:2 A5:4 G5:2 E5:2 C5:4 | A4:8 C5:4 F5:4"},
    {"meadow",  // over C F Am G
     "G4:2 C5:2 E5:4 D5:2 C5:2 D5:4 | C5:4 A4:4 F4:4 A4:4 | C5:2 E5:2 A5:4 G5:2 E5:2 C5:4 | D5:8 B4:4 G4:4"},
    {"deep",  // over Dm Dm Bb Bb Gm Gm A A
     "D5:8 F5:4 E5:4 | D5:12 r:4 | D5:8 F5:4 /G5:4 | F5:12 r:4 | G4:8 Bb4:4 D5:4 | C5:8 Bb4:4 A4:4 |"
     "A4:8 C#5:4 E5:4 | E5:12 r:4"},
    {"portraits",  // over F C Dm Am F C G G
     "A4:8 C5:4 A4:4 | G4:12 E4:4 | F4:8 A4:4 D5:4 | C5:8 B4:4 A4:4 | A4:4 C5:4 F5:8 | E5:8 G4:8 |"
     "D5:8 B4:4 G4:4 | D5:12 r:4"},
    {"farewell",  // over F G Am: the last cadence
     "C5:8 F5:8 | D5:8 B4:8 | A4:16"},
};

// The mix. The drums are at their loudest already (their samples saturated to a
// dense body under the same peak); the tonal parts rise under them, the slow pad
// and the bells most, so the quiet scenes keep their distance to the loud ones.
const std::vector<MixLevel> kMix = {
    {K::Kick, 1.0}, {K::Snare, 1.0}, {K::Hats, 1.4}, {K::Crash, 1.0}, {K::Bass, 1.4},
    {K::Pad, 1.5},  {K::SlowPad, 1.8}, {K::Arp, 1.7}, {K::Lead, 1.4},
};

// The timeline: one segment per scene, plus the pick-up and shiver inside the cluster
// scene and the silent coda after the last window.
const std::vector<SegmentScore> kScore = {
    {"credits", startOf("credits"), 9, "Am F C G F Esus4",
     {{K::SlowPad, "", 22, 34},
      {K::Arp, "1.......3...5...", 16, 26, 1},
      {K::Bass, "R...............", 26, 30, 2}}},
    {"star burst", startOf("star burst"), 6, "Am F C G",
     {{K::Crash, "x...............", 64, -1, 0, 1},
      {K::Kick, "x...x...x...x...", 46, 60},
      {K::Hats, "..o...o...o...o.", 24, 40, 4, 8},
      {K::Hats, "o.x.o.x.o.x.o.x.", 34, 44, 8},
      {K::Snare, "....x.......x...", 40, 52, 8},
      {K::Snare, "....x...x.x.xxxx", 40, 60, -1},
      {K::Bass, "R.r.R.r.R.r.5.O.", 34, 42},
      {K::Pad, "", 20, 26},
      {K::Arp, "1.2.3.4.5.4.3.2.", 14, 26, 2},
      {K::Lead, "themeA", 40, -1, 8}}},
    {"atoms", startOf("atoms"), 6, "Am F C G Dm Am E E Am F C G",
     {{K::Crash, "x...............", 56, -1, 0, 1},
      {K::Kick, "x...x...x...x...", 58},
      {K::Snare, "....x.......x...", 50},
      {K::Hats, "o.x.o.x.o.x.o.xO", 40},
      {K::Bass, "R.RO.R5.R.RO.R5.", 42},
      {K::Pad, "", 22},
      {K::Arp, "1.3.2.4.3.5.4.2.", 18, -1, 8},
      {K::Lead, "themeA", 44, -1, 0, 8}}},
    {"chains", startOf("chains"), 6, "Dm Bb F C Dm Bb C",
     {{K::Hats, "..o...o...o...o.", 36},
      {K::Snare, "........g.......", 30},
      {K::Bass, "R.......R...5...", 38},
      {K::Pad, "", 24},
      {K::Arp, "1.2.3.2.4.3.2.3.", 30}}},
    {"helices", startOf("helices"), 6, "Dm C Esus4 E",
     {{K::Kick, "x...x...x...x...", 40, 56},
      {K::Snare, "x.x.x.x.x.x.x.x.", 24, 44, 0, 2},
      {K::Snare, "xxxxxxxxxxxxxxxx", 44, 60, 2},
      {K::Bass, "R.R.R.R.R.R.R.R.", 34, 42},
      {K::Pad, "", 24, 30},
      {K::Arp, "1234543212345432", 20, 34}}},
    {"cluster pick-up", startOf("cluster"), 5, "E",
     {{K::Snare, "xxxxxxxxxx", 30, 60}, {K::Pad, "", 26}, {K::Bass, "R.........", 40}},
     1},
    {"shiver", kShiverWindow.start, 5, "Am",
     {{K::Crash, "x..............", 64},
      {K::Kick, "x....x....x....", 60},
      {K::Bass, "R....O....R....", 44},
      {K::Pad, "", 19}},  // low under the swings, so the last and softest one still stands out
     1},
    {"cluster", kShiverWindow.end, 6, "Am F C G Am F C G F G E",
     {{K::Kick, "x...x...x...x...", 58},
      {K::Snare, "....x.......x...", 50},
      {K::Hats, "x.o.x.o.x.o.x.oO", 40},
      {K::Bass, "R.RO.R5.R.RO.R5.", 42},
      {K::Pad, "", 22},
      {K::Arp, "1.2.3.4.5.4.3.2.", 20},
      {K::Lead, "themeB", 42, -1, 2}}},
    {"cells", startOf("cells"), 6, "F G Em Am F G Am E",
     {{K::Kick, "x.........x.....", 50},
      {K::Snare, "........x.......", 44},
      {K::Hats, "..o...o...o...o.", 30},
      {K::Bass, "R.....R...R.....", 40},
      {K::SlowPad, "", 30},
      {K::Arp, "1..2..3..4..3.2.", 30}}},
    {"automaton", startOf("automaton"), 5, "Am G F E",
     {{K::Crash, "x...............", 48, -1, 0, 1},
      {K::Kick, "x...x...x...x...", 56},
      {K::Snare, "....x.......x...", 46},
      {K::Hats, "xoxoxoxoxoxoxoxo", 30},
      {K::Bass, "RRO.RRO.RRO.R5O.", 38},
      {K::Pad, "", 18},
      {K::Arp, "1231231231231234", 28}}},
    {"grass", startOf("web grass"), 6, "C G Am F C G Am F C G F G",
     {{K::Kick, "x.......x.......", 44},
      {K::Snare, "....g.......g...", 30},
      {K::Hats, "..o...o...o...o.", 28},
      {K::Bass, "R...5...R...O...", 38},
      {K::SlowPad, "", 28},
      {K::Arp, "1.3.2.4.3.5.4.2.", 24},
      {K::Lead, "field", 34, -1, 4}}},
    {"jellyfish", startOf("jellyfish"), 7, "Dm Dm Bb Bb Gm Gm A A Dm Dm Bb Gm A",
     {{K::SlowPad, "", 22},
      {K::Bass, "R...............", 30},
      {K::Arp, "1.......3.......", 14},
      {K::Lead, "deep", 16}}},  // below the pulses, which must stand out of it
    {"monolith", startOf("monolith field"), 6, "Am Am F F Dm Dm E E Am F Dm E Am F E",
     {{K::Kick, "x...x...x...x...", 50, 58, 4},
      {K::Hats, "o.x.o.x.o.x.o.x.", 30, 40, 6},
      {K::Snare, "....x.......x...", 48, -1, 8},
      {K::Bass, "R.R.R.R.R.R.R.R.", 34, 42},
      {K::Pad, "", 24},
      {K::Arp, "1.2.3.4.5.4.3.2.", 20, -1, 8},
      {K::Lead, "themeA", 40, -1, 8}}},
    {"meadow", startOf("flower meadow"), 6, "C F Am G C F Am G F G C C",
     {{K::Kick, "x.......x.......", 50},
      {K::Snare, "....x.......x...", 44},
      {K::Hats, "..o...o...o...o.", 30},
      {K::Bass, "R...R.5.R...R.O.", 40},
      {K::Pad, "", 22},
      {K::Arp, "1.2.3.4.5.4.3.2.", 26},
      {K::Lead, "meadow", 40, -1, 2}}},
    {"city", startOf("rising city"), 6, "Am F C G Am F C G F G Am Am",
     {{K::Crash, "x...............", 64, -1, 0, 1},
      {K::Kick, "x...x...x...x...", 60},
      {K::Snare, "....x.......x...", 54},
      {K::Hats, "x.o.x.o.x.o.x.oO", 42},
      {K::Bass, "R.RO.R5.R.RO.R5O", 44},
      {K::Pad, "", 26},
      {K::Arp, "1.2.3.4.5.4.3.2.", 22},
      {K::Lead, "themeB", 46}},
     4, Rounding::Down},
    {"portraits", startOf("portraits"), 6, "F C Dm Am F C G G Am",
     {{K::Kick, "x.........x.....", 46},
      {K::Snare, "........x.......", 40},
      {K::Hats, "..o...o...o...o.", 26},
      {K::Bass, "R.......5.......", 38},
      {K::SlowPad, "", 30},
      {K::Arp, "1...2...3...2...", 24},
      {K::Lead, "portraits", 36}}},
    {"galaxy", startOf("galaxy"), 6, "Am F C G Am F C G F G Am",
     {{K::Crash, "x...............", 56, -1, 0, 1},
      {K::Kick, "x...x...x...x...", 56, -1, 0, 8},
      {K::Snare, "....x.......x...", 48, -1, 0, 8},
      {K::Hats, "o.x.o.x.o.x.o.x.", 36, -1, 0, 8},
      {K::Bass, "R.RO.R5.R.RO.R5.", 42, -1, 0, 8},
      {K::Bass, "R.......R.......", 40, -1, 8},
      {K::Pad, "", 24, 30},
      {K::Arp, "1.2.3.4.5.4.3.2.", 22, 14},
      {K::Lead, "themeA", 42, -1, 0, 8},
      {K::Lead, "farewell", 40, -1, 8},
      {K::Crash, "x...............", 40, -1, -1}}},
    {"coda", endOf("galaxy"), 6, "Am", {}, 4},
};

// Accents that mark what happens on screen: the cluster's shiver (one per swing, dying
// away) and the jellyfish pulses, in time order.
const std::vector<Accent> kAccents = [] {
  constexpr int kShiverVolumes[kShiverSwings] = {64, 40, 28};
  std::vector<Accent> accents;
  for (int i = 0; i < kShiverSwings; ++i) accents.push_back({shiverSwingMs(i), AccentKind::Impact, kShiverVolumes[i]});
  for (const SceneWindow& pulse : kJellyfishPulses) accents.push_back({pulsePeakMs(pulse), AccentKind::Pulse, 64});
  std::sort(accents.begin(), accents.end(), [](const Accent& x, const Accent& y) { return x.timeMs < y.timeMs; });
  return accents;
}();

const int kSongEndMs = 301000;

}  // namespace music
