// Reading back frames drawn by the demo's own code in the headless GL context
// that the real-GL test binary opens once for all its tests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/demo.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "runtime/play/timeline.h"
#include "scenes/timeline.h"

struct Rgb {
    int r, g, b;
};

// Reads the colour buffer (the tests' frame is 640 x 480), row 0 at the bottom.
inline std::vector<unsigned char> readFrame() {
    const FrameGeometry& f = frameGeometry;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Draws the demo's frame at time t as the frame loop does, and reads it back.
// Scenes that keep history (the automaton's generations, the city's background
// colour) carry it from one call to the next, as in a run.
inline std::vector<unsigned char> frameAt(std::int32_t t) {
    drawDemoFrame(t, kTimeline, kTimelineLength);
    return readFrame();
}

inline Rgb pixelAt(const std::vector<unsigned char>& p, int x, int y) {
    const auto width = static_cast<std::size_t>(frameGeometry.width);
    const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    return {p[i], p[i + 1], p[i + 2]};
}

// Pixels in [x0, x1) x [y0, y1) darker than `level` in every channel.
inline int darkPixels(const std::vector<unsigned char>& p, int x0, int y0, int x1, int y1, int level) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = pixelAt(p, x, y);
            if (c.r < level && c.g < level && c.b < level) ++n;
        }
    }
    return n;
}

// Pixels in [x0, x1) x [y0, y1) brighter than `level` in every channel.
inline int brightPixels(const std::vector<unsigned char>& p, int x0, int y0, int x1, int y1, int level) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = pixelAt(p, x, y);
            if (c.r > level && c.g > level && c.b > level) ++n;
        }
    }
    return n;
}
