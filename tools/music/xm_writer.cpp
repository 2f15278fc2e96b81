/*
 * Turns a Module into the bytes of an .xm file, checking values as it goes. writeXm validates the
 * song-wide settings and order list, then writes the header, the patterns and finally the
 * instruments with their samples. Everything goes through one local Bytes buffer, handed over only
 * at the end, so an exception at any stage leaves the caller with no partial file. The size fields
 * are literal constants, so a change to the fields written after one must be matched in that
 * number.
 */
#include "xm_writer.h"

#include <stdexcept>

namespace xm {
namespace {

// Little-endian byte sink.
class Bytes {
 public:
  void u8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v & 0xFFu)); }
  void u16(unsigned v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFFu);
    u16(v >> 16);
  }
  // Fixed-width text field, padded with `pad`; longer text is cut.
  void text(const std::string& s, std::size_t width, char pad) {
    // Writes exactly width bytes; text that fills the field gets no terminator.
    for (std::size_t i = 0; i < width; ++i) u8(static_cast<unsigned char>(i < s.size() ? s[i] : pad));
  }
  void append(const std::vector<std::uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // Moves the buffer out, so call it last.
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Both bounds are inclusive.
struct RangeCheck {
  const char* field;
  long value;
  long min;
  long max;
};

// Checks run in list order and the first failure throws, so a later entry may have bounds that
// only make sense once an earlier one has passed. With 34 channels the message reads "module:
// channels = 34 is outside 2..32".
void checkAll(std::initializer_list<RangeCheck> checks, const std::string& where) {
  for (const RangeCheck& c : checks) {
    if (c.value < c.min || c.value > c.max) {
      throw std::invalid_argument(where + c.field + " = " + std::to_string(c.value) + " is outside " +
                                  std::to_string(c.min) + ".." + std::to_string(c.max));
    }
  }
}

constexpr int kMaxEnvelopePoints = 12;

void checkEnvelope(const Envelope& env, const std::string& where) {
  const int n = static_cast<int>(env.points.size());
  // An empty envelope is switched off, so its indices are not checked.
  if (n == 0) return;
  checkAll({{"points", n, 2, kMaxEnvelopePoints},
            {"sustain point", env.sustainPoint, -1, n - 1},
            {"loop start", env.loopStart, -1, n - 1},
            {"loop end", env.loopEnd, env.loopStart < 0 ? -1 : env.loopStart, n - 1}},
           where);
  // The range check above already rejects a start without an end, since the end may not be below
  // the start. This catches the reverse: start -1 with end 3 passes the ranges but is half a loop.
  if ((env.loopStart < 0) != (env.loopEnd < 0)) throw std::invalid_argument(where + "loop needs start and end");
  if (env.points[0].x != 0) throw std::invalid_argument(where + "first point must be at tick 0");
  for (int i = 0; i < n; ++i) {
    checkAll({{"value", env.points[static_cast<std::size_t>(i)].y, 0, 64}}, where);
    if (i > 0 && env.points[static_cast<std::size_t>(i)].x <= env.points[static_cast<std::size_t>(i - 1)].x) {
      throw std::invalid_argument(where + "point ticks must increase");
    }
  }
}

// Always fills 12 slots of 4 bytes, 48 in all, zeroing the unused ones, because the instrument
// header has a fixed size.
void writeEnvelopePoints(Bytes& b, const Envelope& env) {
  for (int i = 0; i < kMaxEnvelopePoints; ++i) {
    const bool used = i < static_cast<int>(env.points.size());
    b.u16(used ? env.points[static_cast<std::size_t>(i)].x : 0u);
    b.u16(used ? env.points[static_cast<std::size_t>(i)].y : 0u);
  }
}

// Bit 0 switches the envelope on, bit 1 enables sustain, bit 2 the loop. Points with a sustain but
// no loop give 1 | 2 = 3.
unsigned envelopeType(const Envelope& env) {
  if (env.points.empty()) return 0;
  return 1u | (env.sustainPoint >= 0 ? 2u : 0u) | (env.loopStart >= 0 ? 4u : 0u);
}

// The file has no index for "none", so -1 is stored as 0 and the bits from envelopeType tell
// whether the index counts.
unsigned pointIndex(int i) { return i < 0 ? 0u : static_cast<unsigned>(i); }

void checkSample(const Sample& s, const std::string& where) {
  const long frames = static_cast<long>(s.pcm.size());
  // A loop may end exactly at the last frame, so start + length may equal the frame count. This is
  // checked even when looping is off.
  checkAll({{"volume", s.volume, 0, 64},
            {"loop start", static_cast<long>(s.loopStart), 0, frames},
            {"loop end", static_cast<long>(s.loopStart) + static_cast<long>(s.loopLength), 0, frames}},
           where);
  if (s.loop != LoopType::None && s.loopLength == 0) throw std::invalid_argument(where + "loop of length 0");
  const long lo = s.sixteenBit ? -32768 : -128;
  const long hi = s.sixteenBit ? 32767 : 127;
  for (std::int16_t v : s.pcm) {
    if (v < lo || v > hi) throw std::invalid_argument(where + "sample value out of range for its width");
  }
}

// Delta-codes the sample: each stored value is the difference to the previous frame.
void writeSampleData(Bytes& b, const Sample& s) {
  unsigned previous = 0;
  for (std::int16_t v : s.pcm) {
    const unsigned current = static_cast<unsigned>(static_cast<int>(v)) & 0xFFFFu;
    // Differences wrap modulo 65536, and u8 keeps the low byte for 8-bit samples. Going from 100
    // to -100 gives 0xFF38, stored as 0x38 = 56; a player adds 100 + 56 = 156, which is -100 as a
    // signed byte.
    const unsigned delta = (current - previous) & 0xFFFFu;
    if (s.sixteenBit) {
      b.u16(delta);
    } else {
      b.u8(delta);
    }
    previous = current;
  }
}

void writeInstrument(Bytes& b, const Instrument& ins, int index) {
  const std::string where = "instrument " + std::to_string(index) + ": ";
  const int sampleCount = static_cast<int>(ins.samples.size());
  checkAll({{"samples", sampleCount, 0, 16},
            {"vibrato type", ins.vibratoType, 0, 3},
            {"vibrato depth", ins.vibratoDepth, 0, 15},
            {"vibrato rate", ins.vibratoRate, 0, 63},
            {"fadeout", ins.fadeout, 0, 0xFFF}},
           where);
  if (sampleCount == 0) {
    // Empty instrument: the 29-byte start and the sample header size, nothing more.
    b.u32(33);
    b.text(ins.name, 22, '\0');
    b.u8(0);
    b.u16(0);
    b.u32(40);
    return;
  }
  // Checked only when samples exist; the default table of zeros then fits any instrument.
  for (std::uint8_t s : ins.noteSample) {
    if (s >= sampleCount) throw std::invalid_argument(where + "note table names a missing sample");
  }
  checkEnvelope(ins.volumeEnvelope, where + "volume envelope: ");
  checkEnvelope(ins.panningEnvelope, where + "panning envelope: ");

  // 29 bytes up to the sample count, 4 for the sample header size, 96 for the note table, 96 for
  // both envelopes, 16 for the settings and 22 reserved: 263.
  b.u32(263);
  b.text(ins.name, 22, '\0');
  b.u8(0);
  b.u16(static_cast<unsigned>(sampleCount));
  b.u32(40);
  for (std::uint8_t s : ins.noteSample) b.u8(s);
  writeEnvelopePoints(b, ins.volumeEnvelope);
  writeEnvelopePoints(b, ins.panningEnvelope);
  const Envelope& v = ins.volumeEnvelope;
  const Envelope& p = ins.panningEnvelope;
  b.u8(static_cast<unsigned>(v.points.size()));
  b.u8(static_cast<unsigned>(p.points.size()));
  for (int i : {v.sustainPoint, v.loopStart, v.loopEnd, p.sustainPoint, p.loopStart, p.loopEnd}) b.u8(pointIndex(i));
  b.u8(envelopeType(v));
  b.u8(envelopeType(p));
  b.u8(ins.vibratoType);
  b.u8(ins.vibratoSweep);
  b.u8(ins.vibratoDepth);
  b.u8(ins.vibratoRate);
  b.u16(ins.fadeout);
  for (int i = 0; i < 22; ++i) b.u8(0);

  // All 40-byte sample headers come first, then all sample data in the same order, hence the
  // second loop below.
  for (int i = 0; i < sampleCount; ++i) {
    const Sample& s = ins.samples[static_cast<std::size_t>(i)];
    checkSample(s, where + "sample " + std::to_string(i) + ": ");
    // The structs count frames but the file counts bytes: 1000 frames of 16-bit sound are stored
    // as length 2000.
    const std::uint32_t unit = s.sixteenBit ? 2u : 1u;
    const bool looped = s.loop != LoopType::None;
    b.u32(static_cast<std::uint32_t>(s.pcm.size()) * unit);
    b.u32(looped ? s.loopStart * unit : 0u);
    b.u32(looped ? s.loopLength * unit : 0u);
    b.u8(s.volume);
    b.u8(static_cast<std::uint8_t>(s.finetune));
    // Loop type sits in the low bits and 0x10 marks 16-bit data, so a 16-bit ping-pong sample
    // gives 0x12.
    b.u8(static_cast<unsigned>(s.loop) | (s.sixteenBit ? 0x10u : 0u));
    b.u8(s.panning);
    b.u8(static_cast<std::uint8_t>(s.relativeNote));
    b.u8(0);
    b.text(s.name, 22, ' ');
  }
  for (const Sample& s : ins.samples) writeSampleData(b, s);
}

}  // namespace

