// The arranger: the score's parts laid out as rows, segment by segment, on the
// demo's timeline, and the accents placed on their moments.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "arranger.h"
#include "notation.h"
#include "synth.h"

namespace music {
namespace {

// Expands a segment's chords and step patterns into tracker cells, then strikes the accents over
// the result. segmentSpeeds decides how many rows a segment has and how long they last, and those
// rows must exist before arrange writes into them. padVoices carries the last chord voicing from
// one arrange call to the next, so segments are best arranged in playing order. placeAccents reads
// the start time and speed of the rows and erases notes already there, so it must come last.
xm::Cell note(int n, std::uint8_t ins, int volume) {
  xm::Cell c;
  c.note = static_cast<std::uint8_t>(n);
  c.instrument = ins;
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

// These channels hold notes until a key-off, so arrange has to end them itself, after a part and
// at the start of a segment that leaves them idle.
bool sustains(int channel) {
  return channel == kBass || channel == kPad1 || channel == kPad2 || channel == kPad3 || channel == kLead;
}

// Voice-leads a chord onto the three pad voices: each voice moves to the nearest note
// of the new chord, trying every assignment of chord tones to voices.
std::array<int, 3> voiceChord(const Chord& chord, const std::array<int, 3>& previous) {
  std::vector<int> tones;
  for (int iv : chord.intervals) tones.push_back((chord.root + iv) % 12);
  // Root 0 with intervals 0, 4, 7, 10 leaves tones 0, 4, 10. At least three tones must remain, as
  // the loop below indexes 0 to 2.
  if (tones.size() > 3) tones.erase(tones.begin() + 2);  // drop the fifth of four-note chords
  std::array<int, 3> order = {0, 1, 2};
  std::array<int, 3> best{};
  int bestCost = 1 << 30;
  // order starts sorted, so next_permutation reaches all six assignments. From voices 46, 50, 53,
  // tones 0, 4, 7 cost least as 44, 49, 53: moves of 2, 1 and 0 semitones, a total of 3.
  do {
    std::array<int, 3> candidate{};
    int cost = 0;
    for (int v = 0; v < 3; ++v) {
      const int pc = tones[static_cast<std::size_t>(order[static_cast<std::size_t>(v)])];
      int bestNote = 0;
      for (int n = 44; n <= 62; ++n) {  // G-3 .. C#5
        // Note 1 is a C, hence n - 1. The 19 notes of the range hold every pitch class at least
        // once, so bestNote ends nonzero; on a tie the lower note stays.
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

}  // namespace

void Arranger::arrange(const SegmentScore& seg, int first, int count) {
  // Chords per row.
  std::vector<Chord> chordAt(static_cast<std::size_t>(count));
  const std::vector<std::string> bars = split(seg.chords, ' ');
  for (int r = 0; r < count; ++r) {
    const std::vector<std::string> inBar = split(bars[static_cast<std::size_t>((r / 16) % static_cast<int>(bars.size()))], ',');
    // Integer division shares out the 16 rows: two chords start at rows 0 and 8, three at rows 0,
    // 6 and 11.
    const int slot = (r % 16) * static_cast<int>(inBar.size()) / 16;
    chordAt[static_cast<std::size_t>(r)] = parseChord(inBar[static_cast<std::size_t>(slot)]);
  }
  std::array<bool, kChannels> used{};
  for (const Part& part : seg.parts) {
    const int totalBars = (count + 15) / 16;
    // A negative fromBar counts back from the segment's end: with 64 rows, -2 begins at row 32.
    int begin = part.fromBar >= 0 ? part.fromBar * 16 : std::max(0, count + part.fromBar * 16);
    int end = std::min(count, part.toBar >= 999 ? count : part.toBar * 16);
    if (part.fromBar >= totalBars) continue;
    if (begin >= end) continue;
    const double level = mixLevel(part.kind);
    const auto volumeAt = [&](int r) {
      // The ramp reaches volumeEnd on the part's last row: 20 to 40 over five rows gives 20, 25,
      // 30, 35, 40 before the mix level. The one-row test avoids a division by zero.
      const int v = part.volumeEnd < 0 || end - begin <= 1
                        ? part.volume
                        : part.volume + (part.volumeEnd - part.volume) * (r - begin) / (end - begin - 1);
      return static_cast<int>(std::lround(v * level));
    };
    const auto cell = [&](int r, int ch) -> xm::Cell& {
      return rows[static_cast<std::size_t>(first + r)].cells[static_cast<std::size_t>(ch)];
    };
    // Clears the part's rows, so a later part replaces an earlier one on the same channel. The
    // key-off lands on the row after the part, so parts sharing a sustained channel must be listed
    // in time order.
    const auto take = [&](int ch) {
      used[static_cast<std::size_t>(ch)] = true;
      for (int r = begin; r < end; ++r) cell(r, ch) = xm::Cell{};
      if (sustains(ch) && end < count) cell(end, ch) = keyOff();
    };
    const std::string steps = stripSpaces(part.pattern);
    const auto step = [&](int r) { return steps.empty() ? '.' : steps[static_cast<std::size_t>((r - begin) % static_cast<int>(steps.size()))]; };

    switch (part.kind) {
      case PartKind::Kick:
      case PartKind::Snare:
      case PartKind::Crash: {
        const int ch = part.kind == PartKind::Kick ? kKick : part.kind == PartKind::Snare ? kSnare : kAccentB;
        const std::uint8_t ins = part.kind == PartKind::Kick ? kInsKick : part.kind == PartKind::Snare ? kInsSnare : kInsCrash;
        take(ch);
        for (int r = begin; r < end; ++r) {
          const char s = step(r);
          const int v = volumeAt(r);
          if (s == 'x') cell(r, ch) = note(49, ins, v);
          if (s == 'o') cell(r, ch) = note(49, ins, v * 6 / 10);
          if (s == 'g') cell(r, ch) = note(49, ins, v * 35 / 100);
        }
        break;
      }
      case PartKind::Hats:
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
          const int root = 24 + c.root + 1;  // octave 2
          const char s = step(r);
          const int v = volumeAt(r);
          if (s == 'R') cell(r, kBass) = note(root, kInsBass, v);
          if (s == 'r') cell(r, kBass) = note(root, kInsBass, v * 7 / 10);
          if (s == 'O') cell(r, kBass) = note(root + 12, kInsBass, v * 9 / 10);
          if (s == '5') cell(r, kBass) = note(root + 7, kInsBass, v * 9 / 10);
          // Uses the chord's own second interval, so one pattern plays a minor or a major third as
          // the chord asks.
          if (s == '3') cell(r, kBass) = note(root + c.intervals[1], kInsBass, v * 9 / 10);
          if (s == '^') cell(r, kBass) = keyOff();
        }
        break;
      case PartKind::Pad:
      case PartKind::SlowPad: {
        const std::uint8_t ins = part.kind == PartKind::Pad ? kInsPad : kInsSlowPad;
        for (int ch : {kPad1, kPad2, kPad3}) take(ch);
        std::array<int, 3> sounding = {0, 0, 0};
        for (int r = begin; r < end; ++r) {
          // The r == begin test comes first: it forces a strike on the first row and keeps r - 1
          // from reaching -1 when the part starts the segment.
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
          // Steps past the last chord tone climb an octave: with intervals 0, 3, 7 on root 9, '5'
          // gives k = 4, so interval 3 plus 12, note 73.
          const int pitch = 48 + 1 + c.root + c.intervals[static_cast<std::size_t>(k % n)] + 12 * (k / n);  // from octave 4
          cell(r, kArp) = note(pitch, kInsBell, volumeAt(r));
        }
        break;
      case PartKind::Lead: {
        take(kLead);
        const std::vector<MelodyNote> melody = parseMelody(part.pattern);
        // The melody must be non-empty and longer than zero rows, or the repeat loop below could
        // not advance.
        const int melodyRows = melody.back().row + melody.back().length;
        for (int base = begin; base < end; base += melodyRows) {
          for (const MelodyNote& m : melody) {
            const int r0 = base + m.row;
            if (r0 >= end) break;
            if (m.note == 0) {
              cell(r0, kLead) = keyOff();
              continue;
            }
            xm::Cell c = note(m.note, kInsLead, volumeAt(r0));
            // Effect 3 slides from the sounding note to the new one; leaving the instrument at 0
            // avoids restarting the envelopes.
            if (m.glide) {
              c.instrument = 0;
              c.effect = 0x03;
              c.param = 0x20;
            }
            cell(r0, kLead) = c;
            // Vibrato grows into notes of a beat or longer.
            for (int r = r0 + 2; m.length >= 4 && r < std::min(end, r0 + m.length); ++r) {
              xm::Cell& vib = cell(r, kLead);
              vib.effect = 0x04;
              // A note of 8 rows stays plain for two, takes 0x42 on the third and fourth, then the
              // faster, deeper 0x53 to its end.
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
    // take writes no key-off when a part runs to the end of its segment, so this line releases
    // such a voice when the next segment leaves the channel idle.
    if (sustains(ch) && !used[static_cast<std::size_t>(ch)] && c.note == 0) c = keyOff();
  }
}

// For 1000 ticks at speed 6 in multiples of 4, rounding to nearest gives 168 rows and a delta of
// -8, so the last 8 rows run at 5 ticks. Rounding down gives 164 rows and a delta of 16, so the
// last 16 run at 7.
std::vector<int> segmentSpeeds(const SegmentScore& seg, int ticks) {
  const double exact = static_cast<double>(ticks) / seg.speed / seg.rowMultiple;
  const int units = seg.rounding == Rounding::Down ? static_cast<int>(std::floor(exact)) : static_cast<int>(std::lround(exact));
  const int count = units * seg.rowMultiple;
  const int delta = ticks - count * seg.speed;
  if (count <= 0 || std::abs(delta) > count) throw std::logic_error(std::string("segment ") + seg.name + " cannot fit its time");
  std::vector<int> speeds(static_cast<std::size_t>(count), seg.speed);
  for (int i = 0; i < std::abs(delta); ++i) speeds[static_cast<std::size_t>(count - 1 - i)] += delta > 0 ? 1 : -1;
  return speeds;
}

void placeAccents(std::vector<Row>& rows, std::vector<AccentTiming>& report) {
  for (const Accent& a : kAccents) {
    // The row the accent falls in, then the tick inside it.
    std::size_t r = 0;
    while (r + 1 < rows.size() && rows[r + 1].startMs <= a.timeMs) ++r;
    Row& row = rows[r];
    const double offset = a.timeMs - row.startMs;
    const int tick = static_cast<int>(offset / kTickMs);
    const double rest = offset - tick * kTickMs;
    // The comparisons are exact, so an accent must lie on a tick or precisely kLateMs after one,
    // and the tick must fall inside the row.
    if (tick >= row.speed || (rest != 0.0 && rest != kLateMs)) {
      throw std::logic_error("accent at " + std::to_string(a.timeMs) + " ms cannot be placed");
    }
    std::uint8_t ins = kInsImpact;
    // A pattern has no position between ticks, so a late pulse starts on the tick before and its
    // sample carries the lead-in.
    if (a.kind == AccentKind::Pulse) ins = rest != 0.0 ? kInsPulseLate : kInsPulse;
    if (a.kind == AccentKind::Impact && rest != 0.0) throw std::logic_error("impact accents sit on ticks");
    xm::Cell c = note(49, ins, a.volume);
    if (tick > 0) {
      c.effect = 0x0E;
      // Effect EDx delays the note by the low nibble in ticks: tick 3 becomes 0xD3. Four bits hold
      // at most 15, so rows with accents must not run slower than speed 16.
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
      // This also catches a crash, which plays on kAccentB: a pulse needs both channels empty in
      // its row.
      if (cell.note != 0) throw std::logic_error("two accents in one row");
      cell = c;
    }

    // Keep the moments just before the accent free of other attacks, so that it is the
    // onset a listener hears.
    AccentTiming t;
    t.targetMs = a.timeMs;
    // The lead-in is rounded here to whole frames at kRate1, so the reported time may differ from
    // the target by a fraction of a frame.
    t.achievedMs = row.startMs + tick * kTickMs + (rest != 0.0 ? static_cast<double>(std::lround(kLateMs / 1000.0 * kRate1)) / kRate1 * 1000.0 : 0.0);
    for (Row& other : rows) {
      if (other.startMs < a.timeMs - 70.0 || other.startMs > a.timeMs - 4.0) continue;
      // Stopping before kAccentA spares other accents and crashes. Key-offs stay too, or held
      // notes would ring on.
      for (int ch = 0; ch < kAccentA; ++ch) {
        xm::Cell& o = other.cells[static_cast<std::size_t>(ch)];
        if (o.note != 0 && o.note != xm::kKeyOff) {
          o = xm::Cell{};
          ++t.clearedNotes;
        }
      }
    }
    report.push_back(t);
  }
}

}  // namespace music
