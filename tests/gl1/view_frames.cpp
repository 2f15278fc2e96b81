// Draws the moment in full view of every timeline window (or the times given)
// at 640 x 480 and writes each frame as DIR/MS.ppm, with one line per frame:
// time, window, draw time in ms (the fastest of --reps redraws, the one least
// disturbed by other work on the machine) and, through the layer, draw calls
// and triangles. Built twice from this source: on Mesa's GL 1.x (the
// reference) and through the GL 1.x layer on GLES 3 (NV_THROUGH_GL1).
//
//   view_frames DIR [--reps N] [MS]...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "engine/gl.h"
#include "runtime/play/driver.h"
#include "runtime/play/fast_forward.h"
#include "runtime/play/timeline.h"
#include "scenes/timeline.h"

#ifdef NV_THROUGH_GL1
#include "engine/gl1/egl_context.h"
#include "engine/gl1/gl1.h"
#else
#include <SDL/SDL.h>

#include "runtime/platform/sdl_platform.h"
#endif

namespace {

#ifdef NV_THROUGH_GL1
// The layer's context is open before the demo starts; the platform has nothing left to do.
using FramePlatform = NullPlatform;
#else
class FramePlatform : public SdlPlatform {
public:
    void openMusic() override {}
    void registerShutdown() override {}
    void closeMusic() override {}
};
#endif

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double drawMs(std::int32_t t) {
    const double t0 = nowMs();
    drawDemoFrame(t, kTimeline, kTimelineLength);
    glFinish();
    return nowMs() - t0;
}

bool writePpm(const std::string& path, const std::vector<unsigned char>& rgb, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    // GL's rows run bottom to top, a picture's top to bottom.
    for (int y = h - 1; y >= 0; --y) {
        std::fwrite(rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3, 1,
                    static_cast<std::size_t>(w) * 3, f);
    }
    return std::fclose(f) == 0;
}

const char* windowAt(std::int32_t t) {
    for (const WindowTimes& w : kWindowTimes) {
        if (w.viewMs == t) return w.name;
    }
    return "-";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [--reps N] [MS]...\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int reps = 0;
    std::vector<std::int32_t> times;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::atoi(argv[++i]);
        } else {
            times.push_back(std::atoi(argv[i]));
        }
    }
    if (times.empty()) {
        for (const WindowTimes& w : kWindowTimes) times.push_back(w.viewMs);
    }
    const int width = frameGeometry.width, height = frameGeometry.height;
#ifdef NV_THROUGH_GL1
    if (!gl1::openEglContext(width, height)) return 1;
#else
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
#endif
    FramePlatform platform;
    if (!startDemo(platform, kDemoProgram)) return 1;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    int failures = 0;
    for (const std::int32_t t : times) {
        fastForward(t, FrameTiming(60), kTimeline, kTimelineLength);
#ifdef NV_THROUGH_GL1
        gl1::resetStats();
#endif
        double ms = drawMs(t);
#ifdef NV_THROUGH_GL1
        const gl1::Stats s = gl1::stats();
#endif
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        const std::string path = dir + "/" + std::to_string(t) + ".ppm";
        if (!writePpm(path, rgb, width, height)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
        if (reps > 0) {
            std::vector<double> runs;
            for (int k = 0; k < reps; ++k) runs.push_back(drawMs(t));
            ms = *std::min_element(runs.begin(), runs.end());
        }
#ifdef NV_THROUGH_GL1
        std::printf("%d\t%s\t%.2f\t%llu\t%llu\n", t, windowAt(t), ms, static_cast<unsigned long long>(s.drawCalls),
                    static_cast<unsigned long long>(s.triangles));
#else
        std::printf("%d\t%s\t%.2f\n", t, windowAt(t), ms);
#endif
    }
    // The demo's calls are all valid GL 1.x; through the layer, its own GLES calls must be too.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "the GL reported error 0x%x while drawing\n", static_cast<unsigned>(error));
        ++failures;
    }
    stopDemo(platform, kDemoProgram);
#ifdef NV_THROUGH_GL1
    gl1::closeEglContext();
#else
    SDL_Quit();
#endif
    return failures == 0 ? 0 : 1;
}
