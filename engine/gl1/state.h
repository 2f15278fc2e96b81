// The GL 1.x layer over GLES 3: how it works, its state, and what its sources share.
//
// Vertices are transformed on the CPU by the current matrices as they arrive,
// so matrix and colour changes cost no draw call. glEnd turns the block into
// triangles appended to one batch: points become window-space squares and
// lines window-space quads, each carrying what the fragment stage needs for
// its coverage. The batch is drawn when something that affects drawing is
// about to change (depth, scissor, viewport, blend function, ...), so every
// state change still takes effect exactly where the caller made it.
//
// Two changes the demo makes all the time ride on the vertices instead.
// Texturing on or off and which texture: the last few bound textures stay in
// their own texture units, and each vertex names its unit. And blending: the
// demo's blend functions, and blending off, are each one colour the fragment
// stage hands to GLES blending with (ONE, ONE_MINUS_SRC_ALPHA): (c a, a) for
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), (c a, 0) for (SRC_ALPHA, ONE), (c, 0) for
// (ONE, ONE), (0, a) for (ONE_MINUS_DST_ALPHA, ONE_MINUS_SRC_ALPHA), (c, 1)
// with blending off. That holds only without destination alpha (which the
// layer checks at init); with it, or under any other function, GLES blends
// as the caller asked and a change draws the batch first.
//
// The sources: the state and matrices (state.cpp), the primitives turned into
// the batch (primitives.cpp), the shaders that draw it (shaders.cpp), the
// loader (loader.cpp), the GL 1.x entry points (entry_points.cpp) and GLU
// (glu.cpp, textures.cpp). Nothing outside engine/gl1 includes this header.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/gl1/gl1.h"
#include "engine/gl1/gles.h"
#include "engine/gl1/matrices.h"

namespace gl1 {

// GL 1.x's minimum stack depths, which the demo stays within.
constexpr int kModelviewDepth = 32;
constexpr int kOtherDepth = 4;

// How the fragment stage treats a vertex's triangle.
enum Kind : int { KindFill = 0, KindDisc = 1, KindSmoothLine = 2 };

// One vertex of the batch: clip position, colour, texture coordinate, and for
// points and lines the window-space shape (same on every vertex of the shape).
struct Vertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
    float shape[4];  // disc: centre x, y, radius squared, 2 radius - 1; line: both ends in window space
    float kind, halfWidth;
    float texture;  // 0: none; 1 + unit: a colour texture; 1 + kTextureUnits + unit: an alpha texture
    float blend;    // how the colour meets GLES's shared blending (BlendMode); 0: as it is
};
static_assert(sizeof(Vertex) == 18 * sizeof(float), "the attribute layout of makeBuffers assumes 18 floats");

// Textures kept bound at once, each in its own unit; the fragment shader picks one per vertex.
constexpr int kTextureUnits = 4;

// The caller's blending as the fragment stage turns it into a colour for GLES
// blending with (ONE, ONE_MINUS_SRC_ALPHA); the numbers are the shader's.
enum BlendMode : int {
    BlendAsIs = 0,  // GLES blends as the caller asked, or (ONE, ONE_MINUS_SRC_ALPHA) itself
    BlendOver = 1,  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    BlendAddLight = 2,  // SRC_ALPHA, ONE
    BlendAdd = 3,   // ONE, ONE
    BlendDarken = 4,    // ONE_MINUS_DST_ALPHA, ONE_MINUS_SRC_ALPHA; destination alpha reads 1
    BlendOff = 5,   // blending off, or ONE, ZERO
    BlendNone = -1,     // not one of these
};

inline BlendMode sharedMode(GLenum src, GLenum dst) {
    if (src == GL_SRC_ALPHA && dst == GL_ONE_MINUS_SRC_ALPHA) return BlendOver;
    if (src == GL_SRC_ALPHA && dst == GL_ONE) return BlendAddLight;
    if (src == GL_ONE && dst == GL_ONE) return BlendAdd;
    if (src == GL_ONE_MINUS_DST_ALPHA && dst == GL_ONE_MINUS_SRC_ALPHA) return BlendDarken;
    if (src == GL_ONE && dst == GL_ZERO) return BlendOff;
    if (src == GL_ONE && dst == GL_ONE_MINUS_SRC_ALPHA) return BlendAsIs;
    return BlendNone;
}

// What GLES blending is set to.
enum class GlesBlend { Off, Shared, Literal };

// A vertex as glVertex gave it, transformed: clip position, colour, texture coordinate.
struct Point {
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
};

