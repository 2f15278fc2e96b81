// The onset rank that the accent check relies on: on small made-up signals, an
// accent alone ranks first, one between louder hits is lost, and one that lands a
// few milliseconds off its time still counts as its own onset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "onsets.h"

namespace {

constexpr int kRate = 48000;

// Deterministic noise in -1..1.
struct Lcg {
  std::uint32_t state = 12345u;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// 2.4 s of quiet noise with hits of decaying noise (20 ms) at the given times.
struct Hit {
  double ms;
  double amplitude;
};

std::vector<double> signalWith(const std::vector<Hit>& hits) {
  Lcg noise;
  std::vector<double> x(static_cast<std::size_t>(2.4 * kRate));
  for (double& v : x) v = 0.02 * noise.next();
  for (const Hit& h : hits) {
    const auto from = static_cast<std::size_t>(h.ms * kRate / 1000.0);
    for (std::size_t i = from; i < x.size() && i < from + kRate / 10; ++i) {
      const double t = static_cast<double>(i - from) / kRate;
      x[i] += h.amplitude * std::exp(-t / 0.02) * noise.next();
    }
  }
  return x;
}

TEST(OnsetRank, RanksAnAccentAmongTheOnsetsOfItsSecond) {
  std::vector<Hit> louderHits;
  for (double ms = 220.0; ms < 2200.0; ms += 60.0) {
    if (std::fabs(ms - 1200.0) > 30.0) louderHits.push_back({ms, 0.6});
  }
  std::vector<Hit> crowded = louderHits;
  crowded.push_back({1200.0, 0.3});
  struct Case {
    const char* what;
    std::vector<Hit> hits;
    double measuredAtMs;
    int minRank, maxRank, frames;
  };
  const Case cases[] = {
      {"alone in quiet noise", {{1200.0, 0.3}}, 1200.0, 1, 1, 400},
      {"a frame late", {{1204.0, 0.3}}, 1200.0, 1, 1, 400},
      {"between 31 louder hits", crowded, 1200.0, 25, 400, 400},
      {"near the start, where the second is cut short", {{300.0, 0.3}}, 300.0, 1, 1, 260},
      {"nothing at its time", {{1600.0, 0.3}}, 1200.0, 2, 400, 400},
  };
  for (const Case& c : cases) {
    const music::OnsetRank r = music::rankOnset(music::onsetStrengths(signalWith(c.hits), kRate), c.measuredAtMs);
    EXPECT_GE(r.rank, c.minRank) << c.what;
    EXPECT_LE(r.rank, c.maxRank) << c.what;
    EXPECT_EQ(r.frames, c.frames) << c.what;
  }
}

TEST(OnsetRank, StrengthIsTheRiseOfLogEnergyFromFrameToFrame) {
  // A tone that steps up by 20 dB at 100 ms: one frame rises by 20 dB, the others not at all.
  std::vector<double> x(static_cast<std::size_t>(0.2 * kRate));
  for (std::size_t i = 0; i < x.size(); ++i) {
    // 1 kHz: a whole number of cycles in every 5 ms frame.
    x[i] = (i < x.size() / 2 ? 0.01 : 0.1) * std::sin(6.283185307179586 * 1000.0 * static_cast<double>(i) / kRate);
  }
  const std::vector<double> s = music::onsetStrengths(x, kRate);
  ASSERT_EQ(s.size(), 40u);
  for (std::size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k], k == 20 ? 20.0 : 0.0, 0.01) << "frame " << k;
}

}  // namespace