// A row count of zero or less yields no cells; writeXm later rejects such a pattern.
Pattern::Pattern(int rowCount, int channels)
    : rows(rowCount), cells(static_cast<std::size_t>(rowCount > 0 ? rowCount * channels : 0)) {}

// The pattern does not store its channel count, so pass the one it was built with: row 2, channel
// 3 of 8 is cell 19. An index beyond the cells throws std::out_of_range.
Cell& Pattern::at(int row, int channel, int channels) {
  return cells.at(static_cast<std::size_t>(row * channels + channel));
}

const Cell& Pattern::at(int row, int channel, int channels) const {
  return cells.at(static_cast<std::size_t>(row * channels + channel));
}

std::uint8_t patternBreakParam(int row) {
  checkAll({{"pattern break row", row, 0, 99}}, "");
  // Row 37 becomes 0x37, not 37.
  return static_cast<std::uint8_t>(((row / 10) << 4) | (row % 10));
}

std::vector<std::uint8_t> packPattern(const Pattern& pattern) {
  Bytes b;
  for (const Cell& c : pattern.cells) {
    const std::uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    unsigned mask = 0;
    for (unsigned i = 0; i < 5; ++i) {
      if (fields[i] != 0) mask |= 1u << i;
    }
    // The high bit marks a packed cell and the low five bits tell which fields follow. Note 49
    // with instrument 1 becomes 0x83, 49, 1; an empty cell is the single byte 0x80.
    b.u8(0x80u | mask);
    for (unsigned i = 0; i < 5; ++i) {
      if (mask & (1u << i)) b.u8(fields[i]);
    }
  }
  return b.take();
}

