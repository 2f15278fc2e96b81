// The GL 1.x layer drawing on a real GLES 3 (Mesa's, off screen through EGL):
// the pixel rules its fragment stage must follow exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gl.h"
#include "engine/gl1/egl_context.h"
#include "engine/gl1/gl1.h"

namespace {

constexpr int kWidth = 96, kHeight = 64;

class Gl1OnGles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gl1::openEglContext(kWidth, kHeight)); }
    static void TearDownTestSuite() { gl1::closeEglContext(); }
    // Window pixels as GL units, on white.
    void SetUp() override {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, 0, kHeight, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    static std::vector<unsigned char> read() {
        std::vector<unsigned char> rgb(kWidth * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    static int red(const std::vector<unsigned char>& p, int x, int y) { return p[static_cast<std::size_t>((y * kWidth + x) * 3)]; }
};

TEST_F(Gl1OnGles, SmoothPointsLightThePixelsWhoseCentreIsInsideTheirDisc) {
    struct Point {
        float x, y, size;
    };
    // Sizes below 2 draw at 2; centres off the pixel grid; the discs do not touch.
    const Point points[] = {{10.3f, 10.6f, 1}, {30.5f, 10.5f, 2}, {50.25f, 12.8f, 3}, {72.9f, 12.1f, 4.5f},
                            {15.7f, 40.2f, 7}, {45.1f, 41.4f, 9.3f}, {75.5f, 40.5f, 12}};
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 1);
    for (const Point& p : points) {
        glPointSize(p.size);
        glBegin(GL_POINTS);
        glVertex2f(p.x, p.y);
        glEnd();
    }
    const std::vector<unsigned char> frame = read();
    int lit = 0, boundary = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool inside = false;
            bool onEdge = false;
            for (const Point& p : points) {
                const float r = std::max(p.size, 2.0f) / 2;
                const float dx = static_cast<float>(x) + 0.5f - p.x, dy = static_cast<float>(y) + 0.5f - p.y;
                const float d = dx * dx + dy * dy;
                inside |= d < r * r;
                onEdge |= std::abs(d - r * r) < 1e-3f;
            }
            if (onEdge) {
                ++boundary;
                continue;
            }
            lit += inside;
            // At full value or not at all: no soft edge.
            EXPECT_EQ(red(frame, x, y), inside ? 0 : 255) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 200);
    EXPECT_LT(boundary, 40);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the layer's own GLES calls are all valid";
}

TEST_F(Gl1OnGles, SmoothPointsBelowFullAlphaDarkenTowardsTheCentreAsLlvmpipes) {
    // alpha x max(1, (r^2 - d^2) / (2 r - 1)), at most 1: black at alpha 0.05 on
    // white shows the factor, and at 0.5 where it saturates.
    struct Point {
        float x, y, size, alpha;
    };
    const Point points[] = {{20.3f, 31.65f, 20, 0.05f}, {60.7f, 30.2f, 14, 0.5f}, {85.5f, 10.5f, 4, 0.8f}};
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Point& p : points) {
        glColor4f(0, 0, 0, p.alpha);
        glPointSize(p.size);
        glBegin(GL_POINTS);
        glVertex2f(p.x, p.y);
        glEnd();
    }
    const std::vector<unsigned char> frame = read();
    int darker = 0;
    for (const Point& p : points) {
        const float r = p.size / 2;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - p.x, dy = static_cast<float>(y) + 0.5f - p.y;
                const float d2 = dx * dx + dy * dy;
                if (d2 >= r * r - 1e-3f) continue;
                const float a = std::min(1.0f, p.alpha * std::max(1.0f, (r * r - d2) / (2 * r - 1)));
                EXPECT_NEAR(red(frame, x, y), 255 * (1 - a), 1.0) << x << "," << y;
                darker += a > p.alpha + 0.01f;
            }
        }
    }
    EXPECT_GT(darker, 200);
}

TEST_F(Gl1OnGles, TheDemosBlendingInOneBatchGivesWhatEachFunctionGives) {
    // Squares on mid grey, each under another blend function or with blending
    // off, and a half-alpha blue square over the opaque one's right half.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto square = [](float x0, float x1) {
        glBegin(GL_QUADS);
        glVertex2f(x0, 10), glVertex2f(x1, 10), glVertex2f(x1, 30), glVertex2f(x0, 30);
        glEnd();
    };
    glEnable(GL_BLEND);
    glColor4f(0.2f, 0.4f, 1, 0.5f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    square(0, 10);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    square(10, 20);
    glBlendFunc(GL_ONE, GL_ONE);
    square(20, 30);
    glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    square(30, 40);
    glDisable(GL_BLEND);
    square(40, 60);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 1, 0.5f);
    square(50, 70);
    gl1::resetStats();
    const std::vector<unsigned char> frame = read();
    EXPECT_EQ(gl1::stats().drawCalls, 1u) << "the squares share one draw";
    // What GL 1.x gives, in 8-bit steps, each channel within one step.
    struct Expected {
        int x;
        int rgb[3];
    };
    const Expected expected[] = {
        {5, {89, 115, 191}},    // 0.5 c + 0.5 grey
        {15, {153, 179, 255}},  // grey + 0.5 c
        {25, {179, 230, 255}},  // grey + c
        {35, {64, 64, 64}},     // 0 c + 0.5 grey: no destination alpha, so it reads 1
        {45, {51, 102, 255}},   // c, replacing
        {55, {25, 51, 255}},    // half blue over the replaced square
        {65, {64, 64, 191}},    // half blue over grey
    };
    for (const Expected& e : expected) {
        const std::size_t i = static_cast<std::size_t>((20 * kWidth + e.x) * 3);
        for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(frame[i + c], e.rgb[c], 1) << "x " << e.x << " channel " << c;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
