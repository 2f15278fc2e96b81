#include "synth.h"

#include <algorithm>
#include <cmath>

namespace music {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::size_t frames(double seconds, double rate) { return static_cast<std::size_t>(seconds * rate); }

// Short linear fade-in so no sample starts with a step.
double attack(double t, double seconds) { return t < seconds ? t / seconds : 1.0; }

// One-pole low-pass / high-pass on a whole buffer.
void lowPass(std::vector<double>& x, double cutoff, double rate) {
  const double a = 1.0 - std::exp(-kTwoPi * cutoff / rate);
  double y = 0.0;
  for (double& v : x) {
    y += a * (v - y);
    v = y;
  }
}

void highPass(std::vector<double>& x, double cutoff, double rate) {
  std::vector<double> low = x;
  lowPass(low, cutoff, rate);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] -= low[i];
}

xm::Sample finish(const char* name, const std::vector<double>& x, bool sixteenBit, int relativeNote,
                  std::uint8_t volume) {
  xm::Sample s;
  s.name = name;
  s.pcm = toPcm(x, 0.92, sixteenBit);
  s.sixteenBit = sixteenBit;
  s.relativeNote = static_cast<std::int8_t>(relativeNote);
  s.volume = volume;
  return s;
}

// A periodic wave of `cycle` frames made of harmonics with the given amplitudes and
// phases; `detuneCycles` lists the number of cycles of each voice inside `length`
// frames, so a loop over the whole buffer joins without a click.
std::vector<double> additiveLoop(std::size_t length, const std::vector<int>& voiceCycles,
                                 const std::vector<double>& harmonicAmp, Noise& phaseNoise) {
  std::vector<double> x(length, 0.0);
  for (int cycles : voiceCycles) {
    for (std::size_t h = 0; h < harmonicAmp.size(); ++h) {
      const double phase = phaseNoise.next() * kTwoPi;
      const double f = static_cast<double>(cycles) * static_cast<double>(h + 1) / static_cast<double>(length);
      for (std::size_t i = 0; i < length; ++i) x[i] += harmonicAmp[h] * std::sin(kTwoPi * f * static_cast<double>(i) + phase);
    }
  }
  return x;
}

// Soft saturation of a whole buffer, `drive` times into a tanh curve, scaled
// back to its peak: a denser sound, with a body that stands higher against
// its first transient.
void saturate(std::vector<double>& x, double drive) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  if (peak <= 0.0) return;
  for (double& v : x) v = std::tanh(drive * v / peak) / std::tanh(drive) * peak;
}

// `length` values of the noise generator seeded with `seed`.
std::vector<double> noiseBuffer(std::uint32_t seed, std::size_t length) {
  Noise n(seed);
  std::vector<double> x(length);
  for (double& v : x) v = n.next();
  return x;
}

}  // namespace

double Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483647.5 - 1.0;
}

std::vector<std::int16_t> toPcm(const std::vector<double>& x, double peak, bool sixteenBit) {
  double maxAbs = 0.0;
  for (double v : x) maxAbs = std::max(maxAbs, std::fabs(v));
  const double full = sixteenBit ? 32767.0 : 127.0;
  const double scale = maxAbs > 0.0 ? peak * full / maxAbs : 0.0;
  std::vector<std::int16_t> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(x[i] * scale));
  return out;
}

xm::Sample makeKick() {
  const double rate = kRate1;
  std::vector<double> x(frames(0.42, rate));
  double phase = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = 44.0 + 120.0 * std::exp(-t / 0.028);
    phase += kTwoPi * f / rate;
    const double click = std::exp(-t / 0.003) * 0.3;
    x[i] = attack(t, 0.0008) * (std::sin(phase) * std::exp(-t / 0.16) + click * std::sin(phase * 3.0));
  }
  saturate(x, 2.5);
  return finish("kick", x, true, 12, 60);
}

