/*
 * Turns the score tables into a tracker module whose rows fall at fixed demo times. buildSong
 * walks the segments in order: segmentSpeeds decides how many rows a segment gets and how many
 * ticks each lasts, then Arranger writes the parts into those rows. The segments share one flat
 * row list whose start times accumulate, so the start of one depends on the lengths of those
 * before it. placeAccents runs after the last segment, because it clears notes that are already
 * written, and the rows are cut into patterns after that. Score text that cannot be parsed, and
 * times that cannot be met, throw std::logic_error.
 */
#include "song.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "score.h"
#include "synth.h"

namespace music {
namespace {

// The order matters. The pad channels are addressed as kPad1 + v, so they must stay adjacent, and
// placeAccents clears notes in the channels below kAccentA, so a new musical channel belongs
// before it.
enum Channel { kKick, kSnare, kHats, kBass, kPad1, kPad2, kPad3, kArp, kLead, kAccentA, kAccentB, kConductor, kChannels };

// Instrument numbers as written in the patterns.
enum Ins : std::uint8_t {
  // Numbers count from 1 in the order makeInstruments pushes the instruments; inserting one in
  // either place without the other makes the notes after it play the wrong sound.
  kInsKick = 1, kInsSnare, kInsHat, kInsOpenHat, kInsCrash, kInsBass, kInsSlowPad, kInsPad, kInsLead, kInsBell,
  kInsImpact, kInsPulse, kInsPulseLate, kInstrumentCount = kInsPulseLate
};

// Notes start on ticks, so an accent half-way between two ticks is triggered on the earlier one
// with a sample that holds this much lead-in.
constexpr double kLateMs = 10.0;  // lead-in of the "late" accent samples: half a tick

// The sustain and loop arguments are indices into points, not tick positions, so they must change
// when a point is added or removed.
xm::Envelope envelope(std::vector<xm::EnvelopePoint> points, int sustain = -1, int loopStart = -1, int loopEnd = -1) {
  xm::Envelope e;
  e.points = std::move(points);
  e.sustainPoint = sustain;
  e.loopStart = loopStart;
  e.loopEnd = loopEnd;
  return e;
}

xm::Instrument instrument(const char* name, xm::Sample sample) {
  xm::Instrument ins;
  ins.name = name;
  ins.samples.push_back(std::move(sample));
  return ins;
}

// The push order fixes the instrument numbers; see Ins.
std::vector<xm::Instrument> makeInstruments() {
  std::vector<xm::Instrument> v;
  v.push_back(instrument("kick", makeKick()));
  v.push_back(instrument("snare", makeSnare()));
  v.push_back(instrument("hat", makeHat(0.018, 0.08, "hat")));
  v.push_back(instrument("open hat", makeHat(0.11, 0.35, "open hat")));
  v.back().samples[0].panning = 150;
  v.push_back(instrument("crash", makeCrash()));
  v.back().samples[0].panning = 100;

  xm::Instrument bass = instrument("pluck bass", makeBass());
  // Sustain index 3 is the last of the four points: the pluck decays to 24 over 90 ticks and holds
  // there until a key-off, after which the fadeout takes it to silence.
  bass.volumeEnvelope = envelope({{0, 64}, {6, 50}, {30, 34}, {90, 24}}, 3);
  bass.fadeout = 0x800;
  v.push_back(bass);

  // Slow pad: long swell and release, drifting gently across the stereo field.
  xm::Instrument slowPad = instrument("pad (slow)", makePad());
  slowPad.volumeEnvelope = envelope({{0, 0}, {30, 36}, {70, 56}, {100, 64}}, 3);
  // The loop covers the whole envelope, and its first and last points are both 32, so the drift
  // repeats without a jump.
  slowPad.panningEnvelope = envelope({{0, 32}, {60, 22}, {180, 42}, {240, 32}}, -1, 0, 3);
  slowPad.fadeout = 0x100;
  v.push_back(slowPad);

  xm::Instrument pad = instrument("pad", makePad());
  pad.volumeEnvelope = envelope({{0, 8}, {10, 50}, {24, 64}, {60, 56}}, 3);
  pad.panningEnvelope = envelope({{0, 28}, {90, 38}, {180, 28}}, -1, 0, 2);
  pad.fadeout = 0x200;
  v.push_back(pad);

  xm::Instrument lead = instrument("lead", makeLead());
  lead.volumeEnvelope = envelope({{0, 0}, {2, 64}, {16, 54}, {40, 50}}, 3);
  lead.fadeout = 0x500;
  lead.vibratoType = 0;
  lead.vibratoSweep = 40;
  lead.vibratoDepth = 3;
  lead.vibratoRate = 10;
  lead.samples[0].panning = 140;
  v.push_back(lead);

  v.push_back(instrument("bell", makeBell()));
  v.back().samples[0].panning = 100;
  v.push_back(instrument("impact", makeImpact()));
  v.push_back(instrument("pulse", makePulse(0.0)));
  v.push_back(instrument("pulse (late)", makePulse(kLateMs / 1000.0)));
  return v;
}

// ---- Notes and chords --------------------------------------------------------------------

int pitchClass(char letter) {
  // Values are semitones above C; lower-case letters are rejected.
  static const std::map<char, int> classes = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  const auto it = classes.find(letter);
  if (it == classes.end()) throw std::logic_error(std::string("bad note letter ") + letter);
  return it->second;
}

struct Chord {
  int root = 0;                // pitch class
  std::vector<int> intervals;  // from the root, ascending
};

// Reads a root letter, an optional accidental and a quality that must match the table exactly:
// "Esus4" gives root 4 and intervals 0, 5, 7. An empty quality is a major triad.
Chord parseChord(const std::string& text) {
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},       {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"sus4", {0, 5, 7}}, {"sus2", {0, 2, 7}},   {"add9", {0, 4, 7, 14}}};
  if (text.empty()) throw std::logic_error("empty chord");
  Chord c;
  std::size_t i = 1;
  c.root = pitchClass(text[0]);
  // A flat adds 11 rather than subtracting 1, so the value stays non-negative before the modulo:
  // Bb is (11 + 11) % 12 = 10. The i++ steps past the accidental, leaving the quality for the
  // lookup.
  if (i < text.size() && (text[i] == '#' || text[i] == 'b')) c.root = (c.root + (text[i++] == '#' ? 1 : 11)) % 12;
  const auto q = qualities.find(text.substr(i));
  if (q == qualities.end()) throw std::logic_error("unknown chord " + text);
  c.intervals = q->second;
  return c;
}

