// How far an accent stands out of the music around it, measured as a listener's
// ear and a beat tracker both hear attacks: the rise of short-term loudness.
//
// The signal is cut into 5 ms frames; a frame's onset strength is the rise of its
// log energy over the frame before. An accent's strength is the largest of its own
// frames (the one at its time and one either way, as the attack may straddle a frame
// boundary), and its rank counts the other frames of the second around it (1 s
// either way: 400 frames) that rise more, plus one: rank 1 is the strongest onset of
// its second.
#pragma once

#include <vector>

namespace music {

constexpr double kOnsetFrameMs = 5.0;
constexpr double kOnsetWindowMs = 1000.0;  // either way of the accent

// The onset strength, in dB, of every 5 ms frame of a mono signal at `rate` Hz;
// the first frame, with nothing before it, rises by 0 dB.
std::vector<double> onsetStrengths(const std::vector<double>& mono, int rate);

struct OnsetRank {
  double riseDb = 0.0;
  int rank = 0;    // 1 = the strongest onset of its window
  int frames = 0;  // frames in the window (fewer near the ends of the signal)
};

OnsetRank rankOnset(const std::vector<double>& strengths, double timeMs);

}  // namespace music
