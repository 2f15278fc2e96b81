/*
 * Gives the recorder and the GL benchmark one common idea of which frames to draw, how to draw
 * them and how recorded calls are laid out. Both build the same list of samples from the timeline,
 * so their frames line up in order without an index. The constant table of operations sets how
 * many arguments follow each opcode and of which type.
 */
#include "bench/bench_common.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/gl.h"

namespace bench {

std::vector<Sample> samplePlan(int perWindow) {
    std::vector<Sample> plan;
    for (int w = 0; w < kTimelineLength; ++w) {
        const SceneWindow& win = kTimeline[w].window;
        for (int k = 0; k < perWindow; ++k) {
            // Taking the middle of each slice keeps samples off the window's ends: two samples of
            // 0 to 17000 ms fall at 4250 and 12750.
            const double at = (k + 0.5) / perWindow * static_cast<double>(win.end - win.start);
            plan.push_back({w, k, win.start + static_cast<std::int32_t>(std::lround(at))});
        }
    }
    return plan;
}

void drawFrame(std::int32_t t) { drawDemoFrame(t, kTimeline, kTimelineLength); }

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Position between the sorted values: 10, 20, 30, 40 at p 0.95 give 2.85, so 30 + 10 * 0.85 =
    // 38.5. For p = 1, hi stops at the last value.
    const double at = p * static_cast<double>(values.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
}

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Indexed by opcode, so the rows must keep the order of enum Op.
const OpInfo kOps[OpCount] = {
    {"glBegin", 1, false},        {"glEnd", 0, false},         {"glVertex3f", 3, false},
    {"glVertex2f", 2, false},     {"glColor4f", 4, false},     {"glTexCoord2f", 2, false},
    {"glEnable", 1, false},       {"glDisable", 1, false},     {"glIsEnabled", 1, false},
    {"glBlendFunc", 2, false},    {"glDepthMask", 1, false},   {"glPointSize", 1, false},
    {"glLineWidth", 1, false},    {"glHint", 2, false},        {"glClearColor", 4, false},
    {"glClear", 1, false},        {"glViewport", 4, false},    {"glMatrixMode", 1, false},
    {"glLoadIdentity", 0, false}, {"glPushMatrix", 0, false},  {"glPopMatrix", 0, false},
    {"glTranslatef", 3, false},   {"glScalef", 3, false},      {"glRotatef", 4, false},
    {"glOrtho", 6, true},         {"glGetFloatv", 1, false},   {"glGetIntegerv", 1, false},
    {"glBindTexture", 2, false},  {"glTexParameteri", 3, false}, {"glPixelStorei", 2, false},
    {"gluPerspective", 4, true},  {"gluLookAt", 9, true},
};

int opcodeOf(const char* name) {
    for (int i = 0; i < OpCount; ++i) {
        if (std::strcmp(kOps[i].name, name) == 0) return i;
    }
    return -1;
}

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        // An option with no value after it lands in rest, where it upsets the callers' count of
        // paths.
        if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) {
            a.perWindow = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            a.reps = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &a.width, &a.height) != 2) a.width = a.height = 0;
        } else {
            a.rest.push_back(argv[i]);
        }
    }
    return a;
}

}  // namespace bench