// Pieces are trimmed of spaces and empty ones dropped, so doubled spaces and a '|' at the end of a
// line of melody do not create empty bars or tokens.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(text);
  while (std::getline(in, cur, sep)) {
    cur.erase(0, cur.find_first_not_of(' '));
    cur.erase(cur.find_last_not_of(' ') + 1);
    if (!cur.empty()) out.push_back(cur);
  }
  return out;
}

std::string stripSpaces(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (*p != ' ') s += *p;
  }
  return s;
}

// ---- The flat song: every row of the piece, before it is cut into patterns -----------------

struct Row {
  std::array<xm::Cell, kChannels> cells{};
  // Ticks this row lasts; near a segment's end it can differ by one from the segment's own speed.
  int speed = 6;
  int segment = 0;
  double startMs = 0.0;
};

struct MelodyNote {
  int row;     // offset from the melody start
  int note;    // 0 = rest
  int length;  // rows
  bool glide;
};

// Turns a melody's text into notes with row offsets: "A4:3 C5:3 E5:2 D5:4 C5:4" starts notes at
// rows 0, 3, 6, 8 and 12.
std::vector<MelodyNote> parseMelody(const char* name) {
  const Melody* melody = nullptr;
  for (const Melody& m : kMelodies) {
    if (std::string(m.name) == name) melody = &m;
  }
  if (!melody) throw std::logic_error(std::string("unknown melody ") + name);
  std::vector<MelodyNote> notes;
  int row = 0;
  for (const std::string& bar : split(melody->notes, '|')) {
    int barRows = 0;
    for (const std::string& token : split(bar, ' ')) {
      const std::size_t colon = token.find(':');
      if (colon == std::string::npos) throw std::logic_error("melody token without length: " + token);
      std::string pitch = token.substr(0, colon);
      const int length = std::atoi(token.substr(colon + 1).c_str());
      const bool glide = !pitch.empty() && pitch[0] == '/';
      if (glide) pitch.erase(0, 1);
      notes.push_back({row, pitch == "r" ? 0 : parseNote(pitch), length, glide});
      row += length;
      barRows += length;
    }
    // A wrong length would shift the rest of the tune against the chords, so a bar that does not
    // add up to 16 stops the build.
    if (barRows != 16) throw std::logic_error(std::string("melody ") + name + ": a bar of " + std::to_string(barRows) + " rows");
  }
  return notes;
}

