// The song: the arranged rows cut into the module's patterns.
#include <map>
#include <stdexcept>
#include <utility>

#include "arranger.h"
#include "instruments.h"
#include "song.h"

namespace music {

// Works in two passes: the first lays the segments' rows end to end and has the arranger fill
// them, the second cuts the finished rows into patterns.
Song buildSong() {
  Song song;
  Arranger arranger;
  for (std::size_t s = 0; s < kScore.size(); ++s) {
    const SegmentScore& seg = kScore[s];
    const int endMs = s + 1 < kScore.size() ? kScore[s + 1].startMs : kSongEndMs;
    if ((endMs - seg.startMs) % kTickMs != 0) throw std::logic_error(std::string("segment ") + seg.name + " is not whole ticks");
    const std::vector<int> speeds = segmentSpeeds(seg, (endMs - seg.startMs) / kTickMs);
    const int first = static_cast<int>(arranger.rows.size());
    // The clock carries on from the end of the last row laid, not from the score, so the check
    // below catches a segment whose rows do not add up to its length. The first segment must start
    // at 0.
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
      arranger.rows.push_back(row);
    }
    if (timing.achievedMs != seg.startMs) throw std::logic_error(std::string("segment ") + seg.name + " misses its start");
    arranger.arrange(seg, first, timing.rows);
    song.segments.push_back(timing);
  }
  const Row& last = arranger.rows.back();
  song.durationMs = static_cast<int>(last.startMs) + last.speed * kTickMs;
  // This has to come before the cells are copied into patterns below, or changes to the rows would
  // not reach the module.
  placeAccents(arranger.rows, song.accents);

  // Cut the rows into patterns at segment starts, speed changes and every 64 rows; the
  // conductor channel sets the speed at each pattern start, so playback started at any
  // order runs at the right tempo. Identical patterns are stored once.
  xm::Module& m = song.module;
  m.name = "Nimbus Vale";
  m.channels = kChannels;
  m.speed = arranger.rows.front().speed;
  m.bpm = 125;
  m.instruments = makeInstruments();
  std::map<std::vector<std::uint8_t>, int> known;
  std::size_t r = 0;
  while (r < arranger.rows.size()) {
    // A segment of 150 rows at one speed becomes patterns of 64, 64 and 22 rows.
    std::size_t end = r + 1;
    while (end < arranger.rows.size() && end - r < 64 && arranger.rows[end].segment == arranger.rows[r].segment &&
           arranger.rows[end].speed == arranger.rows[r].speed) {
      ++end;
    }
    // A pattern never spans two segments, so a segment's first row is always a cut and its order
    // index is recorded once.
    if (r == 0 || arranger.rows[r].segment != arranger.rows[r - 1].segment) {
      song.segments[static_cast<std::size_t>(arranger.rows[r].segment)].firstOrder = static_cast<int>(m.orders.size());
    }
    xm::Pattern p(static_cast<int>(end - r), kChannels);
    for (std::size_t i = r; i < end; ++i) {
      for (int ch = 0; ch < kChannels; ++ch) p.at(static_cast<int>(i - r), ch, kChannels) = arranger.rows[i].cells[static_cast<std::size_t>(ch)];
    }
    // In XM, effect 0x0F with a parameter below 0x20 sets the speed. It is written before packing,
    // so equal notes at different speeds do not share a pattern.
    xm::Cell& speedCell = p.at(0, kConductor, kChannels);
    speedCell.effect = 0x0F;
    speedCell.param = static_cast<std::uint8_t>(arranger.rows[r].speed);
    std::vector<std::uint8_t> key = xm::packPattern(p);
    key.push_back(static_cast<std::uint8_t>(p.rows));
    auto it = known.find(key);
    if (it == known.end()) {
      it = known.emplace(key, static_cast<int>(m.patterns.size())).first;
      // The map took the list's size as the index just before this push, so the two must stay in
      // this order. The pattern can be moved because its key is already built.
      m.patterns.push_back(std::move(p));
    }
    m.orders.push_back(static_cast<std::uint8_t>(it->second));
    r = end;
  }
  return song;
}

}  // namespace music