std::vector<std::uint8_t> writeXm(const Module& m) {
  const int patternCount = static_cast<int>(m.patterns.size());
  const int orderCount = static_cast<int>(m.orders.size());
  checkAll({{"channels", m.channels, 2, 32},
            {"song length", orderCount, 1, 256},
            {"restart position", m.restartPosition, 0, orderCount - 1},
            {"patterns", patternCount, 1, 256},
            {"instruments", static_cast<long>(m.instruments.size()), 1, 128},
            {"speed", m.speed, 1, 31},
            {"bpm", m.bpm, 32, 255}},
           "module: ");
  if (m.channels % 2 != 0) throw std::invalid_argument("module: channel count must be even");
  for (std::uint8_t o : m.orders) {
    if (o >= patternCount) throw std::invalid_argument("module: order names a missing pattern");
  }

  Bytes b;
  b.text("Extended Module: ", 17, ' ');
  b.text(m.name, 20, ' ');
  b.u8(0x1A);
  b.text(m.trackerName, 20, ' ');
  b.u16(0x0104);
  // Counts from this field itself: 4 bytes, eight 16-bit values and the 256-byte order table.
  b.u32(276);
  b.u16(static_cast<unsigned>(orderCount));
  b.u16(static_cast<unsigned>(m.restartPosition));
  b.u16(static_cast<unsigned>(m.channels));
  b.u16(static_cast<unsigned>(patternCount));
  b.u16(static_cast<unsigned>(m.instruments.size()));
  b.u16(1);  // linear frequency table
  b.u16(static_cast<unsigned>(m.speed));
  b.u16(static_cast<unsigned>(m.bpm));
  // The table always has 256 entries; the song length above tells how many are played.
  for (int i = 0; i < 256; ++i) b.u8(i < orderCount ? m.orders[static_cast<std::size_t>(i)] : 0u);

  for (int p = 0; p < patternCount; ++p) {
    const Pattern& pat = m.patterns[static_cast<std::size_t>(p)];
    const std::string where = "pattern " + std::to_string(p) + ": ";
    // Equal minimum and maximum make the cell check an exact match: 64 rows of 8 channels need 512
    // cells. A default-constructed Pattern has 64 rows but no cells and fails here.
    checkAll({{"rows", pat.rows, 1, 256}, {"cells", static_cast<long>(pat.cells.size()),
                                           static_cast<long>(pat.rows) * m.channels,
                                           static_cast<long>(pat.rows) * m.channels}},
             where);
    for (const Cell& c : pat.cells) {
      checkAll({{"note", c.note, 0, kKeyOff}, {"instrument", c.instrument, 0, static_cast<long>(m.instruments.size())},
                {"effect", c.effect, 0, 0x21}},
               where);
      if (c.volume >= 0x51 && c.volume <= 0x5F) throw std::invalid_argument(where + "invalid volume column byte");
      if (c.effect == 0x0F && c.param == 0) throw std::invalid_argument(where + "F00 is not portable");
    }
    const std::vector<std::uint8_t> packed = packPattern(pat);
    // A full cell packs to 6 bytes, so 256 rows of 32 channels could reach 49152, and the row and
    // channel limits alone do not keep the size in range.
    checkAll({{"packed size", static_cast<long>(packed.size()), 1, 32767}}, where);
    b.u32(9);
    b.u8(0);
    b.u16(static_cast<unsigned>(pat.rows));
    b.u16(static_cast<unsigned>(packed.size()));
    b.append(packed);
  }

  // Numbered from 1 to match the cells, where instrument 0 means none.
  for (std::size_t i = 0; i < m.instruments.size(); ++i) writeInstrument(b, m.instruments[i], static_cast<int>(i) + 1);
  return b.take();
}

}  // namespace xm
