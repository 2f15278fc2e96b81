// The recording GL: a stand-in for the GL and GLU entry points the demo calls.
// It logs every call with its arguments in order and keeps the state that code
// reads back or that later calls depend on (matrix stacks computed as GL
// defines them, enables, blend function, depth mask, bound texture, current
// colour, point size, line width, queries and conditional rendering).
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rgl {

using Mat4 = std::array<float, 16>;  // column-major, as GL keeps it

struct Call {
    const char* name = "";
    std::array<double, 10> a{};
    int argc = 0;

    double operator[](int i) const { return a[static_cast<std::size_t>(i)]; }
    bool is(const char* n) const;
};

enum class Mode {
    Record,     // log every call and keep the state
    CountOnly,  // keep the state and count calls and vertices, log nothing
};

struct State {
    GLenum matrixMode = GL_MODELVIEW;
    std::vector<Mat4> modelview, projection, texture;
    std::vector<GLenum> enabled;  // capabilities currently enabled
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    bool depthMask = true;
    GLuint boundTexture = 0;
    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 2> texCoord{0, 0};
    float pointSize = 1, lineWidth = 1;
    std::array<float, 4> clearColor{0, 0, 0, 0};
    std::array<int, 4> viewport{0, 0, 0, 0};
    std::array<int, 4> scissor{0, 0, 0, 0};
    // What the GL reports for smooth points and lines (set a test's own to clamp).
    std::array<float, 2> pointSizeRange{1, 64};
    std::array<float, 2> lineWidthRange{1, 10};
    GLenum primitive = 0;  // inside glBegin when insideBegin
    bool insideBegin = false;
    GLuint nextTextureName = 1;
    GLuint nextQueryName = 1;
    GLuint activeQuery = 0;      // between glBeginQuery and glEndQuery
    GLuint conditionQuery = 0;   // between glBeginConditionalRender and glEndConditionalRender
    // Misuse a real GL would flag: stack over/underflow, nested or unbalanced
    // glBegin/glEnd, state calls between glBegin and glEnd.
    int errors = 0;
    std::string firstError;

    bool isEnabled(GLenum cap) const;
    const Mat4& top(GLenum mode) const;
};

// Clears the log and counters and puts the state back to GL's defaults.
void reset();
void setMode(Mode mode);
// Empties the log and keeps the state, for a test that records a long run piece by piece.
void clearLog();

const std::vector<Call>& calls();
State& state();
std::uint64_t callCount();
std::uint64_t vertexCount();

// Calls with this name, in order.
std::vector<Call> callsNamed(const char* name);
int countCalls(const char* name);
// Arguments of every glVertex3f, in order.
struct Vertex {
    float x, y, z;
};
std::vector<Vertex> vertices();

// One glBegin ... glEnd block of the call log, read back by replaying the log
// from GL's defaults: what it draws and the state in force at its glBegin.
using Colour = std::array<float, 4>;
using TexCoord = std::array<float, 2>;
struct Block {
    GLenum primitive = 0;
    std::size_t begin = 0;  // index of its glBegin in calls()
    std::vector<Vertex> vertices;
    std::vector<Colour> colours;      // the current colour at each vertex
    std::vector<TexCoord> texCoords;  // the current texture coordinate at each vertex
    std::vector<Colour> coloursSet;   // the glColor4f calls inside the block, in order
    Colour colour{1, 1, 1, 1};        // current at glBegin
    bool blend = false, depthTest = false, texturing = false, depthMask = true;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLuint texture = 0;
};
// Every block of the log in order, or only those of one primitive.
std::vector<Block> blocks();
std::vector<Block> blocks(GLenum primitive);

// The call stream as text, one call per line (for failure messages).
std::string dump(std::size_t maxLines = 200);

// Column-major matrix helpers, handy for expectations.
Mat4 identity();
Mat4 multiply(const Mat4& a, const Mat4& b);
// The point (x, y, z, 1) transformed by m.
std::array<float, 4> transform(const Mat4& m, float x, float y, float z);

}  // namespace rgl
