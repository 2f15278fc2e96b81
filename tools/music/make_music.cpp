// Writes the soundtrack module, and where each segment and accent landed in a timing
// table: to TIMING.txt when given, otherwise to standard output. The build keeps the
// table in its tree and prints one line, so a normal build shows nothing that reads
// like a problem.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "song.h"

namespace {

void printTiming(std::FILE* f, const music::Song& song) {
  for (const music::SegmentTiming& s : song.segments) {
    std::fprintf(f, "segment %-16s target %7d ms  achieved %7d ms  order %3d  rows %3d  speed %d\n", s.name.c_str(),
                 s.targetMs, s.achievedMs, s.firstOrder, s.rows, s.speed);
  }
  for (const music::AccentTiming& a : song.accents) {
    std::fprintf(f, "accent  target %9.1f ms  achieved %9.3f ms  off by %+.3f ms  (cleared %d notes)\n", a.targetMs,
                 a.achievedMs, a.achievedMs - a.targetMs, a.clearedNotes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.xm [TIMING.txt]\n", argv[0]);
    return 2;
  }
  try {
    const music::Song song = music::buildSong();
    const std::vector<std::uint8_t> bytes = xm::writeXm(song.module);
    // Written beside its name and renamed into place, so a program reading the
    // music while it is rebuilt sees the old file or the new one, never half.
    const std::string partial = std::string(argv[1]) + ".partial";
    {
      std::ofstream out(partial, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (!out || std::rename(partial.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        std::remove(partial.c_str());
        return 1;
      }
    }
    std::FILE* table = stdout;
    if (argc == 3) {
      table = std::fopen(argv[2], "w");
      if (table == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
      }
    }
    std::printf("music.xm: %zu bytes, %zu orders, %zu patterns, %.3f s", bytes.size(), song.module.orders.size(),
                song.module.patterns.size(), song.durationMs / 1000.0);
    if (argc == 3) std::printf(" (timing of its segments and accents in %s)", argv[2]);
    std::printf("\n");
    printTiming(table, song);
    if (table != stdout && std::fclose(table) != 0) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