xm::Sample makeSnare() {
  const double rate = kRate2;
  std::vector<double> noise = noiseBuffer(0x5A4E, frames(0.28, rate));
  highPass(noise, 900.0, rate);
  lowPass(noise, 7000.0, rate);
  std::vector<double> x(noise.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double body = std::sin(kTwoPi * (180.0 * t + 8.0 * (1.0 - std::exp(-t / 0.02)))) * std::exp(-t / 0.045);
    x[i] = attack(t, 0.0008) * (noise[i] * 1.6 * std::exp(-t / 0.065) + body * 0.8);
  }
  saturate(x, 1.5);
  return finish("snare", x, false, 24, 52);
}

xm::Sample makeHat(double decaySeconds, double lengthSeconds, const char* name) {
  const double rate = kRate2;
  std::vector<double> x = noiseBuffer(0x4A7, frames(lengthSeconds, rate));
  highPass(x, 6500.0, rate);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tail = 1.0 - static_cast<double>(i) / static_cast<double>(x.size());
    x[i] *= attack(t, 0.0005) * std::exp(-t / decaySeconds) * tail;
  }
  return finish(name, x, false, 24, 40);
}

xm::Sample makeCrash() {
  const double rate = kRate2;
  std::vector<double> x = noiseBuffer(0xC7A5, frames(1.5, rate));
  highPass(x, 3000.0, rate);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tail = 1.0 - static_cast<double>(i) / static_cast<double>(x.size());
    // A ring of a few metallic partials over the noise.
    const double ring = 0.25 * (std::sin(kTwoPi * 3710.0 * t) + std::sin(kTwoPi * 5230.0 * t)) * std::exp(-t / 0.3);
    x[i] = attack(t, 0.001) * (x[i] + ring) * std::exp(-t / 0.45) * tail;
  }
  return finish("crash", x, false, 24, 40);
}

// Plucked bass: a 128-frame saw/square blend whose upper harmonics die away, so the
// sound goes from bright to round; the final stretch loops as the sustained tone.
xm::Sample makeBass() {
  const std::size_t cycle = 128;
  const std::size_t length = cycle * 96;
  std::vector<double> x(length, 0.0);
  for (int h = 1; h <= 40; ++h) {
    const double amp = (h % 2 ? 1.0 : 0.55) / h;
    const double decay = 9000.0 / (1.0 + 0.35 * (h - 1));  // frames; higher harmonics fade sooner
    const double floorLevel = h <= 3 ? 0.6 : 0.0;
    for (std::size_t i = 0; i < length; ++i) {
      const double pos = static_cast<double>(std::min(i, length - cycle * 8));  // frozen inside the loop
      const double level = floorLevel + (1.0 - floorLevel) * std::exp(-pos / decay);
      x[i] += amp * level * std::sin(kTwoPi * h * static_cast<double>(i) / static_cast<double>(cycle));
    }
  }
  saturate(x, 2.0);
  xm::Sample s = finish("pluck bass", x, true, 24, 44);
  s.loop = xm::LoopType::Forward;
  s.loopStart = static_cast<std::uint32_t>(length - cycle * 8);
  s.loopLength = static_cast<std::uint32_t>(cycle * 8);
  return s;
}

// Pad: three slightly detuned soft saws; the loop holds 127, 128 and 129 cycles.
xm::Sample makePad() {
  Noise phases(0x9AD);
  std::vector<double> amps;
  for (int h = 1; h <= 12; ++h) amps.push_back(1.0 / std::pow(h, 1.4));
  std::vector<double> x = additiveLoop(64 * 128, {127, 128, 129}, amps, phases);
  xm::Sample s = finish("pad", x, true, 12, 64);
  s.loop = xm::LoopType::Forward;
  s.loopStart = 0;
  s.loopLength = static_cast<std::uint32_t>(x.size());
  return s;
}

// Lead: a hollow, square-leaning tone from two voices a few cents apart.
xm::Sample makeLead() {
  Noise phases(0x1EAD);
  std::vector<double> amps;
  for (int h = 1; h <= 14; ++h) amps.push_back((h % 2 ? 1.0 : 0.35) / h);
  std::vector<double> x = additiveLoop(64 * 128, {127, 129}, amps, phases);
  saturate(x, 1.5);
  xm::Sample s = finish("lead", x, true, 12, 64);
  s.loop = xm::LoopType::Forward;
  s.loopStart = 0;
  s.loopLength = static_cast<std::uint32_t>(x.size());
  return s;
}

