// Writes the soundtrack module and prints where each segment and accent landed.
#include <cstdio>
#include <exception>
#include <fstream>

#include "song.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.xm\n", argv[0]);
    return 2;
  }
  try {
    const music::Song song = music::buildSong();
    const std::vector<std::uint8_t> bytes = xm::writeXm(song.module);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
    std::printf("music.xm: %zu bytes, %zu orders, %zu patterns, %.3f s\n", bytes.size(), song.module.orders.size(),
                song.module.patterns.size(), song.durationMs / 1000.0);
    for (const music::SegmentTiming& s : song.segments) {
      std::printf("  segment %-16s target %7d ms  achieved %7d ms  order %3d  rows %3d  speed %d\n", s.name.c_str(),
                  s.targetMs, s.achievedMs, s.firstOrder, s.rows, s.speed);
    }
    for (const music::AccentTiming& a : song.accents) {
      std::printf("  accent  target %9.1f ms  achieved %9.3f ms  error %+.3f ms  (cleared %d notes)\n", a.targetMs,
                  a.achievedMs, a.achievedMs - a.targetMs, a.clearedNotes);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
