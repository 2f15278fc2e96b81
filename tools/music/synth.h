// Sample synthesis for the soundtrack's instruments.
//
// Every sound is computed here from a few parameters; nothing is read from disk.
// Rates are 8363 * 2^k Hz so that a relative note of 12k plays the sample at its
// synthesis rate on C-4, with finetune 0, identically in every player.
#pragma once

#include <cstdint>
#include <vector>

#include "xm_writer.h"

namespace music {

constexpr double kRate1 = 16726.0;  // relative note 12
constexpr double kRate2 = 33452.0;  // relative note 24

// Deterministic noise source (xorshift32), so every build produces the same samples.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double next();  // uniform in -1..1

 private:
  std::uint32_t state_;
};

// Converts floating-point frames to PCM at `peak` of full scale (0..1).
std::vector<std::int16_t> toPcm(const std::vector<double>& x, double peak, bool sixteenBit);

// Each builder returns a ready sample (rate, relative note, loop, default volume set).
xm::Sample makeKick();
xm::Sample makeSnare();
xm::Sample makeHat(double decaySeconds, double lengthSeconds, const char* name);
xm::Sample makeCrash();
xm::Sample makeBass();
xm::Sample makePad();
xm::Sample makeLead();
xm::Sample makeBell();
xm::Sample makeImpact();
// The jellyfish pulse: a soft low thump with a bell shimmer on D. `leadInSeconds`
// of silence before the attack move its onset later by that time at C-4.
xm::Sample makePulse(double leadInSeconds);

}  // namespace music