// Bell: decaying partials with the slightly stretched ratios of a struck bar.
xm::Sample makeBell() {
  const double rate = kRate1;
  const double f0 = rate / 64.0;  // C-4 plays at f0
  struct Partial {
    double ratio, amp, decay;
  };
  const Partial partials[] = {{1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {3.0, 0.2, 0.3}, {4.16, 0.25, 0.16}, {5.43, 0.12, 0.1}};
  std::vector<double> x(frames(1.3, rate), 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tail = 1.0 - static_cast<double>(i) / static_cast<double>(x.size());
    double v = 0.0;
    for (const Partial& p : partials) v += p.amp * std::sin(kTwoPi * f0 * p.ratio * t) * std::exp(-t / p.decay);
    x[i] = attack(t, 0.002) * v * tail;
  }
  return finish("bell", x, true, 12, 48);
}

// Impact: a deep boom with a noise burst, for the big accents.
xm::Sample makeImpact() {
  const double rate = kRate1;
  std::vector<double> noise = noiseBuffer(0x1A9C7, frames(1.2, rate));
  lowPass(noise, 2500.0, rate);
  std::vector<double> x(noise.size());
  double phase = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double tail = 1.0 - static_cast<double>(i) / static_cast<double>(x.size());
    phase += kTwoPi * (38.0 + 90.0 * std::exp(-t / 0.05)) / rate;
    x[i] = attack(t, 0.001) * tail * (std::sin(phase) * std::exp(-t / 0.35) + noise[i] * 1.2 * std::exp(-t / 0.12));
  }
  return finish("impact", x, true, 12, 64);
}

xm::Sample makePulse(double leadInSeconds) {
  const double rate = kRate1;
  const double d = 146.83;  // D-3
  const std::size_t leadIn = static_cast<std::size_t>(std::lround(leadInSeconds * rate));
  std::vector<double> click = noiseBuffer(0x9E11, frames(0.01, rate));
  highPass(click, 3000.0, rate);
  std::vector<double> x(leadIn + frames(0.9, rate), 0.0);
  double phase = 0.0;
  for (std::size_t i = leadIn; i < x.size(); ++i) {
    const std::size_t j = i - leadIn;
    const double t = static_cast<double>(j) / rate;
    const double tail = 1.0 - static_cast<double>(j) / static_cast<double>(x.size() - leadIn);
    // The thump falls from about 190 Hz to D-2 and is gone within a tenth of a
    // second: its weight lies in the first milliseconds, so the pulse rises out of
    // the pads around it, and a pulse 150 ms after another rises out of that one.
    phase += kTwoPi * (d * 0.5 + 120.0 * std::exp(-t / 0.02)) / rate;
    const double thump = 1.5 * std::sin(phase) * std::exp(-t / 0.05);
    // A glassy strike on D: bright partials that die quickly over a longer ring.
    const double glass = 0.24 * std::sin(kTwoPi * d * 4.0 * t) * std::exp(-t / 0.45) +
                         0.18 * std::sin(kTwoPi * d * 8.0 * t) * std::exp(-t / 0.2) +
                         0.14 * std::sin(kTwoPi * d * 11.05 * t) * std::exp(-t / 0.08) +
                         0.12 * std::sin(kTwoPi * d * 16.6 * t) * std::exp(-t / 0.04);
    const double noise = j < click.size() ? 3.0 * click[j] * std::exp(-t / 0.004) : 0.0;
    x[i] = attack(t, 0.0005) * tail * (thump + glass + noise);
  }
  // Saturated like the drums: a denser strike under the same peak.
  saturate(x, 2.0);
  return finish(leadIn ? "pulse (late)" : "pulse", x, true, 12, 64);
}

}  // namespace music
