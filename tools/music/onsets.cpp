#include "onsets.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// Silence sits at -120 dB, so a frame of digital silence before a quiet attack
// makes a large rise but not an infinite one.
constexpr double kFloorEnergy = 1e-12;

long frameOf(double timeMs) { return std::lround(std::floor(timeMs / kOnsetFrameMs)); }

}  // namespace

std::vector<double> onsetStrengths(const std::vector<double>& mono, int rate) {
  const auto boundary = [&](std::size_t k) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(k) * kOnsetFrameMs * rate / 1000.0));
  };
  std::vector<double> rises;
  double before = 0.0;
  for (std::size_t k = 0; boundary(k + 1) <= mono.size(); ++k) {
    const std::size_t from = boundary(k);
    const std::size_t to = boundary(k + 1);
    double energy = 0.0;
    for (std::size_t i = from; i < to; ++i) energy += mono[i] * mono[i];
    const double level = 10.0 * std::log10(energy / static_cast<double>(to - from) + kFloorEnergy);
    rises.push_back(k == 0 ? 0.0 : level - before);
    before = level;
  }
  return rises;
}

OnsetRank rankOnset(const std::vector<double>& strengths, double timeMs) {
  const long count = static_cast<long>(strengths.size());
  const long at = frameOf(timeMs);
  OnsetRank r;
  if (at < 0 || at >= count) return r;
  // The accent's own frames: where its attack lands, give or take a frame of
  // rounding between the row's time and the frame grid.
  const long ownFrom = std::max(0L, at - 1);
  const long ownTo = std::min(count - 1, at + 1);
  r.riseDb = *std::max_element(strengths.begin() + ownFrom, strengths.begin() + ownTo + 1);
  const long from = std::max(0L, frameOf(timeMs - kOnsetWindowMs));
  const long to = std::min(count, frameOf(timeMs + kOnsetWindowMs));
  r.rank = 1;
  for (long k = from; k < to; ++k) {
    if ((k < ownFrom || k > ownTo) && strengths[static_cast<std::size_t>(k)] > r.riseDb) ++r.rank;
  }
  r.frames = static_cast<int>(to - from);
  return r;
}

}  // namespace music
