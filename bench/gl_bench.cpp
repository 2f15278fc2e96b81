// Frame times on the real GL (Mesa), headless, 640 x 480 or the --size given.
//
//   nv_bench_gl frames [--samples N] [--reps R] CPU.tsv STREAMS OUT.json
//       per window: the real frame, the recorded stream of the same frame
//       replayed with nothing computed in between (the GL floor), that replay
//       into a viewport of a quarter of the picture's width and height (the floor
//       without most of the fill) and with
//       point and line smoothing off, with the CountOnly figures of nv_bench_cpu beside them
//   nv_bench_gl startup OUT.json
//       process start to the first finished frame, step by step
//   nv_bench_gl timeline EVERY OUT.tsv
//       the time of every EVERY-th frame of the 60 fps grid over the whole run
//   nv_bench_gl arrays [--samples N] [--reps R] OUT.json
//       per window: each frame drawn with the vertex arrays and with Mesa's own
//       immediate mode in turn, in one process, so that both see the machine
//       as it is at that moment; the ratio per frame, and its median
//
// A frame is what the loop does: clear, draw every window containing t, swap
// the buffers, then glFinish, so the time includes all GL work of the frame.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/gl_arrays/gl_arrays.h"
#include "runtime/play/driver.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/frame_timing.h"
#include "runtime/play/gl_state.h"
#include "runtime/platform/sdl_platform.h"