struct Stack {
    std::array<Mat4, kModelviewDepth> m;
    int depth = 1;
    int limit = kOtherDepth;
    Mat4& top() { return m[static_cast<std::size_t>(depth - 1)]; }
};

struct TextureInfo {
    TexelFormat format = TexelFormat::Rgba;
};

struct State {
    Stack modelview, projection, texture;
    GLenum matrixMode = GL_MODELVIEW;
    Mat4 mvp = kIdentity;  // projection x modelview, rebuilt when a vertex needs it
    bool mvpDirty = false;
    bool textureMatrixIdentity = true;

    std::array<float, 4> color{1, 1, 1, 1};
    std::array<float, 2> texCoord{0, 0};
    std::array<float, 4> clearColor{0, 0, 0, 0};
    float pointSize = 1, lineWidth = 1;
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    bool depthMask = true;
    bool blend = false, depthTest = false, texturing = false, scissorTest = false, discard = false;
    bool pointSmooth = false, lineSmooth = false, dither = true, multisample = true;
    GLenum pointSmoothHint = GL_DONT_CARE, lineSmoothHint = GL_DONT_CARE;
    std::array<int, 4> viewport{0, 0, 0, 0};
    std::array<int, 4> scissor{0, 0, 0, 0};
    int packAlignment = 4, unpackAlignment = 4;
    GLuint boundTexture = 0;
    std::vector<TextureInfo> textures;  // by GLES texture name

    // What GLES has: the texture in each unit, the active unit, the units the
    // batch samples, when each was last bound (to reuse the oldest), blending.
    std::array<GLuint, kTextureUnits> unitTexture{};
    std::array<std::uint64_t, kTextureUnits> unitUsed{};
    std::uint64_t binds = 0;
    int activeUnit = 0;
    unsigned unitsInBatch = 0;
    GlesBlend glesBlend = GlesBlend::Off;
    GLenum glesSrc = GL_ONE, glesDst = GL_ZERO;
    bool shareBlending = false;  // no destination alpha: the blend modes can ride on the vertices
    // What the vertices of the block at glEnd carry.
    float blockTexture = 0, blockBlend = 0;

    GLenum primitive = 0;
    bool insideBegin = false;
    GLenum error = GL_NO_ERROR;  // the first GL 1.x misuse, kept until glGetError
};


extern State st;
extern std::vector<Point> block;   // the vertices of the open glBegin block
extern std::vector<Vertex> batch;  // vertices of the triangles waiting for the next draw
extern std::vector<GLuint> indices;  // those triangles, three indices each
extern Stats counts;

// The fragment stage comes in variants by what a batch uses: its texture
// units, discs, smoothed lines and blend modes on the vertices (a key of 7 bits). A
// software GL runs every branch of a shader for every pixel, so a batch of
// plain triangles must not pay for four texture lookups and the coverage.
constexpr unsigned kUsesDisc = 1u << kTextureUnits, kUsesLine = kUsesDisc << 1, kUsesBlendModes = kUsesLine << 1;
constexpr unsigned kVariants = kUsesBlendModes << 1;
extern unsigned batchUses;  // the key bits above the texture units

// A batch is drawn early once it holds this many vertices (4.7 MB of them):
// the busiest frame (the jellyfish, 130 000 triangles) then takes a few more
// draws, and the layer stays small in a browser's memory.
constexpr std::size_t kBatchVertices = 1u << 16;

// ---- state and matrices (state.cpp)

// Records the first GL 1.x misuse, kept until glGetError.
void setError(GLenum e);
Mat4 multiply(const Mat4& a, const Mat4& b);
Stack& currentStack();
// After the top of the current stack changed.
void matrixChanged();
// State calls are not allowed between glBegin and glEnd; GL ignores them.
bool outsideBegin();
// The texture unit that holds texture `name`, or -1.
int unitOf(GLuint name);
void activate(int unit);
// Before the bound texture's sampling or texels change: the batch must not see it.
void flushIfSampled(int unit);
// The layer's flag for a capability, or null for one it does not track.
bool* capFlag(GLenum cap);
void applyBlend();
void setCap(GLenum cap, bool on);
// The state of a fresh context, and the batch empty.
void resetState();

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// ---- primitives (primitives.cpp)

// A vertex of the open block, transformed by the current matrices.
void addVertex(float x, float y, float z);
// The block as triangles appended to the batch.
void emitBlock();

// ---- shaders and the draw (shaders.cpp)

// The program of one variant, built on first use; 0 when it does not build.
GLuint programFor(unsigned key);
// The vertex array and buffers the batch is drawn from, with the attribute layout of Vertex.
void makeBuffers();
// Deletes the programs and buffers.
void releaseDrawing();

}  // namespace gl1
