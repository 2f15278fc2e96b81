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
#include <initializer_list>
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

// The same band as separate quads, each convex and facing one way (inner,
// outer, next outer, next inner), as a scene's quads are: GL leaves a quad
// that is neither to the implementation.
Point quadPoint(int i, int n) {
    constexpr int kCorner[4] = {0, 1, 3, 2};
    return point(i / 4 * 2 + kCorner[i % 4], n);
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
    // then the blocks given (N vertices of MODE each, the band shrunk to
    // SCALE and moved by DX) through the calls given (the points move where
    // in the buffer the blocks start), and reads the frame back.
    struct Block {
        GLenum mode;
        int n;
        float scale = 1, dx = 0;
    };
    template <class Begin, class Colour, class Vertex, class End>
    std::vector<unsigned char> draw(std::initializer_list<Block> blocks, int lead, Begin begin, Colour colour,
                                    Vertex vertex, End end) {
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
        for (const Block& b : blocks) {
            begin(b.mode);
            for (int i = 0; i < b.n; ++i) {
                const Point p = b.mode == GL_QUADS ? quadPoint(i, b.n) : point(i, b.n);
                colour(p.r, p.g, p.b, 1);
                vertex(p.x * b.scale + b.dx, p.y * b.scale);
            }
            end();
        }
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        return frame();
    }
};

void mesasOwn(Immediate& mesa) {
    void* library = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    take(library, "glBegin", mesa.begin);
    take(library, "glColor4f", mesa.colour);
    take(library, "glVertex2f", mesa.vertex);
    take(library, "glEnd", mesa.end);
}

TEST_F(Pieces, EveryPrimitiveTypeDrawnInPiecesEqualsMesasWholeBlock) {
    Immediate mesa{};
    ASSERT_NO_FATAL_FAILURE(mesasOwn(mesa));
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
                const auto pieces = draw({{c.mode, n}}, lead, glBegin, glColor4f, glVertex2f, glEnd);
                const auto whole = draw({{c.mode, n}}, lead, mesa.begin, mesa.colour, mesa.vertex, mesa.end);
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

// Quad strips, and quads after triangles, go to Mesa as indexed triangles
// that join the blocks around them in one call (the rising city's cubes: a
// strip, then quads): each index must name the vertex Mesa's own strip or
// quad would have used, wherever the collection starts in the ring, in
// pieces or whole.
TEST_F(Pieces, QuadsJoinedAsIndexedTrianglesEqualMesasOwnBlocks) {
    Immediate mesa{};
    ASSERT_NO_FATAL_FAILURE(mesasOwn(mesa));
    struct Case {
        std::initializer_list<Block> blocks;
        const char* name;
    };
    const Case cases[] = {
        {{{GL_QUAD_STRIP, 8, 0.5f, -0.4f}, {GL_QUADS, 8, 0.5f, 0.4f}}, "a strip, then quads"},
        {{{GL_QUAD_STRIP, 6, 0.4f, -0.5f}, {GL_QUAD_STRIP, 7, 0.4f}, {GL_QUADS, 4, 0.4f, 0.5f}},
         "two strips (one of an odd count), then a quad"},
        {{{GL_TRIANGLES, 6, 0.4f, -0.5f}, {GL_QUADS, 4, 0.4f}, {GL_QUADS, 8, 0.4f, 0.5f}, {GL_TRIANGLES, 3, 0.3f}},
         "triangles, quads, quads, triangles"},
        {{{GL_QUADS, 4, 0.4f, -0.5f}, {GL_QUAD_STRIP, 6, 0.4f}, {GL_QUADS, 8, 0.4f, 0.5f}}, "quads, a strip, quads"},
        {{{GL_QUAD_STRIP, 10, 0.5f, -0.4f}, {GL_QUADS, 8, 0.3f, -0.4f}, {GL_QUAD_STRIP, 10, 0.5f, 0.4f},
          {GL_QUADS, 8, 0.3f, 0.4f}},
         "two cubes, cut into pieces"},
    };
    for (const Case& c : cases) {
        for (int lead : {0, 3, 5}) {
            const auto joined = draw(c.blocks, lead, glBegin, glColor4f, glVertex2f, glEnd);
            const auto own = draw(c.blocks, lead, mesa.begin, mesa.colour, mesa.vertex, mesa.end);
            int lit = 0;
            for (const unsigned char v : own) lit += v != 0;
            ASSERT_GT(lit, 0) << c.name << ": Mesa drew nothing";
            EXPECT_TRUE(joined == own) << c.name << " after " << lead << " points differs from Mesa's own blocks";
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
