// The program's GL entry points, built here with room for only 16 vertices,
// draw a block of every primitive type in pieces; Mesa's own immediate mode
// draws the same block whole. The frames must be identical: a piece that
// dropped or repeated a primitive, lost a strip's shared vertices, closed a
// loop wrong or turned a triangle's facing (culled here) shows up, as does a
// colour carried to the wrong vertex (every vertex has its own).
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gl.h"

namespace {

constexpr int kWidth = 256, kHeight = 256;

// Mesa's own glBegin, glColor4f, glVertex2f and glEnd, past the program's.
struct Immediate {
    void (*begin)(GLenum);
    void (*colour)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*vertex)(GLfloat, GLfloat);
    void (*end)();
};

template <class F>
void take(void* library, const char* name, F& f) {
    void* p = dlsym(library, name);
    ASSERT_NE(p, nullptr) << name;
    std::memcpy(&f, &p, sizeof f);
}

// The I-th of N vertices of a block: round a band, inner and outer edge in
// turn (so that strips and fans cover pixels), each a colour of its own.
struct Point {
    float x, y, r, g, b;
};
Point point(int i, int n) {
    const float a = 6.0f * static_cast<float>(i / 2) / static_cast<float>(n);
    const float radius = i % 2 ? 0.9f : 0.45f;
    return {radius * std::cos(a), radius * std::sin(a), static_cast<float>(i % 7) / 7, static_cast<float>(i % 5) / 5,
            static_cast<float>(i % 3) / 3};
}

std::vector<unsigned char> frame() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class Pieces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        ASSERT_NE(SDL_SetVideoMode(kWidth, kHeight, 0, SDL_OPENGL), nullptr);
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Clears, sets the state every block draws under, draws LEAD points and
    // then one block of N vertices of MODE through the calls given (the points
    // move where in the buffer the block starts), and reads the frame back.
    template <class Begin, class Colour, class Vertex, class End>
    std::vector<unsigned char> draw(GLenum mode, int lead, int n, Begin begin, Colour colour, Vertex vertex, End end) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);  // a primitive drawn twice shows
        glEnable(GL_CULL_FACE);       // a triangle turned round goes
        glPointSize(3);
        begin(GL_POINTS);
        for (int i = 0; i < lead; ++i) {
            colour(1, 1, 1, 1);
            vertex(-0.95f + 0.1f * static_cast<float>(i), -0.95f);
        }
        end();
        begin(mode);
        for (int i = 0; i < n; ++i) {
            const Point p = point(i, n);
            colour(p.r, p.g, p.b, 1);
            vertex(p.x, p.y);
        }
        end();
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        return frame();
    }
};

TEST_F(Pieces, EveryPrimitiveTypeDrawnInPiecesEqualsMesasWholeBlock) {
    void* library = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    Immediate mesa{};
    take(library, "glBegin", mesa.begin);
    take(library, "glColor4f", mesa.colour);
    take(library, "glVertex2f", mesa.vertex);
    take(library, "glEnd", mesa.end);
    struct Case {
        GLenum mode;
        const char* name;
    };
    const Case cases[] = {{GL_POINTS, "points"},
                          {GL_LINES, "lines"},
                          {GL_LINE_STRIP, "line strip"},
                          {GL_LINE_LOOP, "line loop"},
                          {GL_TRIANGLES, "triangles"},
                          {GL_TRIANGLE_STRIP, "triangle strip"},
                          {GL_TRIANGLE_FAN, "triangle fan"},
                          {GL_QUADS, "quads"},
                          {GL_QUAD_STRIP, "quad strip"},
                          {GL_POLYGON, "polygon"}};
    // 16 vertices fit; the longer blocks go in pieces, which end anywhere in
    // a primitive, after an odd or an even number of a strip's triangles.
    for (const Case& c : cases) {
        for (int lead : {0, 3}) {
            for (int n : {15, 16, 17, 61, 62, 63, 64}) {
                const auto pieces = draw(c.mode, lead, n, glBegin, glColor4f, glVertex2f, glEnd);
                const auto whole = draw(c.mode, lead, n, mesa.begin, mesa.colour, mesa.vertex, mesa.end);
                int lit = 0;
                for (std::size_t i = 0; i < whole.size(); ++i) lit += whole[i] != 0;
                ASSERT_GT(lit, 0) << c.name << " of " << n << ": Mesa drew nothing";
                EXPECT_TRUE(pieces == whole) << c.name << " of " << n << " vertices after " << lead
                                             << " points differs from Mesa's whole block";
            }
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
