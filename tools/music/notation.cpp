// The score's notation: note names, chord names and melodies.
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "notation.h"
#include "score.h"

namespace music {
namespace {

int pitchClass(char letter) {
  static const std::map<char, int> classes = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  const auto it = classes.find(letter);
  if (it == classes.end()) throw std::logic_error(std::string("bad note letter ") + letter);
  return it->second;
}

}  // namespace

Chord parseChord(const std::string& text) {
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},       {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}}, {"sus4", {0, 5, 7}}, {"sus2", {0, 2, 7}},   {"add9", {0, 4, 7, 14}}};
  if (text.empty()) throw std::logic_error("empty chord");
  Chord c;
  std::size_t i = 1;
  c.root = pitchClass(text[0]);
  // A flat adds 11 instead of taking away 1, which keeps the sum from going negative before the
  // modulo: "Bb" gives (11 + 11) % 12 = 10.
  if (i < text.size() && (text[i] == '#' || text[i] == 'b')) c.root = (c.root + (text[i++] == '#' ? 1 : 11)) % 12;
  const auto q = qualities.find(text.substr(i));
  if (q == qualities.end()) throw std::logic_error("unknown chord " + text);
  c.intervals = q->second;
  return c;
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(text);
  while (std::getline(in, cur, sep)) {
    // For a piece made only of spaces the search returns npos and this erase empties it; on the
    // next line npos + 1 wraps to 0, which erases nothing from an empty string.
    cur.erase(0, cur.find_first_not_of(' '));
    cur.erase(cur.find_last_not_of(' ') + 1);
    if (!cur.empty()) out.push_back(cur);
  }
  return out;
}

std::string stripSpaces(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (*p != ' ') s += *p;
  }
  return s;
}

std::vector<MelodyNote> parseMelody(const char* name) {
  const Melody* melody = nullptr;
  for (const Melody& m : kMelodies) {
    if (std::string(m.name) == name) melody = &m;
  }
  if (!melody) throw std::logic_error(std::string("unknown melody ") + name);
  std::vector<MelodyNote> notes;
  int row = 0;
  for (const std::string& bar : split(melody->notes, '|')) {
    int barRows = 0;
    for (const std::string& token : split(bar, ' ')) {
      const std::size_t colon = token.find(':');
      if (colon == std::string::npos) throw std::logic_error("melody token without length: " + token);
      std::string pitch = token.substr(0, colon);
      const int length = std::atoi(token.substr(colon + 1).c_str());
      const bool glide = !pitch.empty() && pitch[0] == '/';
      if (glide) pitch.erase(0, 1);
      // The row is the note's start, so it is stored before the length is added. A rest is 0,
      // which parseNote cannot return because its range starts at 1.
      notes.push_back({row, pitch == "r" ? 0 : parseNote(pitch), length, glide});
      row += length;
      barRows += length;
    }
    // The total must be exactly 16 so that the next bar starts on a multiple of 16: "A4:3 C5:3
    // E5:2 D5:4 C5:4" gives 3 + 3 + 2 + 4 + 4.
    if (barRows != 16) throw std::logic_error(std::string("melody ") + name + ": a bar of " + std::to_string(barRows) + " rows");
  }
  return notes;
}

int parseNote(const std::string& name) {
  if (name.size() < 2) throw std::logic_error("bad note " + name);
  int pc = pitchClass(name[0]);
  std::size_t i = 1;
  if (name[i] == '#') pc += 1, ++i;
  else if (name[i] == 'b') pc -= 1, ++i;
  else if (name[i] == '-') ++i;
  // One character, the octave digit, must be left after the accidental or dash; for "C#" the
  // length test already fails and no digit is read.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '7') throw std::logic_error("bad note " + name);
  const int n = 12 * (name[i] - '0') + pc + 1;
  // The accidental does not wrap within the octave, so "Cb4" is 48 - 1 + 1 = 48, the same as "B3".
  // Only "Cb0" (0) and "B#7" (97) fall outside the range.
  if (n < 1 || n > 96) throw std::logic_error("note out of range " + name);
  return n;
}

}  // namespace music
