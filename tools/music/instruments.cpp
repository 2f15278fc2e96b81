// The module's instruments: the synthesised samples with their envelopes.
#include <utility>
#include <vector>

#include "instruments.h"
#include "synth.h"

namespace music {
namespace {

// Builds the list of instruments that the patterns refer to by number. The order of the push_back
// calls is the numbering, starting at 1, so it must match the Ins enum, and v.back() adjusts the
// instrument just added. Envelopes are lists of tick and value pairs, and the sustain and loop
// arguments are indices into them, left at -1 where unused.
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

}  // namespace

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
  // Point 3 is the sustain point: the level falls from 64 to 24 over 90 ticks and holds there
  // until a key-off, when the fadeout takes over.
  bass.volumeEnvelope = envelope({{0, 64}, {6, 50}, {30, 34}, {90, 24}}, 3);
  bass.fadeout = 0x800;
  v.push_back(bass);

  // Slow pad: long swell and release, drifting gently across the stereo field.
  xm::Instrument slowPad = instrument("pad (slow)", makePad());
  slowPad.volumeEnvelope = envelope({{0, 0}, {30, 36}, {70, 56}, {100, 64}}, 3);
  // The loop spans points 0 to 3, one drift per 240 ticks; it starts and ends at 32 so the panning
  // does not jump.
  slowPad.panningEnvelope = envelope({{0, 32}, {60, 22}, {180, 42}, {240, 32}}, -1, 0, 3);
  slowPad.fadeout = 0x100;
  v.push_back(slowPad);

  xm::Instrument pad = instrument("pad", makePad());
  pad.volumeEnvelope = envelope({{0, 8}, {10, 50}, {24, 64}, {60, 56}}, 3);
  pad.panningEnvelope = envelope({{0, 28}, {90, 38}, {180, 28}}, -1, 0, 2);
  // Twice the slow pad's fadeout, so the release takes half as long.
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

}  // namespace music
