// Measures a rendered 16-bit PCM WAV: its peak level and, for each given time, where
// the nearest onset (a sharp rise of short-term energy) lies and how it ranks among
// the onsets of the second around it.
//
//   measure_onsets FILE.wav TIME_MS...
//
// Prints "peak_dbfs <value>", then per time one "onset <target> <found> <error>" line
// ("none" when no rise is found within 40 ms) and one "rank <target> <rank> <frames>
// <rise dB>" line. An onset is the first millisecond from which the high-passed energy
// stays 6 dB above its level just before; the rank is that of onsets.h, on the signal
// as it is. Exit status 1 on unreadable input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "onsets.h"

namespace {

struct Wav {
  int rate = 0;
  int channels = 0;
  std::vector<double> mono;  // -1..1
  double peak = 0.0;         // over all channels
};

std::uint32_t le(const unsigned char* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool readWav(const char* path, Wav& wav) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE") return false;
  std::size_t pos = 12;
  int bits = 0;
  while (pos + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos) + 4);
    const std::size_t size = le(&b[pos + 4], 4);
    const std::size_t body = pos + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      wav.channels = static_cast<int>(le(&b[body + 2], 2));
      wav.rate = static_cast<int>(le(&b[body + 4], 4));
      bits = static_cast<int>(le(&b[body + 14], 2));
    } else if (id == "data") {
      if (bits != 16 || wav.channels < 1) return false;
      const std::size_t end = std::min(b.size(), body + size);
      const std::size_t frameBytes = 2 * static_cast<std::size_t>(wav.channels);
      for (std::size_t f = body; f + frameBytes <= end; f += frameBytes) {
        double sum = 0.0;
        for (int c = 0; c < wav.channels; ++c) {
          const auto raw = static_cast<std::int16_t>(le(&b[f + 2 * static_cast<std::size_t>(c)], 2));
          const double v = raw / 32768.0;
          sum += v;
          wav.peak = std::max(wav.peak, std::fabs(v));
        }
        wav.mono.push_back(sum / wav.channels);
      }
      return true;
    }
    pos = body + size + (size & 1u);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.wav TIME_MS...\n", argv[0]);
    return 2;
  }
  Wav wav;
  if (!readWav(argv[1], wav)) {
    std::fprintf(stderr, "cannot read %s as 16-bit PCM WAV\n", argv[1]);
    return 1;
  }
  std::printf("peak_dbfs %.2f\n", wav.peak > 0.0 ? 20.0 * std::log10(wav.peak) : -999.0);
  // Attacks show best in the high-passed signal (first difference): the sustained low
  // end of bass and pads barely moves it. Energy over 2 ms windows, one per millisecond.
  std::vector<double> diff(wav.mono.size(), 0.0);
  for (std::size_t i = 1; i < wav.mono.size(); ++i) diff[i] = wav.mono[i] - wav.mono[i - 1];
  const auto frameAt = [&](long ms) { return std::lround(static_cast<double>(ms) * wav.rate / 1000.0); };
  const auto energy = [&](long ms) {
    double e = 0.0;
    const long from = frameAt(ms);
    const long to = frameAt(ms + 2);
    for (long i = from; i < to; ++i) {
      if (i >= 0 && i < static_cast<long>(diff.size())) e += diff[static_cast<std::size_t>(i)] * diff[static_cast<std::size_t>(i)];
    }
    return e / static_cast<double>(to - from);
  };
  for (int a = 2; a < argc; ++a) {
    const double target = std::atof(argv[a]);
    const long t = std::lround(target);
    // The onset: the first millisecond within +-40 ms from which the energy of the
    // next 3 ms is clearly (6 dB) above the mean of the 20 ms that end 5 ms before it.
    long found = -1;
    for (long ms = t - 40; ms <= t + 40 && found < 0; ++ms) {
      double before = 0.0;
      for (long k = ms - 25; k < ms - 5; ++k) before += energy(k);
      before /= 20.0;
      bool rise = true;
      for (long k = 0; k < 3 && rise; ++k) rise = energy(ms + k) > 4.0 * before + 1e-9;
      if (rise) found = ms;
    }
    if (found < 0) {
      std::printf("onset %.1f none\n", target);
    } else {
      std::printf("onset %.1f %ld %+ld\n", target, found, found - t);
    }
  }
  const std::vector<double> strengths = music::onsetStrengths(wav.mono, wav.rate);
  for (int a = 2; a < argc; ++a) {
    const double target = std::atof(argv[a]);
    const music::OnsetRank r = music::rankOnset(strengths, target);
    std::printf("rank %.1f %d %d %.1f\n", target, r.rank, r.frames, r.riseDb);
  }
  return 0;
}
