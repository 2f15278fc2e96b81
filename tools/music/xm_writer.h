// Writer for FastTracker 2 extended modules (.xm, version 0x0104).
//
// The module is described by plain structs; writeXm() checks every field against the
// ranges all common players accept and serialises the file. Sample data is given as
// signed PCM and stored delta-coded as the format requires.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

constexpr std::uint8_t kKeyOff = 97;

// One pattern cell. Zero in a field means "nothing".
struct Cell {
  std::uint8_t note = 0;        // 1..96 = C-0..B-7, 97 = key-off
  std::uint8_t instrument = 0;  // 1..128
  std::uint8_t volume = 0;      // volume column byte (0x10..0x50 = set volume 0..64, ...)
  std::uint8_t effect = 0;      // effect type 0x00..0x21
  std::uint8_t param = 0;
};

struct Pattern {
  int rows = 64;
  std::vector<Cell> cells;  // row-major, rows * channels

  Pattern() = default;
  Pattern(int rowCount, int channels);
  Cell& at(int row, int channel, int channels);
  const Cell& at(int row, int channel, int channels) const;
};

struct EnvelopePoint {
  std::uint16_t x = 0;  // tick
  std::uint16_t y = 0;  // 0..64
};

struct Envelope {
  std::vector<EnvelopePoint> points;  // empty = envelope off
  int sustainPoint = -1;              // -1 = no sustain
  int loopStart = -1;                 // -1 = no loop
  int loopEnd = -1;
};

enum class LoopType : std::uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
  std::string name;
  std::vector<std::int16_t> pcm;  // one value per frame; 8-bit samples use -128..127
  bool sixteenBit = true;
  LoopType loop = LoopType::None;
  std::uint32_t loopStart = 0;   // frames
  std::uint32_t loopLength = 0;  // frames
  std::uint8_t volume = 64;
  std::int8_t finetune = 0;
  std::uint8_t panning = 128;
  std::int8_t relativeNote = 0;
};

struct Instrument {
  std::string name;
  std::array<std::uint8_t, 96> noteSample{};  // sample index for each note C-0..B-7
  Envelope volumeEnvelope;
  Envelope panningEnvelope;
  std::uint8_t vibratoType = 0;
  std::uint8_t vibratoSweep = 0;
  std::uint8_t vibratoDepth = 0;
  std::uint8_t vibratoRate = 0;
  std::uint16_t fadeout = 0;
  std::vector<Sample> samples;
};

struct Module {
  std::string name;
  std::string trackerName = "nimbus-vale xmwriter";
  int channels = 8;
  int restartPosition = 0;
  int speed = 6;
  int bpm = 125;
  std::vector<std::uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// Encodes a row number for the Dxy pattern break (decimal digits in the two nibbles).
std::uint8_t patternBreakParam(int row);

// Packs one pattern's cells into the compressed cell stream.
std::vector<std::uint8_t> packPattern(const Pattern& pattern);

// Serialises the module. Throws std::invalid_argument naming the offending field when
// a value lies outside what the format and the common players accept.
std::vector<std::uint8_t> writeXm(const Module& module);

}  // namespace xm
