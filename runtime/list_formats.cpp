// Writes the formats table as tab-separated lines for the shell scripts (the
// capture tests, bench/encoder_memory.sh), so that they take each row's
// properties from the program instead of a list of their own:
//   SUFFIX video|shot sound|silent RATES one|copy|encode parts|whole chapters|none
// RATES: "any", or the rates the format keeps exactly, comma-separated;
// then how pieces of a capture in several processes join (one: the format is
// written by one process), whether --part and --join take it, and whether it
// carries the chapters.
//
//   nv_list_formats OUT.tsv
#include <cstdio>
#include <string>

#include "runtime/capture/formats.h"

namespace {

std::string rates(const CaptureFormat& f) {
    if (f.rate == RateRule::Any) return "any";
    std::string list;
    for (int fps = 1; fps <= 1000; ++fps) {
        if (captureRate(f, fps) == fps) list += (list.empty() ? "" : ",") + std::to_string(fps);
    }
    return list;
}

const char* pieces(PieceJoin join) {
    switch (join) {
    case PieceJoin::None: return "one";
    case PieceJoin::StreamCopy: return "copy";
    case PieceJoin::Reencode: return "encode";
    }
    return "one";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nv_list_formats OUT.tsv\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (int i = 0; i < kCaptureFormatCount; ++i) {
        const CaptureFormat& f = kCaptureFormats[i];
        std::fprintf(out, "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", f.suffix, f.kind == CaptureKind::Video ? "video" : "shot",
                     hasSound(f) ? "sound" : "silent", rates(f).c_str(), pieces(f.pieces), f.parts ? "parts" : "whole",
                     f.chapters ? "chapters" : "none");
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
