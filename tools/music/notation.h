// The score's notation: note names, and chord names and melodies as the
// arranger reads them.
#pragma once

#include <string>
#include <vector>

namespace music {

// Note name such as "A-4", "A4", "C#5" or "Bb3" to the XM note byte (C-4 = 49).
int parseNote(const std::string& name);

struct Chord {
  int root = 0;                // pitch class
  std::vector<int> intervals;  // from the root, ascending
};

// A chord name such as "Am", "F#m7", "Bbmaj7" or "Esus4".
Chord parseChord(const std::string& text);

// The parts of `text` between separators, trimmed of spaces; empty parts dropped.
std::vector<std::string> split(const std::string& text, char sep);

// The text without its spaces.
std::string stripSpaces(const char* text);

struct MelodyNote {
  int row;     // offset from the melody start
  int note;    // 0 = rest
  int length;  // rows
  bool glide;
};

// The notes of the score's melody named `name`, bar by bar (16 rows each).
std::vector<MelodyNote> parseMelody(const char* name);

}  // namespace music