namespace {

// One named stretch of the start-up and how long it took.
struct Step {
    std::string name;
    double ms;
};

// SDL in a window, with the start-up's steps timed through the driver's notes on them.
class TimedPlatform : public SdlPlatform {
public:
    // Points to the caller's list while startUp runs and is null otherwise, so notes at other
    // times are dropped. The list is not owned.
    std::vector<Step>* steps = nullptr;
    double since = 0;
    // Charges the time since the previous note to this one: with since at 100 and a note at 130,
    // the step gets 30 ms and the next one counts from 130.
    void trace(const char* what) override {
        if (steps == nullptr) return;
        const double now = bench::nowMs();
        steps->push_back({what, now - since});
        since = now;
    }
};
// One instance serves every mode, since realFrame and replayFrame reach it through finishFrame
// without a parameter.
TimedPlatform platform;
// The frame size (--size), 640 x 480 by default.
int frameWidth = 640, frameHeight = 480;

// The driver's start-up, each step timed.
bool startUp(std::vector<Step>& steps) {
    // The window settings must be in place before startDemo, and the clock is read last so that
    // the first step begins with the driver's own work.
    platform.fullscreen = false;
    platform.width = frameWidth;
    platform.height = frameHeight;
    platform.steps = &steps;
    platform.since = bench::nowMs();
    const bool started = startDemo(platform, kDemoProgram);
    // The list belongs to the caller and may be gone by the time of a later note, such as one
    // during stopDemo.
    platform.steps = nullptr;
    return started;
}

// Without glFinish the clock would stop when the commands are queued rather than when they are
// carried out. The time is returned instead of a duration, so callers subtract their own start.
double finishFrame() {
    platform.swapBuffers();
    glFinish();
    return bench::nowMs();
}

double realFrame(std::int32_t t) {
    const double t0 = bench::nowMs();
    bench::drawFrame(t);
    return finishFrame() - t0;
}

// Reads the next argument and moves the cursor past it. The one-byte opcodes leave the arguments
// unaligned, hence memcpy rather than a pointer cast. The stream does not mark its types, so T
// must match what the opcode's recorder wrote.
template <typename T>
T take(const unsigned char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// How a stream is re-issued: as recorded; into a viewport of a quarter of the
// width and height (a sixteenth of the fill); or with point and line smoothing kept off.
enum class Variant { Exact, SmallViewport, NoSmoothing };

// The two capabilities that the NoSmoothing variant holds off.
bool isSmoothing(GLenum cap) { return cap == GL_POINT_SMOOTH || cap == GL_LINE_SMOOTH; }

// Walks the bytes once, one opcode at a time, and passes its arguments to the real GL. Every case
// must consume exactly the arguments recorded for its opcode, even when it drops the call, or all
// later opcodes would be read from the wrong place.
void replay(const std::vector<unsigned char>& bytes, Variant variant) {
    const bool small = variant == Variant::SmallViewport;
    const bool rough = variant == Variant::NoSmoothing;
    const unsigned char* p = bytes.data();
    const unsigned char* end = p + bytes.size();
    // Room for the answers of the queries, sixteen values being a full matrix. Nobody reads them;
    // the queries are issued because they are part of what the frame asks of GL.
    GLfloat got[16];
    GLint gotInt[16];
    auto f = [&p] { return take<float>(p); };
    // Enums and bit masks come back through float without loss, as float holds whole numbers up to
    // 16777216 exactly: colour and depth clear bits together are only 16640.
    auto e = [&p] { return static_cast<GLenum>(take<float>(p)); };
    auto d = [&p] { return take<double>(p); };
    while (p < end) {
        switch (*p++) {
            case bench::OpBegin: glBegin(e()); break;
            case bench::OpEnd: glEnd(); break;
            case bench::OpVertex3f: {
                // Arguments are read into variables first, here and in the cases below, because
                // C++ leaves the order in which call arguments are evaluated open. Written
                // straight into the call, x and z could change places.
                const float x = f(), y = f(), z = f();
                glVertex3f(x, y, z);
                break;
            }
            case bench::OpVertex2f: {
                const float x = f(), y = f();
                glVertex2f(x, y);
                break;
            }
            case bench::OpColor4f: {
                const float r = f(), g = f(), b = f(), a = f();
                glColor4f(r, g, b, a);
                break;
            }
            case bench::OpTexCoord2f: {
                const float s = f(), t = f();
                glTexCoord2f(s, t);
                break;
            }
            case bench::OpEnable: {
                // Taken from the stream before deciding, so that a suppressed call still moves the
                // cursor.
                const GLenum cap = e();
                if (!rough || !isSmoothing(cap)) glEnable(cap);
                break;
            }
            // Passed on in every variant, since switching a capability off never works against
            // NoSmoothing.
            case bench::OpDisable: glDisable(e()); break;
            // The answer is dropped, but the call still has to reach GL for the replay to match
            // the recorded frame.
            case bench::OpIsEnabled: static_cast<void>(glIsEnabled(e())); break;
            case bench::OpBlendFunc: {
                const GLenum s = e(), t = e();
                glBlendFunc(s, t);
                break;
            }
            case bench::OpDepthMask: glDepthMask(static_cast<GLboolean>(e())); break;
            case bench::OpPointSize: glPointSize(f()); break;
            case bench::OpLineWidth: glLineWidth(f()); break;
            case bench::OpHint: {
                const GLenum target = e(), mode = e();
                glHint(target, mode);
                break;
            }
            case bench::OpClearColor: {
                const float r = f(), g = f(), b = f(), a = f();
                glClearColor(r, g, b, a);
                break;
            }
            case bench::OpClear: glClear(e()); break;
            case bench::OpViewport: {
                const auto x = static_cast<GLint>(f()), y = static_cast<GLint>(f());
                const auto w = static_cast<GLsizei>(f()), h = static_cast<GLsizei>(f());
                // The origin shrinks with the size, so several viewports of a frame keep their
                // arrangement. A 640 by 480 viewport becomes 160 by 120, with a sixteenth of the
                // pixels.
                if (small) {
                    glViewport(x / 4, y / 4, w / 4, h / 4);
                } else {
                    glViewport(x, y, w, h);
                }
                break;
            }
            case bench::OpMatrixMode: glMatrixMode(e()); break;
            case bench::OpLoadIdentity: glLoadIdentity(); break;
            case bench::OpPushMatrix: glPushMatrix(); break;
            case bench::OpPopMatrix: glPopMatrix(); break;
            case bench::OpTranslatef: {
                const float x = f(), y = f(), z = f();
                glTranslatef(x, y, z);
                break;
            }
            case bench::OpScalef: {
                const float x = f(), y = f(), z = f();
                glScalef(x, y, z);
                break;
            }
            case bench::OpRotatef: {
                const float a = f(), x = f(), y = f(), z = f();
                glRotatef(a, x, y, z);
                break;
            }
            case bench::OpOrtho: {
                // Doubles, unlike most calls: reading these as floats would take half the bytes
                // and lose the place in the stream.
                const double l = d(), r = d(), b = d(), t = d(), n = d(), fa = d();
                glOrtho(l, r, b, t, n, fa);
                break;
            }
            case bench::OpGetFloatv: glGetFloatv(e(), got); break;
            case bench::OpGetIntegerv: glGetIntegerv(e(), gotInt); break;
            case bench::OpBindTexture: {
                const GLenum target = e();
                // The recorded texture name is used as it is, so the textures made at start-up
                // here must have the names they had when the stream was recorded.
                glBindTexture(target, static_cast<GLuint>(f()));
                break;
            }
            case bench::OpTexParameteri: {
                const GLenum target = e(), pname = e();
                glTexParameteri(target, pname, static_cast<GLint>(f()));
                break;
            }
            case bench::OpPixelStorei: {
                const GLenum pname = e();
                glPixelStorei(pname, static_cast<GLint>(f()));
                break;
            }
            case bench::OpPerspective: {
                const double fovy = d(), aspect = d(), zn = d(), zf = d();
                gluPerspective(fovy, aspect, zn, zf);
                break;
            }
            case bench::OpLookAt: {
                double a[9];
                // Eye, centre and up vector, three doubles each, read in the order of gluLookAt's
                // parameters.
                for (double& v : a) v = d();
                gluLookAt(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
                break;
            }
            // The argument length of an unknown opcode is unknown too, so there is no way to find
            // the next call and the run stops.
            default:
                std::fprintf(stderr, "nv_bench_gl: corrupt stream\n");
                std::exit(1);
        }
    }
}

// Times one replay up to the finished swap. State is queried and changed before the clock starts
// and put back after it stops, so neither counts as frame time.
double replayFrame(const std::vector<unsigned char>& bytes, Variant variant) {
    // The state the frame starts with, changed as the variant asks, and put back after.
    const bool pointSmooth = glIsEnabled(GL_POINT_SMOOTH) != GL_FALSE;
    const bool lineSmooth = glIsEnabled(GL_LINE_SMOOTH) != GL_FALSE;
    const FrameGeometry& g = frameGeometry;
    // Covers frames that set no viewport themselves; replay shrinks only the viewports found in
    // the stream.
    if (variant == Variant::SmallViewport) glViewport(g.pictureX, g.pictureY, g.pictureWidth / 4, g.pictureHeight / 4);
    if (variant == Variant::NoSmoothing) {
        // Smoothing may already be on when the frame begins, and replay only holds back the calls
        // that would enable it, so it has to be switched off here as well.
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_LINE_SMOOTH);
    }
    const double t0 = bench::nowMs();
    replay(bytes, variant);
    const double ms = finishFrame() - t0;
    // Done for every variant, because the stream itself may have left another viewport behind and
    // the next real frame must start from the full picture.
    glViewport(g.pictureX, g.pictureY, g.pictureWidth, g.pictureHeight);
    if (pointSmooth) glEnable(GL_POINT_SMOOTH);
    if (lineSmooth) glEnable(GL_LINE_SMOOTH);
    return ms;
}

// The figures nv_bench_cpu wrote for one sample frame; begins counts glBegin blocks and allocs is
// the most that one timed draw made.
struct CpuRow {
    double cpuMs = 0;
    unsigned long long vertices = 0, calls = 0, begins = 0, allocs = 0;
};

// The fallback applies only to an unset variable; one set to an empty text is returned as empty.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : fallback;
}

// What the run measured on: cores, llvmpipe threads, scaling.
std::string configJson() {
    char buf[512];
    // glGetString needs a current GL context. The environment settings are recorded because Mesa's
    // software renderer takes its thread count from LP_NUM_THREADS, so times compare only between
    // runs with like settings.
    std::snprintf(buf, sizeof buf,
                  "{\"size\": \"%dx%d\", \"cores\": %u, \"LP_NUM_THREADS\": \"%s\", \"SDL12COMPAT_OPENGL_SCALING\": \"%s\", "
                  "\"renderer\": \"%s\"}",
                  frameGeometry.width, frameGeometry.height, std::thread::hardware_concurrency(), envOr("LP_NUM_THREADS", "default").c_str(),
                  envOr("SDL12COMPAT_OPENGL_SCALING", "default").c_str(),
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return buf;
}

// Joins three sources per sample frame: the table and the call stream of nv_bench_cpu, and fresh
// timings made here. Both programs must be given the same --samples, as the frames are matched
// through samplePlan.
int framesMode(int perWindow, int reps, const char* cpuPath, const char* streamPath, const char* outPath) {
    std::map<std::pair<int, int>, CpuRow> cpu;
    {
        std::FILE* in = std::fopen(cpuPath, "r");
        // The comma discards fprintf's character count, so the function returns 1.
        if (in == nullptr) return std::fprintf(stderr, "nv_bench_gl: cannot read %s\n", cpuPath), 1;
        char line[256];
        if (std::fgets(line, sizeof line, in) == nullptr) return 1;  // header
        int w, k, t;
        CpuRow row;
        // Stops at the end of the file or at the first row that does not yield all eight fields;
        // rows lost that way show up later in the check of the table's size.
        while (std::fscanf(in, "%d %d %d %lf %llu %llu %llu %llu", &w, &k, &t, &row.cpuMs, &row.vertices,
                           &row.calls, &row.begins, &row.allocs) == 8) {
            cpu[{w, k}] = row;
        }
        std::fclose(in);
    }
    std::FILE* streams = std::fopen(streamPath, "rb");
    if (streams == nullptr) return std::fprintf(stderr, "nv_bench_gl: cannot read %s\n", streamPath), 1;

    // Only startupMode reports the steps; here they are collected because startUp asks for a list.
    std::vector<Step> steps;
    if (!startUp(steps)) return 1;

    // Each vector gets one value per sample frame, in the order of the plan; the two allocation
    // counts are maxima over the window.
    struct WindowRows {
        std::vector<double> real, floor, small, rough, cpuMs, vertices, calls, begins;
        unsigned long long cpuAllocs = 0, realAllocs = 0;
    };
    std::vector<WindowRows> rows(kTimelineLength);
    std::vector<unsigned char> bytes;
    std::vector<double> realTimes(static_cast<std::size_t>(reps)), floorTimes(realTimes), smallTimes(realTimes),
        roughTimes(realTimes);
    for (const bench::Sample& s : bench::samplePlan(perWindow)) {
        bench::FrameHeader h;
        // The stream has no index and is read in step with the plan, so each header must name the
        // expected frame. A stream made with 20 samples fails at once against a plan of 40: its
        // first credits frame lies near 425 ms, not near 212 ms.
        if (std::fread(&h, sizeof h, 1, streams) != 1 || h.window != s.window || h.index != s.index || h.t != s.t) {
            std::fprintf(stderr, "nv_bench_gl: %s does not hold the frames of this plan\n", streamPath);
            return 1;
        }
        bytes.resize(h.bytes);
        if (std::fread(bytes.data(), 1, bytes.size(), streams) != bytes.size()) return 1;
        const auto c = cpu.find({s.window, s.index});
        // The size must match exactly, so a table with surplus rows is refused too: 40 samples in
        // 15 windows need 600 rows.
        if (c == cpu.end() || cpu.size() != static_cast<std::size_t>(perWindow * kTimelineLength)) {
            std::fprintf(stderr, "nv_bench_gl: %s does not hold the frames of this plan\n", cpuPath);
            return 1;
        }
        WindowRows& r = rows[static_cast<std::size_t>(s.window)];
        // The first draw is the recorded one; the timed draws alternate with the
        // replays so that both see the same load on the machine.
        realFrame(s.t);
        for (std::size_t i = 0; i < realTimes.size(); ++i) {
            // The counter covers the whole process, so this includes what the GL library allocates
            // during a real draw. Reading it around realFrame alone keeps the replays out.
            const unsigned long long a0 = benchAllocationCount();
            realTimes[i] = realFrame(s.t);
            const unsigned long long made = benchAllocationCount() - a0;
            if (made > r.realAllocs) r.realAllocs = made;
            // Each replay hands GL the same frame as the real draw just before it, so the
            // difference between the two is the program's own computing, apart from noise.
            floorTimes[i] = replayFrame(bytes, Variant::Exact);
            smallTimes[i] = replayFrame(bytes, Variant::SmallViewport);
            roughTimes[i] = replayFrame(bytes, Variant::NoSmoothing);
        }
        // Other work on the machine can only lengthen a draw, so the fastest of the repetitions is
        // the closest to the true cost.
        r.real.push_back(bench::minimum(realTimes));
        r.floor.push_back(bench::minimum(floorTimes));
        r.small.push_back(bench::minimum(smallTimes));
        r.rough.push_back(bench::minimum(roughTimes));
        r.cpuMs.push_back(c->second.cpuMs);
        r.vertices.push_back(static_cast<double>(c->second.vertices));
        r.calls.push_back(static_cast<double>(c->second.calls));
        r.begins.push_back(static_cast<double>(c->second.begins));
        if (c->second.allocs > r.cpuAllocs) r.cpuAllocs = c->second.allocs;
    }
    std::fclose(streams);
    stopDemo(platform, kDemoProgram);

    std::FILE* out = std::fopen(outPath, "w");
    if (out == nullptr) return std::fprintf(stderr, "nv_bench_gl: cannot write %s\n", outPath), 1;
    const std::string config = configJson();
    std::printf("%s\n", config.c_str());
    std::printf("%-15s %8s %7s %7s %7s %7s %7s %7s %7s %7s %6s %6s %6s %5s\n", "window", "vertices", "begins", "med ms",
                "p95 ms",
                "floor", "fl p95", "fl 1/16", "cpu ms", "cpu p95", "real/fl", "fps", "allocs", "fill");
    std::fprintf(out, "{\n  \"config\": %s,\n  \"samples_per_window\": %d, \"reps\": %d,\n  \"windows\": [\n",
                 config.c_str(), perWindow, reps);
    for (int w = 0; w < kTimelineLength; ++w) {
        const WindowRows& r = rows[static_cast<std::size_t>(w)];
        // The percentiles run over the frames of the window, each already reduced to its fastest
        // draw, so p95 describes the heavy frames rather than disturbed ones.
        const double med = bench::percentile(r.real, 0.5), p95 = bench::percentile(r.real, 0.95);
        const double fl = bench::percentile(r.floor, 0.5), flp95 = bench::percentile(r.floor, 0.95);
        const double sm = bench::percentile(r.small, 0.5), ro = bench::percentile(r.rough, 0.5);
        const double cm = bench::percentile(r.cpuMs, 0.5), cp95 = bench::percentile(r.cpuMs, 0.95);
        const double verts = bench::percentile(r.vertices, 0.5), calls = bench::percentile(r.calls, 0.5);
        const double begins = bench::percentile(r.begins, 0.5);
        // The share of the floor that goes with the pixels: what the 1/16 viewport saves.
        const double fill = fl > 0 ? std::max(0.0, (fl - sm) / fl) : 0;
        // The frame rate comes from the 95th percentile, not the median: a p95 of 20 ms gives 50
        // fps. A fill of 60 % would be a floor of 10 ms that drops to 4 ms in the small viewport.
        std::printf("%-15s %8.0f %6.0f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.3f %7.3f %6.3f %5.0f %4llu %4.0f%%\n",
                    kTimeline[w].name, verts, begins, med, p95, fl, flp95, sm, ro, cm, cp95, med / fl, 1000.0 / p95,
                    r.cpuAllocs, fill * 100);
        // The 1.0 percentile is the maximum. The closing argument puts a comma after every window
        // but the last, as JSON allows none there.
        std::fprintf(out,
                     "    {\"window\": %d, \"name\": \"%s\", \"start_ms\": %d, \"end_ms\": %d, "
                     "\"vertices_median\": %.0f, \"vertices_max\": %.0f, \"gl_calls_median\": %.0f, \"begins_median\": %.0f, "
                     "\"frame_ms_median\": %.4f, \"frame_ms_p95\": %.4f, \"floor_ms_median\": %.4f, "
                     "\"floor_ms_p95\": %.4f, \"floor_small_viewport_ms_median\": %.4f, \"floor_no_smoothing_ms_median\": %.4f, "
                     "\"cpu_ms_median\": %.4f, \"cpu_ms_p95\": %.4f, \"frame_over_floor\": %.4f, "
                     "\"fill_share\": %.4f, "
                     "\"allocs_per_frame_max\": %llu, \"allocs_per_frame_max_with_mesa\": %llu}%s\n",
                     w, kTimeline[w].name, kTimeline[w].window.start, kTimeline[w].window.end, verts,
                     bench::percentile(r.vertices, 1.0), calls, begins, med, p95, fl, flp95, sm, ro, cm, cp95, med / fl,
                     fill, r.cpuAllocs, r.realAllocs, w + 1 < kTimelineLength ? "," : "");
    }
    std::fprintf(out, "  ]\n}\n");
    // Buffered output may fail only when it is flushed, so the result of fclose decides the exit
    // status.
    return std::fclose(out) == 0 ? 0 : 1;
}

// Runs twice in the same process: the first pass stores the clock and replaces the program with
// itself, the second finds the stored time and measures from it.
int startupMode(char** argv, const char* outPath) {
    // The time before main (exec, dynamic linking, static construction) needs
    // the clock reading of the process that started us: re-exec ourselves with it.
    const char* t0text = std::getenv("NV_BENCH_T0_MS");
    // The variable tells the two passes apart. A caller that sets it beforehand supplies the
    // starting time itself, and no re-exec happens.
    if (t0text == nullptr) {
        char buf[64];
        // The monotonic clock goes on across exec, so the new program image can subtract this
        // reading from its own.
        std::snprintf(buf, sizeof buf, "%.6f", bench::nowMs());
        setenv("NV_BENCH_T0_MS", buf, 1);
        // This path names the running binary whatever argv[0] says, and the unchanged arguments
        // lead the second pass back to this mode. execv returns only on failure, so the lines
        // after it handle just that.
        execv("/proc/self/exe", argv);
        std::perror("nv_bench_gl: exec");
        return 1;
    }
    const double t0 = std::strtod(t0text, nullptr);
    std::vector<Step> steps;
    steps.push_back({"exec to main", bench::nowMs() - t0});
    if (!startUp(steps)) return 1;
    // Has no step of its own: its time is part of the total, which can therefore exceed the sum of
    // the steps.
    platform.startMusic();
    double t = bench::nowMs();
    bench::drawFrame(0);
    steps.push_back({"first frame", finishFrame() - t});
    // Read before the output file is opened, so that writing the result is not counted.
    const double total = bench::nowMs() - t0;

    std::FILE* out = std::fopen(outPath, "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "{\"config\": %s, \"total_ms\": %.3f, \"steps\": [", configJson().c_str(), total);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::fprintf(out, "%s{\"step\": \"%s\", \"ms\": %.3f}", i ? ", " : "", steps[i].name.c_str(), steps[i].ms);
    }
    std::fprintf(out, "]}\n");
    stopDemo(platform, kDemoProgram);
    return std::fclose(out) == 0 ? 0 : 1;
}

// Draws each chosen frame a single time, without a warm-up or a minimum, so a single value may
// contain a disturbance; the curve over the run is what it gives.
int timelineMode(int every, const char* outPath) {
    std::vector<Step> steps;
    if (!startUp(steps)) return 1;
    std::FILE* out = std::fopen(outPath, "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "# %s\n# t_ms\tframe_ms\n", configJson().c_str());
    // The index counts frames of the 60 fps grid, so an EVERY of 60 takes one frame per second of
    // demo time. It must be positive, or the loop would never reach the end; main checks that.
    for (std::int64_t k = 0;; k += every) {
        const std::int32_t t = FrameTiming(60).demoMs(k);
        if (t > kLastFrameTimeMs) break;
        std::fprintf(out, "%d\t%.4f\n", t, realFrame(t));
    }
    stopDemo(platform, kDemoProgram);
    return std::fclose(out) == 0 ? 0 : 1;
}

// The arrays against Mesa's immediate mode, frame by frame. A machine shared
// with other work moves a window's time by 10 to 40 % between runs, which
// hides a difference of 5 % between two builds run in turn; here each frame
// is drawn both ways within a few milliseconds, alternating which goes first,
// and each way keeps its fastest of R draws.
int arraysMode(int perWindow, int reps, const char* outPath) {
    std::vector<Step> steps;
    if (!startUp(steps)) return 1;
    // ratio holds arrays over immediate for each frame, so 9 ms against 10 ms gives 0.9 and values
    // below 1 favour the arrays.
    struct WindowRows {
        std::vector<double> arrays, immediate, ratio;
    };
    std::vector<WindowRows> rows(kTimelineLength);
    std::vector<double> arraysTimes(static_cast<std::size_t>(reps)), immediateTimes(arraysTimes);
    // Switches the mode outside the timed part and goes back to the arrays afterwards, so each
    // draw starts from the same setting whichever way came before.
    const auto draw = [](std::int32_t t, bool immediate) {
        glArraysUseImmediateMode(immediate);
        const double ms = realFrame(t);
        glArraysUseImmediateMode(false);
        return ms;
    };
    for (const bench::Sample& s : bench::samplePlan(perWindow)) {
        // One untimed draw each way, so that work done only on a frame's first draw does not
        // burden whichever is timed first.
        draw(s.t, false);
        draw(s.t, true);
        for (std::size_t i = 0; i < arraysTimes.size(); ++i) {
            const bool immediateFirst = i % 2 == 1;
            if (immediateFirst) immediateTimes[i] = draw(s.t, true);
            arraysTimes[i] = draw(s.t, false);
            if (!immediateFirst) immediateTimes[i] = draw(s.t, true);
        }
        WindowRows& r = rows[static_cast<std::size_t>(s.window)];
        r.arrays.push_back(bench::minimum(arraysTimes));
        r.immediate.push_back(bench::minimum(immediateTimes));
        r.ratio.push_back(r.arrays.back() / r.immediate.back());
    }
    stopDemo(platform, kDemoProgram);

    std::FILE* out = std::fopen(outPath, "w");
    if (out == nullptr) return std::fprintf(stderr, "nv_bench_gl: cannot write %s\n", outPath), 1;
    const std::string config = configJson();
    std::printf("%s\n", config.c_str());
    std::printf("%-15s %12s %9s %15s %9s %9s\n", "window", "immediate ms", "arrays ms", "arrays/immediate", "ratio p25",
                "ratio p75");
    std::fprintf(out, "{\n  \"config\": %s,\n  \"samples_per_window\": %d, \"reps\": %d,\n  \"windows\": [\n",
                 config.c_str(), perWindow, reps);
    for (int w = 0; w < kTimelineLength; ++w) {
        const WindowRows& r = rows[static_cast<std::size_t>(w)];
        const double im = bench::percentile(r.immediate, 0.5), ar = bench::percentile(r.arrays, 0.5);
        // The median of the per-frame ratios, not the ratio of the two medians: each ratio
        // compares draws of one frame made close together, and the quartiles show how far they
        // spread.
        const double ratio = bench::percentile(r.ratio, 0.5);
        const double p25 = bench::percentile(r.ratio, 0.25), p75 = bench::percentile(r.ratio, 0.75);
        std::printf("%-15s %12.3f %9.3f %15.3f %9.3f %9.3f\n", kTimeline[w].name, im, ar, ratio, p25, p75);
        std::fprintf(out,
                     "    {\"window\": %d, \"name\": \"%s\", \"immediate_ms_median\": %.4f, \"arrays_ms_median\": %.4f, "
                     "\"ratio_median\": %.4f, \"ratio_p25\": %.4f, \"ratio_p75\": %.4f}%s\n",
                     w, kTimeline[w].name, im, ar, ratio, p25, p75, w + 1 < kTimelineLength ? "," : "");
    }
    std::fprintf(out, "  ]\n}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

// Picks the mode by name and by its exact number of arguments; whatever fits none ends at the
// usage text with status 2.
int main(int argc, char** argv) {
    const bench::Arguments parsed = bench::parseArguments(argc, argv);
    const int perWindow = parsed.perWindow, reps = parsed.reps;
    // startUp reads these globals, so they must be set before any mode runs.
    frameWidth = parsed.width;
    frameHeight = parsed.height;
    const std::vector<const char*>& args = parsed.rest;
    const std::string mode = args.empty() ? "" : args[0];
    if (mode == "frames" && args.size() == 4 && perWindow > 0 && reps > 0) {
        return framesMode(perWindow, reps, args[1], args[2], args[3]);
    }
    // Gets the full argv rather than the parsed rest, because the re-exec must pass on every
    // option, --size included.
    if (mode == "startup" && args.size() == 2) return startupMode(argv, args[1]);
    if (mode == "arrays" && args.size() == 2 && perWindow > 0 && reps > 0) return arraysMode(perWindow, reps, args[1]);
    // atoi gives 0 for text that is no number, so such an EVERY falls through to the usage text.
    if (mode == "timeline" && args.size() == 3 && std::atoi(args[1]) > 0) return timelineMode(std::atoi(args[1]), args[2]);
    std::fprintf(stderr,
                 "usage: nv_bench_gl frames [--samples N] [--reps R] [--size WxH] CPU.tsv STREAMS OUT.json\n"
                 "       nv_bench_gl startup OUT.json\n"
                 "       nv_bench_gl timeline EVERY OUT.tsv\n"
                 "       nv_bench_gl arrays [--samples N] [--reps R] OUT.json\n");
    return 2;
}
