// The program's own cost per frame, with every GL call going to the recording
// GL in CountOnly mode (a sink that keeps the state and counts, nothing more),
// and the recorder of the GL call streams the replay re-issues to Mesa.
//
//   nv_bench_cpu [--samples N] [--reps R] STREAMS OUT.tsv
//
// Every sample frame is drawn R + 1 times, as nv_bench_gl draws it: the first
// draw is recorded into STREAMS, the next R are timed. OUT.tsv gets, per
// sample, the fastest timed draw, the frame's vertices, GL calls and glBegin
// blocks, and the most heap allocations one timed draw made.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "runtime/play/driver.h"
#include "tests/recording_gl/recording_gl.h"

namespace {

void put(std::vector<unsigned char>& out, const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
}

// The recorded log as a compact stream; false (with the call's name) for a call a frame may not hold.
bool encode(const std::vector<rgl::Call>& calls, std::vector<unsigned char>& out, std::string& bad) {
    out.clear();
    for (const rgl::Call& c : calls) {
        const int op = bench::opcodeOf(c.name);
        if (op < 0) {
            bad = c.name;
            return false;
        }
        const bench::OpInfo& info = bench::kOps[op];
        const auto code = static_cast<unsigned char>(op);
        put(out, &code, 1);
        for (int i = 0; i < info.argc; ++i) {
            if (info.doubles) {
                const double d = c[i];
                put(out, &d, sizeof d);
            } else {
                const auto f = static_cast<float>(c[i]);
                put(out, &f, sizeof f);
            }
        }
    }
    return true;
}


// Empties the call log and the counters, keeping the GL state the frames built up.
void clearLog() {
    const rgl::State kept = rgl::state();
    rgl::reset();
    rgl::state() = kept;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Arguments parsed = bench::parseArguments(argc, argv);
    const int perWindow = parsed.perWindow, reps = parsed.reps;
    const std::vector<const char*>& paths = parsed.rest;
    if (paths.size() != 2 || perWindow < 1 || reps < 1 || parsed.width < 16 || parsed.height < 16) {
        std::fprintf(stderr, "usage: nv_bench_cpu [--samples N] [--reps R] [--size WxH] STREAMS OUT.tsv\n");
        return 2;
    }
    std::FILE* streams = std::fopen(paths[0], "wb");
    std::FILE* table = std::fopen(paths[1], "w");
    if (streams == nullptr || table == nullptr) {
        std::fprintf(stderr, "nv_bench_cpu: cannot write %s or %s\n", paths[0], paths[1]);
        return 1;
    }

    // The driver's start-up, on the recording GL.
    rgl::reset();
    rgl::setMode(rgl::Mode::CountOnly);
    NullPlatform platform;
    // The frames as drawn at that size: point sizes and line widths scaled.
    frameGeometry = fitFrame(parsed.width, parsed.height);
    startDemo(platform, kDemoProgram);

    std::fprintf(table, "window\tindex\tt\tcpu_ms\tvertices\tcalls\tbegins\tallocs\n");
    std::vector<unsigned char> bytes;
    std::vector<double> times(static_cast<std::size_t>(reps));
    for (const bench::Sample& s : bench::samplePlan(perWindow)) {
        clearLog();
        rgl::setMode(rgl::Mode::Record);
        bench::drawFrame(s.t);
        const std::uint64_t vertices = rgl::vertexCount();
        const std::uint64_t calls = rgl::callCount();
        const int begins = rgl::countCalls("glBegin");
        std::string bad;
        if (!encode(rgl::calls(), bytes, bad)) {
            std::fprintf(stderr, "nv_bench_cpu: frame at %d ms calls %s, which the replay cannot issue\n", s.t,
                         bad.c_str());
            return 1;
        }
        if (rgl::state().errors != 0) {
            std::fprintf(stderr, "nv_bench_cpu: frame at %d ms misuses GL: %s\n", s.t, rgl::state().firstError.c_str());
            return 1;
        }
        const bench::FrameHeader header{s.window, s.index, s.t, static_cast<std::uint32_t>(bytes.size())};
        std::fwrite(&header, sizeof header, 1, streams);
        std::fwrite(bytes.data(), 1, bytes.size(), streams);
        clearLog();

        rgl::setMode(rgl::Mode::CountOnly);
        unsigned long long allocs = 0;
        for (int r = 0; r < reps; ++r) {
            const unsigned long long a0 = benchAllocationCount();
            const double t0 = bench::nowMs();
            bench::drawFrame(s.t);
            times[static_cast<std::size_t>(r)] = bench::nowMs() - t0;
            const unsigned long long made = benchAllocationCount() - a0;
            if (made > allocs) allocs = made;
        }
        std::fprintf(table, "%d\t%d\t%d\t%.6f\t%llu\t%llu\t%d\t%llu\n", s.window, s.index, s.t,
                     bench::minimum(times), static_cast<unsigned long long>(vertices),
                     static_cast<unsigned long long>(calls), begins, allocs);
    }
    stopDemo(platform, kDemoProgram);
    const bool ok = std::fclose(streams) == 0 && std::fclose(table) == 0;
    return ok ? 0 : 1;
}
