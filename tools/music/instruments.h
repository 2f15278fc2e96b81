// The module's instruments, and the channels the patterns play them on.
#pragma once

#include <cstdint>
#include <vector>

#include "xm_writer.h"

namespace music {

enum Channel { kKick, kSnare, kHats, kBass, kPad1, kPad2, kPad3, kArp, kLead, kAccentA, kAccentB, kConductor, kChannels };

// Instrument numbers as written in the patterns.
enum Ins : std::uint8_t {
  kInsKick = 1, kInsSnare, kInsHat, kInsOpenHat, kInsCrash, kInsBass, kInsSlowPad, kInsPad, kInsLead, kInsBell,
  kInsImpact, kInsPulse, kInsPulseLate, kInstrumentCount = kInsPulseLate
};

constexpr double kLateMs = 10.0;  // lead-in of the "late" accent samples: half a tick

// The module's instruments, numbered as Ins.
std::vector<xm::Instrument> makeInstruments();

}  // namespace music
