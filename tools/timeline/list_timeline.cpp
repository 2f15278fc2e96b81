// Writes the timeline table as tab-separated lines for the shell scripts
// (scripts/contact-sheet.sh, tools/music/check_music.sh):
//   window <start ms> <end ms> <view ms> <name>
//   accent <time ms> shiver|pulse
//
//   list_timeline OUT.tsv
#include <cstdio>

#include "assets/timeline_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: list_timeline OUT.tsv\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (const WindowTimes& w : kWindowTimes) {
        std::fprintf(out, "window\t%d\t%d\t%d\t%s\n", static_cast<int>(w.window.start), static_cast<int>(w.window.end),
                     static_cast<int>(w.viewMs), w.name);
    }
    for (int i = 0; i < kShiverSwings; ++i) std::fprintf(out, "accent\t%.0f\tshiver\n", shiverSwingMs(i));
    for (const SceneWindow& pulse : kJellyfishPulses) std::fprintf(out, "accent\t%.0f\tpulse\n", pulsePeakMs(pulse));
    return std::fclose(out) == 0 ? 0 : 1;
}
