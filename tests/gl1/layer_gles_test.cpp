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
}

TEST_F(Gl1OnGles, BlendingOffInsideABlendedBatchDrawsAsBlendingOff) {
    // A translucent red square, then with blending off the same colour at half
    // alpha: the second must replace, not mix, as GL 1.x does.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    auto square = [](float x0) {
        glBegin(GL_QUADS);
        glVertex2f(x0, 10), glVertex2f(x0 + 20, 10), glVertex2f(x0 + 20, 30), glVertex2f(x0, 30);
        glEnd();
    };
    glColor4f(0, 0, 1, 0.5f);
    square(10);
    glDisable(GL_BLEND);
    square(50);
    glEnable(GL_BLEND);
    glColor4f(0, 0, 1, 0.25f);
    square(70);  // over the opaque square's right half and white beside it
    gl1::resetStats();
    const std::vector<unsigned char> frame = read();
    EXPECT_EQ(gl1::stats().drawCalls, 1u) << "the three squares share one draw";
    auto at = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>((y * kWidth + x) * 3);
        return std::vector<int>{frame[i], frame[i + 1], frame[i + 2]};
    };
    EXPECT_EQ(at(20, 20), (std::vector<int>{127, 127, 255}));  // blended over white
    EXPECT_EQ(at(60, 20), (std::vector<int>{0, 0, 255}));      // replaced
    EXPECT_EQ(at(65, 20), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(85, 20), (std::vector<int>{191, 191, 255}));
}

}  // namespace