xm::Cell note(int n, std::uint8_t ins, int volume) {
  xm::Cell c;
  c.note = static_cast<std::uint8_t>(n);
  c.instrument = ins;
  // In the volume column 0x10 to 0x50 means set volume 0 to 64. Values beyond that range are other
  // commands, hence the clamp after the mix has scaled the volume.
  c.volume = static_cast<std::uint8_t>(0x10 + std::clamp(volume, 0, 64));
  return c;
}

double mixLevel(PartKind kind) {
  for (const MixLevel& m : kMix) {
    if (m.kind == kind) return m.level;
  }
  throw std::logic_error("a part kind with no level in the mix");
}

xm::Cell keyOff() {
  xm::Cell c;
  c.note = xm::kKeyOff;
  return c;
}

// Channels whose notes are held until a key-off or a new note. They need an explicit release when
// a part stops; the drum, bell and accent channels get none.
bool sustains(int channel) {
  return channel == kBass || channel == kPad1 || channel == kPad2 || channel == kPad3 || channel == kLead;
}

// Voice-leads a chord onto the three pad voices: each voice moves to the nearest note
// of the new chord, trying every assignment of chord tones to voices.
std::array<int, 3> voiceChord(const Chord& chord, const std::array<int, 3>& previous) {
  // With four tones, index 2 is the fifth in each four-note quality of the table. The code below
  // needs three tones, so a new quality must have at least three intervals and keep its fifth
  // third.
  std::vector<int> tones;
  for (int iv : chord.intervals) tones.push_back((chord.root + iv) % 12);
  if (tones.size() > 3) tones.erase(tones.begin() + 2);  // drop the fifth of four-note chords
  std::array<int, 3> order = {0, 1, 2};
  std::array<int, 3> best{};
  int bestCost = 1 << 30;
  // The sorted start lets next_permutation visit all six assignments, and each gives every tone to
  // exactly one voice. From Am on {46, 49, 53} to F, the order A, C, F gives {46, 49, 54} at a
  // cost of 1, so just the top voice moves.
  do {
    std::array<int, 3> candidate{};
    int cost = 0;
    for (int v = 0; v < 3; ++v) {
      const int pc = tones[static_cast<std::size_t>(order[static_cast<std::size_t>(v)])];
      int bestNote = 0;
      // The range spans 19 semitones, so each pitch class occurs at least once and bestNote cannot
      // stay 0. On a tie the lower note wins.
      for (int n = 44; n <= 62; ++n) {  // G-3 .. C#5
        if ((n - 1) % 12 == pc && (bestNote == 0 || std::abs(n - previous[static_cast<std::size_t>(v)]) <
                                                        std::abs(bestNote - previous[static_cast<std::size_t>(v)]))) {
          bestNote = n;
        }
      }
      candidate[static_cast<std::size_t>(v)] = bestNote;
      cost += std::abs(bestNote - previous[static_cast<std::size_t>(v)]);
    }
    if (cost < bestCost) {
      bestCost = cost;
      best = candidate;
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

// padVoices outlives a segment, so the first pad chord of a new segment is led from the last one
// of an earlier segment. Segments must therefore be arranged in playing order.
struct Arranger {
  std::vector<Row> rows;
  std::array<int, 3> padVoices = {46, 50, 53};  // A-3 C-4 E-4

  // Lays out one segment's parts over rows [first, first + count).
  void arrange(const SegmentScore& seg, int first, int count) {
    // Chords per row.
    std::vector<Chord> chordAt(static_cast<std::size_t>(count));
    const std::vector<std::string> bars = split(seg.chords, ' ');
    for (int r = 0; r < count; ++r) {
      // A chord list shorter than the segment starts over from its first bar.
      const std::vector<std::string> inBar = split(bars[static_cast<std::size_t>((r / 16) % static_cast<int>(bars.size()))], ',');
      // Splits the bar evenly: with two chords, rows 0 to 7 give slot 0 and rows 8 to 15 give slot
      // 1.
      const int slot = (r % 16) * static_cast<int>(inBar.size()) / 16;
      chordAt[static_cast<std::size_t>(r)] = parseChord(inBar[static_cast<std::size_t>(slot)]);
    }
    std::array<bool, kChannels> used{};
    for (const Part& part : seg.parts) {
      const int totalBars = (count + 15) / 16;
      // A negative fromBar counts back from the last row, not from a bar line: with 100 rows, -1
      // begins at row 84. The max keeps it inside a segment shorter than that.
      int begin = part.fromBar >= 0 ? part.fromBar * 16 : std::max(0, count + part.fromBar * 16);
      int end = std::min(count, part.toBar >= 999 ? count : part.toBar * 16);
      if (part.fromBar >= totalBars) continue;
      if (begin >= end) continue;
      const double level = mixLevel(part.kind);
      // Ramps linearly and reaches volumeEnd on the part's last row, hence the divisor of length
      // minus one; a one-row part skips the ramp and the division by zero. From 22 to 34 over 16
      // rows, row 5 gives 22 + 12 * 5 / 15 = 26, which a mix level of 1.8 raises to 47.
      const auto volumeAt = [&](int r) {
        const int v = part.volumeEnd < 0 || end - begin <= 1
                          ? part.volume
                          : part.volume + (part.volumeEnd - part.volume) * (r - begin) / (end - begin - 1);
        return static_cast<int>(std::lround(v * level));
      };
      const auto cell = [&](int r, int ch) -> xm::Cell& {
        return rows[static_cast<std::size_t>(first + r)].cells[static_cast<std::size_t>(ch)];
      };
      // Clears the part's range first, so a part listed later replaces an earlier one where they
      // overlap. The key-off at end lands on the row after the part; a following part on that
      // channel must be listed later, so that its own clearing removes the key-off instead of
      // losing its first note to it.
      const auto take = [&](int ch) {
        used[static_cast<std::size_t>(ch)] = true;
        for (int r = begin; r < end; ++r) cell(r, ch) = xm::Cell{};
        if (sustains(ch) && end < count) cell(end, ch) = keyOff();
      };
      const std::string steps = stripSpaces(part.pattern);
      // Steps count from the part's first row and wrap at the pattern's own length, so a 15-step
      // pattern repeats every 15 rows. Chords, by contrast, count from the segment's start.
      const auto step = [&](int r) { return steps.empty() ? '.' : steps[static_cast<std::size_t>((r - begin) % static_cast<int>(steps.size()))]; };

      switch (part.kind) {
        case PartKind::Kick:
        case PartKind::Snare:
        case PartKind::Crash: {
          // Crashes share the second accent channel. An impact in the same row uses the first one,
          // but a pulse needs both and would throw.
          const int ch = part.kind == PartKind::Kick ? kKick : part.kind == PartKind::Snare ? kSnare : kAccentB;
          const std::uint8_t ins = part.kind == PartKind::Kick ? kInsKick : part.kind == PartKind::Snare ? kInsSnare : kInsCrash;
          take(ch);
          for (int r = begin; r < end; ++r) {
            // Drums play at note 49, C-4. Softer hits scale the mixed volume in integers: at 50,
            // 'o' gives 30 and 'g' gives 17. Other characters leave the cell empty.
            const char s = step(r);
            const int v = volumeAt(r);
            if (s == 'x') cell(r, ch) = note(49, ins, v);
            if (s == 'o') cell(r, ch) = note(49, ins, v * 6 / 10);
            if (s == 'g') cell(r, ch) = note(49, ins, v * 35 / 100);
          }
          break;
        }
        case PartKind::Hats:
          // Open and closed hats share a channel, so the next closed hit cuts off a ringing open
          // one.
          take(kHats);
          for (int r = begin; r < end; ++r) {
            const char s = step(r);
            const int v = volumeAt(r);
            if (s == 'x') cell(r, kHats) = note(49, kInsHat, v);
            if (s == 'o') cell(r, kHats) = note(49, kInsHat, v * 6 / 10);
            if (s == 'O') cell(r, kHats) = note(49, kInsOpenHat, v);
          }
          break;
        case PartKind::Bass:
          take(kBass);
          for (int r = begin; r < end; ++r) {
            const Chord& c = chordAt[static_cast<std::size_t>(r)];
            // Note numbers start at 1 for C-0, so C-2 is 25 and a root of A gives 34.
            const int root = 24 + c.root + 1;  // octave 2
            const char s = step(r);
            const int v = volumeAt(r);
            if (s == 'R') cell(r, kBass) = note(root, kInsBass, v);
            if (s == 'r') cell(r, kBass) = note(root, kInsBass, v * 7 / 10);
            if (s == 'O') cell(r, kBass) = note(root + 12, kInsBass, v * 9 / 10);
            if (s == '5') cell(r, kBass) = note(root + 7, kInsBass, v * 9 / 10);
            // The third comes from the chord, so it is minor or major as the chord is, and the
            // fourth in a sus4; the '5' step is a fixed seven semitones.
            if (s == '3') cell(r, kBass) = note(root + c.intervals[1], kInsBass, v * 9 / 10);
            if (s == '^') cell(r, kBass) = keyOff();
          }
          break;
        case PartKind::Pad:
        case PartKind::SlowPad: {
          const std::uint8_t ins = part.kind == PartKind::Pad ? kInsPad : kInsSlowPad;
          for (int ch : {kPad1, kPad2, kPad3}) take(ch);
          // Zero matches no real note, so all three voices are struck on the part's first row even
          // when the chord has not changed since the previous segment.
          std::array<int, 3> sounding = {0, 0, 0};
          for (int r = begin; r < end; ++r) {
            // The test for the first row must come first, as it keeps the r - 1 lookups from
            // running at row 0.
            const bool change = r == begin || chordAt[static_cast<std::size_t>(r)].root != chordAt[static_cast<std::size_t>(r - 1)].root ||
                                chordAt[static_cast<std::size_t>(r)].intervals != chordAt[static_cast<std::size_t>(r - 1)].intervals;
            if (!change) continue;
            padVoices = voiceChord(chordAt[static_cast<std::size_t>(r)], padVoices);
            for (int v = 0; v < 3; ++v) {
              // Common tones keep sounding; only moving voices are struck again.
              if (padVoices[static_cast<std::size_t>(v)] != sounding[static_cast<std::size_t>(v)]) {
                cell(r, kPad1 + v) = note(padVoices[static_cast<std::size_t>(v)], ins, volumeAt(r));
              }
            }
            sounding = padVoices;
          }
          break;
        }
        case PartKind::Arp:
          take(kArp);
          for (int r = begin; r < end; ++r) {
            const char s = step(r);
            if (s < '1' || s > '9') continue;
            const Chord& c = chordAt[static_cast<std::size_t>(r)];
            const int k = s - '1';
            const int n = static_cast<int>(c.intervals.size());
            // Digits past the last chord tone continue an octave higher. On Am, '5' gives k = 4:
            // tone 1 (the minor third) plus one octave, so 49 + 9 + 3 + 12 = 73, or C-6.
            const int pitch = 48 + 1 + c.root + c.intervals[static_cast<std::size_t>(k % n)] + 12 * (k / n);  // from octave 4
            cell(r, kArp) = note(pitch, kInsBell, volumeAt(r));
          }
          break;
        case PartKind::Lead: {
          take(kLead);
          const std::vector<MelodyNote> melody = parseMelody(part.pattern);
          const int melodyRows = melody.back().row + melody.back().length;
          // The melody repeats from the part's start until the part ends, and its last pass may be
          // cut short.
          for (int base = begin; base < end; base += melodyRows) {
            for (const MelodyNote& m : melody) {
              const int r0 = base + m.row;
              if (r0 >= end) break;
              if (m.note == 0) {
                cell(r0, kLead) = keyOff();
                continue;
              }
              xm::Cell c = note(m.note, kInsLead, volumeAt(r0));
              if (m.glide) {
                // Without an instrument number the sounding note is not struck afresh; effect 3
                // slides its pitch to the new note instead.
                c.instrument = 0;
                c.effect = 0x03;
                c.param = 0x20;
              }
              cell(r0, kLead) = c;
              // Vibrato grows into notes of a beat or longer.
              for (int r = r0 + 2; m.length >= 4 && r < std::min(end, r0 + m.length); ++r) {
                // These rows hold no note of their own, so the effect acts on the one still
                // sounding. The third and fourth rows get the shallower 0x42 and later rows 0x53;
                // notes under four rows stay plain.
                xm::Cell& vib = cell(r, kLead);
                vib.effect = 0x04;
                vib.param = r < r0 + 4 ? 0x42 : 0x53;
              }
            }
          }
          break;
        }
      }
    }
    // Sustained voices with nothing to play here are released as the segment begins.
    for (int ch = 0; ch < kChannels; ++ch) {
      xm::Cell& c = rows[static_cast<std::size_t>(first)].cells[static_cast<std::size_t>(ch)];
      // A part that runs to the end of its segment writes no key-off, so without this its last
      // note would ring on through a segment that does not use the channel.
      if (sustains(ch) && !used[static_cast<std::size_t>(ch)] && c.note == 0) c = keyOff();
    }
  }
};

// Row counts and speeds: each segment gets the rows of its speed that fit its time; the
// ticks left over (or missing) stretch or shorten its last rows by one tick each, a slight
// ritardando or accelerando into the next segment.
std::vector<int> segmentSpeeds(const SegmentScore& seg, int ticks) {
  // For 1000 ticks at speed 6 in groups of 4 rows, exact is 41.67. Nearest gives 42 groups, 168
  // rows and 1008 ticks, so the last 8 rows lose a tick; Down gives 164 rows and 984 ticks, so the
  // last 16 gain one.
  const double exact = static_cast<double>(ticks) / seg.speed / seg.rowMultiple;
  const int units = seg.rounding == Rounding::Down ? static_cast<int>(std::floor(exact)) : static_cast<int>(std::lround(exact));
  const int count = units * seg.rowMultiple;
  const int delta = ticks - count * seg.speed;
  // A row can absorb one tick at most, so a difference larger than the row count has nowhere to
  // go.
  if (count <= 0 || std::abs(delta) > count) throw std::logic_error(std::string("segment ") + seg.name + " cannot fit its time");
  std::vector<int> speeds(static_cast<std::size_t>(count), seg.speed);
  for (int i = 0; i < std::abs(delta); ++i) speeds[static_cast<std::size_t>(count - 1 - i)] += delta > 0 ? 1 : -1;
  return speeds;
}

// Must run on the complete row list, since both the search for the row and the clearing before an
// accent can cross a segment boundary.
void placeAccents(std::vector<Row>& rows, std::vector<AccentTiming>& report) {
  for (const Accent& a : kAccents) {
    // The row the accent falls in, then the tick inside it.
    std::size_t r = 0;
    while (r + 1 < rows.size() && rows[r + 1].startMs <= a.timeMs) ++r;
    Row& row = rows[r];
    const double offset = a.timeMs - row.startMs;
    const int tick = static_cast<int>(offset / kTickMs);
    const double rest = offset - tick * kTickMs;
    // The comparison is exact: an accent must sit on a tick or precisely kLateMs after one. With
    // 20 ms ticks, an accent 50 ms into its row gives tick 2 and a rest of 10, which selects the
    // late pulse.
    if (tick >= row.speed || (rest != 0.0 && rest != kLateMs)) {
      throw std::logic_error("accent at " + std::to_string(a.timeMs) + " ms cannot be placed");
    }
    std::uint8_t ins = kInsImpact;
    if (a.kind == AccentKind::Pulse) ins = rest != 0.0 ? kInsPulseLate : kInsPulse;
    if (a.kind == AccentKind::Impact && rest != 0.0) throw std::logic_error("impact accents sit on ticks");
    xm::Cell c = note(49, ins, a.volume);
    if (tick > 0) {
      c.effect = 0x0E;
      // Effect ED delays the note by the number of ticks in its low digit. The delay must be
      // shorter than the row or the note would not sound, which the check on row.speed ensures.
      c.param = static_cast<std::uint8_t>(0xD0 | tick);
    }
    // A pulse sounds on both accent channels at once, in phase: twice the amplitude
    // of the loudest sample one channel can play, so that it rises out of the
    // jellyfish's pads, which swell and fade as their voices beat. An impact takes
    // whichever accent channel is free.
    std::vector<int> channels = {row.cells[kAccentA].note == 0 ? kAccentA : kAccentB};
    if (a.kind == AccentKind::Pulse) channels = {kAccentA, kAccentB};
    for (int ch : channels) {
      xm::Cell& cell = row.cells[static_cast<std::size_t>(ch)];
      if (cell.note != 0) throw std::logic_error("two accents in one row");
      cell = c;
    }

    // Keep the moments just before the accent free of other attacks, so that it is the
    // onset a listener hears.
    AccentTiming t;
    t.targetMs = a.timeMs;
    // The lead-in is rounded to whole samples at kRate1, so the reported time can differ from the
    // target by a fraction of a sample.
    t.achievedMs = row.startMs + tick * kTickMs + (rest != 0.0 ? static_cast<double>(std::lround(kLateMs / 1000.0 * kRate1)) / kRate1 * 1000.0 : 0.0);
    for (Row& other : rows) {
      // Rows are judged by their start time. If the accent is delayed by one to three 20 ms ticks,
      // its own row falls in this range and loses its other notes; with no delay they stay and
      // sound together with the accent.
      if (other.startMs < a.timeMs - 70.0 || other.startMs > a.timeMs - 4.0) continue;
      for (int ch = 0; ch < kAccentA; ++ch) {
        xm::Cell& o = other.cells[static_cast<std::size_t>(ch)];
        // Key-offs are kept, because removing one would let a held note ring on.
        if (o.note != 0 && o.note != xm::kKeyOff) {
          o = xm::Cell{};
          ++t.clearedNotes;
        }
      }
    }
    report.push_back(t);
  }
}

}  // namespace

// Accepts a letter, an optional '#', 'b' or '-', and one octave digit: "A4" and "A-4" are both 12
// * 4 + 9 + 1 = 58, and "C#5" is 62.
int parseNote(const std::string& name) {
  if (name.size() < 2) throw std::logic_error("bad note " + name);
  int pc = pitchClass(name[0]);
  std::size_t i = 1;
  if (name[i] == '#') pc += 1, ++i;
  else if (name[i] == 'b') pc -= 1, ++i;
  else if (name[i] == '-') ++i;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '7') throw std::logic_error("bad note " + name);
  const int n = 12 * (name[i] - '0') + pc + 1;
  // Accidentals can step over the ends of the range: "Cb0" would be 0, which melodies use for a
  // rest, and "B#7" would be 97.
  if (n < 1 || n > 96) throw std::logic_error("note out of range " + name);
  return n;
}

Song buildSong() {
  Song song;
  Arranger arranger;
  for (std::size_t s = 0; s < kScore.size(); ++s) {
    const SegmentScore& seg = kScore[s];
    const int endMs = s + 1 < kScore.size() ? kScore[s + 1].startMs : kSongEndMs;
    if ((endMs - seg.startMs) % kTickMs != 0) throw std::logic_error(std::string("segment ") + seg.name + " is not whole ticks");
    const std::vector<int> speeds = segmentSpeeds(seg, (endMs - seg.startMs) / kTickMs);
    const int first = static_cast<int>(arranger.rows.size());
    // The start follows from the rows laid so far, not from the score, so the check below compares
    // two independent values. It also requires the first segment to start at 0.
    double t = arranger.rows.empty() ? 0.0 : arranger.rows.back().startMs + arranger.rows.back().speed * kTickMs;
    SegmentTiming timing;
    timing.name = seg.name;
    timing.targetMs = seg.startMs;
    timing.achievedMs = static_cast<int>(t);
    timing.rows = static_cast<int>(speeds.size());
    timing.speed = seg.speed;
    for (int sp : speeds) {
      Row row;
      row.speed = sp;
      row.segment = static_cast<int>(s);
      row.startMs = t;
      t += sp * kTickMs;
      // Rows have to be in the list before arrange is called, as it writes into them by index.
      arranger.rows.push_back(row);
    }
    if (timing.achievedMs != seg.startMs) throw std::logic_error(std::string("segment ") + seg.name + " misses its start");
    arranger.arrange(seg, first, timing.rows);
    song.segments.push_back(timing);
  }
  const Row& last = arranger.rows.back();
  song.durationMs = static_cast<int>(last.startMs) + last.speed * kTickMs;
  placeAccents(arranger.rows, song.accents);

  // Cut the rows into patterns at segment starts, speed changes and every 64 rows; the
  // conductor channel sets the speed at each pattern start, so playback started at any
  // order runs at the right tempo. Identical patterns are stored once.
  xm::Module& m = song.module;
  m.name = "Nimbus Vale";
  m.channels = kChannels;
  m.speed = arranger.rows.front().speed;
  // At 125 BPM a tick lasts 2500 / 125 = 20 ms. This and kTickMs must agree, or playback drifts
  // from the times computed here.
  m.bpm = 125;
  m.instruments = makeInstruments();
  std::map<std::vector<std::uint8_t>, int> known;
  std::size_t r = 0;
  while (r < arranger.rows.size()) {
    std::size_t end = r + 1;
    // A change of speed ends a pattern because the speed is written once, in its first row. A
    // 168-row segment whose last 8 rows are shorter becomes patterns of 64, 64, 32 and 8 rows.
    while (end < arranger.rows.size() && end - r < 64 && arranger.rows[end].segment == arranger.rows[r].segment &&
           arranger.rows[end].speed == arranger.rows[r].speed) {
      ++end;
    }
    if (r == 0 || arranger.rows[r].segment != arranger.rows[r - 1].segment) {
      song.segments[static_cast<std::size_t>(arranger.rows[r].segment)].firstOrder = static_cast<int>(m.orders.size());
    }
    xm::Pattern p(static_cast<int>(end - r), kChannels);
    for (std::size_t i = r; i < end; ++i) {
      for (int ch = 0; ch < kChannels; ++ch) p.at(static_cast<int>(i - r), ch, kChannels) = arranger.rows[i].cells[static_cast<std::size_t>(ch)];
    }
    // Set before packing, so patterns with the same notes but different speeds get different keys
    // and stay separate.
    xm::Cell& speedCell = p.at(0, kConductor, kChannels);
    speedCell.effect = 0x0F;
    speedCell.param = static_cast<std::uint8_t>(arranger.rows[r].speed);
    std::vector<std::uint8_t> key = xm::packPattern(p);
    // The row count is part of the key, so patterns of different lengths cannot be taken for the
    // same one.
    key.push_back(static_cast<std::uint8_t>(p.rows));
    auto it = known.find(key);
    if (it == known.end()) {
      // The index is the size before the push, which is where the new pattern lands.
      it = known.emplace(key, static_cast<int>(m.patterns.size())).first;
      m.patterns.push_back(std::move(p));
    }
    // Orders hold one byte, so the number of distinct patterns must not exceed 256.
    m.orders.push_back(static_cast<std::uint8_t>(it->second));
    r = end;
  }
  return song;
}

}  // namespace music
