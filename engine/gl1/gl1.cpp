// The GL 1.x entry points over GLES 3.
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
#include "engine/gl1/gl1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/gl1/gles.h"
#include "engine/gl1/matrices.h"

namespace gl1 {

Gles gles;

namespace {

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
static_assert(sizeof(Vertex) == 18 * sizeof(float), "the attribute layout below assumes 18 floats");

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

BlendMode sharedMode(GLenum src, GLenum dst) {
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

State st;
std::vector<Point> block;   // the vertices of the open glBegin block
std::vector<Vertex> batch;     // vertices of the triangles waiting for the next draw
std::vector<GLuint> indices;  // those triangles, three indices each
std::vector<unsigned char> readback;
Stats counts;

// The fragment stage comes in variants by what a batch uses: its texture
// units, discs, smoothed lines and blend modes on the vertices (a key of 7 bits). A
// software GL runs every branch of a shader for every pixel, so a batch of
// plain triangles must not pay for four texture lookups and the coverage.
constexpr unsigned kUsesDisc = 1u << kTextureUnits, kUsesLine = kUsesDisc << 1, kUsesBlendModes = kUsesLine << 1;
constexpr unsigned kVariants = kUsesBlendModes << 1;
std::array<GLuint, kVariants> programs{};
unsigned programInUse = kVariants;
unsigned batchUses = 0;  // the key bits above the texture units
GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;

// A batch is drawn early once it holds this many vertices (4.7 MB of them):
// the busiest frame (the jellyfish, 130 000 triangles) then takes a few more
// draws, and the layer stays small in a browser's memory.
constexpr std::size_t kBatchVertices = 1u << 16;

void setError(GLenum e) {
    if (st.error == GL_NO_ERROR) st.error = e;
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(col * 4 + k)];
            }
            r[static_cast<std::size_t>(col * 4 + row)] = sum;
        }
    }
    return r;
}

Stack& currentStack() {
    switch (st.matrixMode) {
        case GL_PROJECTION: return st.projection;
        case GL_TEXTURE: return st.texture;
        default: return st.modelview;
    }
}

void matrixChanged() {
    if (st.matrixMode == GL_TEXTURE) {
        st.textureMatrixIdentity = st.texture.top() == kIdentity;
    } else {
        st.mvpDirty = true;
    }
}

// State calls are not allowed between glBegin and glEnd; GL ignores them.
bool outsideBegin() {
    if (!st.insideBegin) return true;
    setError(GL_INVALID_OPERATION);
    return false;
}

int unitOf(GLuint name) {
    for (int u = 0; u < kTextureUnits; ++u) {
        if (st.unitTexture[static_cast<std::size_t>(u)] == name) return u;
    }
    return -1;
}

void activate(int unit) {
    if (unit == st.activeUnit) return;
    gles.activeTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    st.activeUnit = unit;
}

// Before the bound texture's sampling or texels change: the batch must not see it.
void flushIfSampled(int unit) {
    if (unit >= 0 && (st.unitsInBatch & (1u << unit)) != 0) flush();
}

// What the block's vertices carry for texturing and blending, and the units the batch now samples.
void setBlockAttributes() {
    st.blockTexture = 0;
    const int unit = st.texturing && st.boundTexture != 0 ? unitOf(st.boundTexture) : -1;
    if (unit >= 0) {
        const bool alpha = st.boundTexture < st.textures.size() && st.textures[st.boundTexture].format == TexelFormat::Alpha;
        st.blockTexture = static_cast<float>(1 + unit + (alpha ? kTextureUnits : 0));
        st.unitsInBatch |= 1u << unit;
    }
    st.blockBlend = 0;
    if (st.glesBlend == GlesBlend::Shared) {
        st.blockBlend = static_cast<float>(st.blend ? sharedMode(st.blendSrc, st.blendDst) : BlendOff);
        if (st.blockBlend != 0) batchUses |= kUsesBlendModes;
    }
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// ---- window space

float toWindowX(float ndc) { return (ndc + 1) * 0.5f * static_cast<float>(st.viewport[2]) + static_cast<float>(st.viewport[0]); }
float toWindowY(float ndc) { return (ndc + 1) * 0.5f * static_cast<float>(st.viewport[3]) + static_cast<float>(st.viewport[1]); }
float toNdcX(float win) { return (win - static_cast<float>(st.viewport[0])) * 2 / static_cast<float>(st.viewport[2]) - 1; }
float toNdcY(float win) { return (win - static_cast<float>(st.viewport[1])) * 2 / static_cast<float>(st.viewport[3]) - 1; }

Vertex fromPoint(const Point& p) {
    Vertex v{};
    v.x = p.x, v.y = p.y, v.z = p.z, v.w = p.w;
    v.r = p.r, v.g = p.g, v.b = p.b, v.a = p.a;
    v.s = p.s, v.t = p.t;
    v.texture = st.blockTexture;
    v.blend = st.blockBlend;
    return v;
}

// A vertex at window position (wx, wy) with the depth and w of p: the corner of a point or line shape.
Vertex corner(const Point& p, float wx, float wy) {
    Vertex v = fromPoint(p);
    v.x = toNdcX(wx) * p.w;
    v.y = toNdcY(wy) * p.w;
    return v;
}

// A triangle of the batch's vertices first + a, first + b, first + c.
void emitTriangle(std::size_t first, std::size_t a, std::size_t b, std::size_t c) {
    for (std::size_t k : {a, b, c}) indices.push_back(static_cast<GLuint>(first + k));
    ++counts.triangles;
}

// Two triangles over the corners a b c d, in order around the quad.
void emitQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const std::size_t first = batch.size();
    batch.push_back(a), batch.push_back(b), batch.push_back(c), batch.push_back(d);
    emitTriangle(first, 0, 1, 2);
    emitTriangle(first, 0, 2, 3);
}

// How far beyond its covered pixels a point's or line's quad reaches, in pixels.
constexpr float kShapeMargin = 0.01f;

bool outsideClipVolume(const Point& p) {
    return p.w <= 0 || p.x < -p.w || p.x > p.w || p.y < -p.w || p.y > p.w || p.z < -p.w || p.z > p.w;
}

// A point is kept or dropped whole by its centre, as GL clips points. Smoothed,
// as Mesa's llvmpipe draws it (the frames are compared with that): a pixel is
// lit iff its centre lies strictly inside a disc of radius r = max(size, 2) / 2,
// and its alpha is scaled by max(1, (r^2 - d^2) / (2 r - 1)) at distance d
// from the centre: at alpha 1 the whole disc at full value, at less the inner
// disc of radius r - 1 darker towards the centre. Unsmoothed, a square of the
// rounded size.
void emitPoint(const Point& p) {
    if (outsideClipVolume(p)) return;
    const float cx = toWindowX(p.x / p.w), cy = toWindowY(p.y / p.w);
    float half;
    float radius = 0;
    if (st.pointSmooth) {
        // Every pixel the disc lights has its centre inside the square around
        // it; the margin keeps rounding from moving an edge across one.
        radius = std::max(st.pointSize, 2.0f) * 0.5f;
        half = radius + kShapeMargin;
    } else {
        half = std::max(1.0f, std::round(st.pointSize)) * 0.5f;
    }
    Vertex a = corner(p, cx - half, cy - half), b = corner(p, cx + half, cy - half);
    Vertex c = corner(p, cx + half, cy + half), d = corner(p, cx - half, cy + half);
    if (st.pointSmooth) {
        for (Vertex* v : {&a, &b, &c, &d}) {
            v->shape[0] = cx, v->shape[1] = cy, v->shape[2] = radius * radius, v->shape[3] = 2 * radius - 1;
            v->kind = KindDisc;
        }
        batchUses |= kUsesDisc;
    }
    emitQuad(a, b, c, d);
}

Point lerp(const Point& a, const Point& b, float t) {
    auto mix = [t](float u, float v) { return u + (v - u) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.r, b.r), mix(a.g, b.g),
            mix(a.b, b.b), mix(a.a, b.a), mix(a.s, b.s), mix(a.t, b.t)};
}

// A segment as a window-space quad along it. Smoothed, the quad is one pixel
// wider and half a pixel longer at each end than the line, and the fragment
// stage scales alpha by the pixel's coverage: a ramp of one pixel centred on
// each side and on each end, the two end ramps multiplied (so that a segment
// shorter than a pixel stays faint, nearer llvmpipe's than either ramp alone). The part in
// front of the near plane is cut off first, since window space only exists
// there; the GPU clips the quad against the other planes.
void emitLine(Point p0, Point p1) {
    const float d0 = p0.z + p0.w, d1 = p1.z + p1.w;
    if (d0 < 0 && d1 < 0) return;
    if (d0 < 0) p0 = lerp(p0, p1, d0 / (d0 - d1));
    if (d1 < 0) p1 = lerp(p1, p0, d1 / (d1 - d0));
    if (p0.w <= 0 || p1.w <= 0) return;
    const float x0 = toWindowX(p0.x / p0.w), y0 = toWindowY(p0.y / p0.w);
    const float x1 = toWindowX(p1.x / p1.w), y1 = toWindowY(p1.y / p1.w);
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0) return;
    const float ux = dx / length, uy = dy / length;  // along
    const float nx = -uy, ny = ux;                   // across
    const float halfWidth = std::max(st.lineWidth, 1.0f) * 0.5f;
    // Smoothed, coverage reaches half a pixel beyond the line's sides and ends.
    const float across = st.lineSmooth ? halfWidth + 0.5f + kShapeMargin : halfWidth;
    const float along = st.lineSmooth ? 0.5f + kShapeMargin : 0.0f;
    Vertex a = corner(p0, x0 - ux * along + nx * across, y0 - uy * along + ny * across);
    Vertex b = corner(p0, x0 - ux * along - nx * across, y0 - uy * along - ny * across);
    Vertex c = corner(p1, x1 + ux * along - nx * across, y1 + uy * along - ny * across);
    Vertex d = corner(p1, x1 + ux * along + nx * across, y1 + uy * along + ny * across);
    if (st.lineSmooth) {
        for (Vertex* v : {&a, &b, &c, &d}) {
            v->shape[0] = x0, v->shape[1] = y0, v->shape[2] = x1, v->shape[3] = y1;
            v->kind = KindSmoothLine;
            v->halfWidth = halfWidth;
        }
        batchUses |= kUsesLine;
    }
    emitQuad(a, b, c, d);
}

// The block as triangles, split as Mesa splits quads and polygons. Filled
// primitives share their vertices between triangles through the indices.
void emitBlock() {
    setBlockAttributes();
    const std::size_t n = block.size();
    const std::vector<Point>& v = block;
    const std::size_t f = batch.size();
    if (st.primitive >= GL_TRIANGLES) {
        for (const Point& p : v) batch.push_back(fromPoint(p));
    }
    switch (st.primitive) {
        case GL_POINTS:
            for (const Point& p : v) emitPoint(p);
            break;
        case GL_LINES:
            for (std::size_t i = 0; i + 1 < n; i += 2) emitLine(v[i], v[i + 1]);
            break;
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            for (std::size_t i = 0; i + 1 < n; ++i) emitLine(v[i], v[i + 1]);
            if (st.primitive == GL_LINE_LOOP && n > 2) emitLine(v[n - 1], v[0]);
            break;
        case GL_TRIANGLES:
            for (std::size_t i = 0; i + 2 < n; i += 3) emitTriangle(f, i, i + 1, i + 2);
            break;
        case GL_TRIANGLE_STRIP:
            for (std::size_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0) {
                    emitTriangle(f, i, i + 1, i + 2);
                } else {
                    emitTriangle(f, i + 1, i, i + 2);
                }
            }
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            for (std::size_t i = 1; i + 1 < n; ++i) emitTriangle(f, 0, i, i + 1);
            break;
        case GL_QUADS:
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                emitTriangle(f, i, i + 1, i + 3);
                emitTriangle(f, i + 1, i + 2, i + 3);
            }
            break;
        case GL_QUAD_STRIP:
            for (std::size_t i = 0; i + 3 < n; i += 2) {
                emitTriangle(f, i + 2, i, i + 3);
                emitTriangle(f, i, i + 1, i + 3);
            }
            break;
        default: break;
    }
}

void addVertex(float x, float y, float z) {
    if (!st.insideBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    if (st.mvpDirty) {
        st.mvp = multiply(st.projection.top(), st.modelview.top());
        st.mvpDirty = false;
    }
    const Mat4& m = st.mvp;
    Point p{};
    p.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    p.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    p.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    p.w = m[3] * x + m[7] * y + m[11] * z + m[15];
    p.r = clamp01(st.color[0]), p.g = clamp01(st.color[1]), p.b = clamp01(st.color[2]), p.a = clamp01(st.color[3]);
    p.s = st.texCoord[0], p.t = st.texCoord[1];
    if (!st.textureMatrixIdentity) {
        const Mat4& t = st.texture.top();
        const float s = p.s, u = p.t;
        const float q = t[3] * s + t[7] * u + t[15];
        p.s = (t[0] * s + t[4] * u + t[12]) / q;
        p.t = (t[1] * s + t[5] * u + t[13]) / q;
    }
    block.push_back(p);
}

bool forwardedCap(GLenum cap) {
    switch (cap) {
        case GL_BLEND:
        case GL_DEPTH_TEST:
        case GL_SCISSOR_TEST:
        case GL_RASTERIZER_DISCARD:
        case GL_DITHER:
        case GL_CULL_FACE:
        case GL_POLYGON_OFFSET_FILL:
        case GL_STENCIL_TEST: return true;
        default: return false;
    }
}

// The layer's flag for a capability, or null for one it does not track.
bool* capFlag(GLenum cap) {
    switch (cap) {
        case GL_BLEND: return &st.blend;
        case GL_DEPTH_TEST: return &st.depthTest;
        case GL_TEXTURE_2D: return &st.texturing;
        case GL_SCISSOR_TEST: return &st.scissorTest;
        case GL_RASTERIZER_DISCARD: return &st.discard;
        case GL_POINT_SMOOTH: return &st.pointSmooth;
        case GL_LINE_SMOOTH: return &st.lineSmooth;
        case GL_DITHER: return &st.dither;
        case GL_MULTISAMPLE: return &st.multisample;
        default: return nullptr;
    }
}

// GLES blending for the caller's: shared while the caller's rides on the
// vertices (and kept shared when the caller turns blending off, which rides
// too), else as the caller asked. A change of GLES's draws the batch first.
void applyBlend() {
    GlesBlend want = st.blend ? GlesBlend::Literal : GlesBlend::Off;
    if (st.shareBlending) {
        if (st.blend && sharedMode(st.blendSrc, st.blendDst) != BlendNone) want = GlesBlend::Shared;
        if (!st.blend && st.glesBlend == GlesBlend::Shared) want = GlesBlend::Shared;
    }
    const GLenum src = want == GlesBlend::Shared ? GL_ONE : st.blendSrc;
    const GLenum dst = want == GlesBlend::Shared ? GL_ONE_MINUS_SRC_ALPHA : st.blendDst;
    const bool newFunction = want != GlesBlend::Off && (src != st.glesSrc || dst != st.glesDst);
    if (want == st.glesBlend && !newFunction) return;
    flush();
    if ((want == GlesBlend::Off) != (st.glesBlend == GlesBlend::Off)) {
        if (want == GlesBlend::Off) {
            gles.disable(GL_BLEND);
        } else {
            gles.enable(GL_BLEND);
        }
    }
    if (newFunction) {
        gles.blendFunc(src, dst);
        st.glesSrc = src, st.glesDst = dst;
    }
    st.glesBlend = want;
}

void setCap(GLenum cap, bool on) {
    if (!outsideBegin()) return;
    if (cap == GL_BLEND) {
        st.blend = on;
        applyBlend();
        return;
    }
    bool* flag = capFlag(cap);
    // Smoothing and texturing ride on the vertices; the rest changes how the batch so far would draw.
    if (flag != nullptr && *flag != on && forwardedCap(cap)) flush();
    if (flag != nullptr) *flag = on;
    if (forwardedCap(cap)) {
        if (on) {
            gles.enable(cap);
        } else {
            gles.disable(cap);
        }
    }
}

// Both stages come in the variants below; each passes on only what its variant
// uses, as every attribute and interpolated value costs a software GL per vertex
// and per triangle.
const char* const kVariantDefines = R"(
#define TEXTURES (UNIT0 + UNIT1 + UNIT2 + UNIT3 > 0)
#define SHAPES (DISC + LINE > 0)
#define KINDS (TEXTURES || SHAPES || BLEND_MODES)
)";

const char* const kVertexShader = R"(
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
out vec4 vColor;
#if TEXTURES
layout(location = 2) in vec2 texCoord;
out vec2 vTexCoord;
#endif
#if SHAPES
layout(location = 3) in vec4 shape;
flat out vec4 vShape;
#endif
#if KINDS
layout(location = 4) in vec4 kindWidth;
flat out vec4 vKindWidth;
#endif
void main() {
    gl_Position = position;
    vColor = color;
#if TEXTURES
    vTexCoord = texCoord;
#endif
#if SHAPES
    vShape = shape;
#endif
#if KINDS
    vKindWidth = kindWidth;
#endif
}
)";

// vKindWidth: kind (1 a smoothed point's disc, 2 a smoothed line's coverage),
// the line's half width, the texture (0 none, 1-4 the colour texture in unit
// 0-3, 5-8 the alpha texture there; GL 1.x's modulate) and the BlendMode. The
// derivatives are taken before the branches that pick the unit. Each variant
// defines UNIT0 ... UNIT3, DISC, LINE and BLEND_MODES to 0 or 1 in front of this.
const char* const kFragmentShader = R"(
precision highp float;
in vec4 vColor;
#if TEXTURES
in vec2 vTexCoord;
#endif
#if SHAPES
flat in vec4 vShape;
#endif
#if KINDS
flat in vec4 vKindWidth;
#endif
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if TEXTURES
    vec2 dx = dFdx(vTexCoord);
    vec2 dy = dFdy(vTexCoord);
    int t = int(vKindWidth.z + 0.5);
    if (t > 0) {
        int unit = (t - 1) % 4;
        vec4 texel = vec4(1.0);
#if UNIT0
        if (unit == 0) texel = textureGrad(texture0, vTexCoord, dx, dy);
#endif
#if UNIT1
        if (unit == 1) texel = textureGrad(texture1, vTexCoord, dx, dy);
#endif
#if UNIT2
        if (unit == 2) texel = textureGrad(texture2, vTexCoord, dx, dy);
#endif
#if UNIT3
        if (unit == 3) texel = textureGrad(texture3, vTexCoord, dx, dy);
#endif
        if (t > 4) c.a *= texel.a;
        else c *= texel;
    }
#endif
#if DISC
    if (vKindWidth.x == 1.0) {
        vec2 d = gl_FragCoord.xy - vShape.xy;
        float d2 = dot(d, d);
        if (d2 >= vShape.z) discard;
        c.a = min(1.0, c.a * max(1.0, (vShape.z - d2) / vShape.w));
    }
#endif
#if LINE
    if (vKindWidth.x == 2.0) {
        vec2 p0 = vShape.xy;
        vec2 axis = vShape.zw - p0;
        float len = length(axis);
        vec2 u = axis / len;
        vec2 d = gl_FragCoord.xy - p0;
        float along = dot(d, u);
        float across = abs(dot(d, vec2(-u.y, u.x)));
        float coverage = clamp(vKindWidth.y + 0.5 - across, 0.0, 1.0) * clamp(0.5 + along, 0.0, 1.0) *
                         clamp(0.5 + len - along, 0.0, 1.0);
        if (coverage <= 0.0) discard;
        c.a *= coverage;
    }
#endif
#if BLEND_MODES
    int blend = int(vKindWidth.w + 0.5);
    if (blend == 1) c = vec4(c.rgb * c.a, c.a);
    else if (blend == 2) c = vec4(c.rgb * c.a, 0.0);
    else if (blend == 3) c.a = 0.0;
    else if (blend == 4) c = vec4(0.0, 0.0, 0.0, c.a);
    else if (blend == 5) c.a = 1.0;
#endif
    fragColor = c;
}
)";

GLuint compile(GLenum type, const char* source) {
    const GLuint s = gles.createShader(type);
    gles.shaderSource(s, 1, &source, nullptr);
    gles.compileShader(s);
    GLint ok = 0;
    gles.getShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = "";
        gles.getShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "gl1: the layer's shader does not compile: %s\n", log);
        gles.deleteShader(s);
        return 0;
    }
    return s;
}

// The program of one variant, built on first use; 0 when it does not build.
GLuint programFor(unsigned key) {
    if (programs[key] != 0) return programs[key];
    char defines[160];
    std::snprintf(defines, sizeof defines,
                  "#version 300 es\n#define UNIT0 %d\n#define UNIT1 %d\n#define UNIT2 %d\n#define UNIT3 %d\n"
                  "#define DISC %d\n#define LINE %d\n#define BLEND_MODES %d\n",
                  (key & 1u) != 0, (key & 2u) != 0, (key & 4u) != 0, (key & 8u) != 0, (key & kUsesDisc) != 0,
                  (key & kUsesLine) != 0, (key & kUsesBlendModes) != 0);
    const std::string head = std::string(defines) + kVariantDefines;
    const GLuint vs = compile(GL_VERTEX_SHADER, (head + kVertexShader).c_str());
    const GLuint fs = compile(GL_FRAGMENT_SHADER, (head + kFragmentShader).c_str());
    if (vs == 0 || fs == 0) {
        if (vs != 0) gles.deleteShader(vs);
        if (fs != 0) gles.deleteShader(fs);
        return 0;
    }
    const GLuint program = gles.createProgram();
    gles.attachShader(program, vs);
    gles.attachShader(program, fs);
    gles.linkProgram(program);
    gles.deleteShader(vs);
    gles.deleteShader(fs);
    GLint linked = 0;
    gles.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[1024] = "";
        gles.getProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "gl1: the layer's shader does not link: %s\n", log);
        gles.deleteProgram(program);
        return 0;
    }
    gles.useProgram(program);
    programInUse = key;
    const char* const samplers[kTextureUnits] = {"texture0", "texture1", "texture2", "texture3"};
    for (int u = 0; u < kTextureUnits; ++u) gles.uniform1i(gles.getUniformLocation(program, samplers[u]), u);
    programs[key] = program;
    return program;
}

template <typename F>
bool load(ProcLookup lookup, F& f, const char* name) {
    f = reinterpret_cast<F>(lookup(name));
    if (f == nullptr) std::fprintf(stderr, "gl1: this GLES lacks %s\n", name);
    return f != nullptr;
}

bool loadAll(ProcLookup lookup) {
    Gles& g = gles;
    bool ok = true;
    ok &= load(lookup, g.enable, "glEnable");
    ok &= load(lookup, g.disable, "glDisable");
    ok &= load(lookup, g.blendFunc, "glBlendFunc");
    ok &= load(lookup, g.depthMask, "glDepthMask");
    ok &= load(lookup, g.clearColor, "glClearColor");
    ok &= load(lookup, g.clear, "glClear");
    ok &= load(lookup, g.viewport, "glViewport");
    ok &= load(lookup, g.scissor, "glScissor");
    ok &= load(lookup, g.genTextures, "glGenTextures");
    ok &= load(lookup, g.bindTexture, "glBindTexture");
    ok &= load(lookup, g.activeTexture, "glActiveTexture");
    ok &= load(lookup, g.texParameteri, "glTexParameteri");
    ok &= load(lookup, g.texImage2D, "glTexImage2D");
    ok &= load(lookup, g.pixelStorei, "glPixelStorei");
    ok &= load(lookup, g.readPixels, "glReadPixels");
    ok &= load(lookup, g.getIntegerv, "glGetIntegerv");
    ok &= load(lookup, g.getError, "glGetError");
    ok &= load(lookup, g.finish, "glFinish");
    ok &= load(lookup, g.drawElements, "glDrawElements");
    ok &= load(lookup, g.createShader, "glCreateShader");
    ok &= load(lookup, g.shaderSource, "glShaderSource");
    ok &= load(lookup, g.compileShader, "glCompileShader");
    ok &= load(lookup, g.getShaderiv, "glGetShaderiv");
    ok &= load(lookup, g.getShaderInfoLog, "glGetShaderInfoLog");
    ok &= load(lookup, g.deleteShader, "glDeleteShader");
    ok &= load(lookup, g.createProgram, "glCreateProgram");
    ok &= load(lookup, g.attachShader, "glAttachShader");
    ok &= load(lookup, g.linkProgram, "glLinkProgram");
    ok &= load(lookup, g.getProgramiv, "glGetProgramiv");
    ok &= load(lookup, g.getProgramInfoLog, "glGetProgramInfoLog");
    ok &= load(lookup, g.deleteProgram, "glDeleteProgram");
    ok &= load(lookup, g.useProgram, "glUseProgram");
    ok &= load(lookup, g.getUniformLocation, "glGetUniformLocation");
    ok &= load(lookup, g.uniform1i, "glUniform1i");
    ok &= load(lookup, g.genBuffers, "glGenBuffers");
    ok &= load(lookup, g.deleteBuffers, "glDeleteBuffers");
    ok &= load(lookup, g.bindBuffer, "glBindBuffer");
    ok &= load(lookup, g.bufferData, "glBufferData");
    ok &= load(lookup, g.genVertexArrays, "glGenVertexArrays");
    ok &= load(lookup, g.deleteVertexArrays, "glDeleteVertexArrays");
    ok &= load(lookup, g.bindVertexArray, "glBindVertexArray");
    ok &= load(lookup, g.vertexAttribPointer, "glVertexAttribPointer");
    ok &= load(lookup, g.enableVertexAttribArray, "glEnableVertexAttribArray");
    return ok;
}

void resetState() {
    st = State();
    for (Stack* s : {&st.modelview, &st.projection, &st.texture}) s->m[0] = kIdentity;
    st.modelview.limit = kModelviewDepth;
    st.textures.reserve(64);
    block.clear();
    block.reserve(1u << 14);
    batch.clear();
    batch.reserve(kBatchVertices + 1024);
    indices.clear();
    indices.reserve(2 * kBatchVertices);
    batchUses = 0;
}

}  // namespace

bool init(ProcLookup lookup) {
    if (!loadAll(lookup)) return false;
    resetState();
    // The variant with everything, which any batch can fall back on, is built now
    // so that a GLES that cannot build the shader is known at once.
    if (programFor(kVariants - 1) == 0) return false;
    GLint alphaBits = 0;
    gles.getIntegerv(GL_ALPHA_BITS, &alphaBits);
    st.shareBlending = alphaBits == 0;
    gles.genVertexArrays(1, &vertexArray);
    gles.bindVertexArray(vertexArray);
    gles.genBuffers(1, &vertexBuffer);
    gles.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gles.genBuffers(1, &indexBuffer);
    gles.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);  // part of the vertex array's state
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const GLint sizes[] = {4, 4, 2, 4, 4};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        gles.enableVertexAttribArray(i);
        gles.vertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<std::size_t>(sizes[i]) * sizeof(float);
    }
    // GLES starts with the viewport on the surface; GL 1.x reports the same.
    gles.getIntegerv(GL_VIEWPORT, st.viewport.data());
    st.scissor = st.viewport;
    return true;
}

void shutdown() {
    for (GLuint& p : programs) {
        if (p != 0) gles.deleteProgram(p);
        p = 0;
    }
    if (vertexBuffer != 0) gles.deleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) gles.deleteBuffers(1, &indexBuffer);
    if (vertexArray != 0) gles.deleteVertexArrays(1, &vertexArray);
    vertexBuffer = indexBuffer = vertexArray = 0;
    programInUse = kVariants;
    resetState();
}

void flush() {
    if (indices.empty()) {
        batch.clear();
        return;
    }
    unsigned key = st.unitsInBatch | batchUses;
    if (programFor(key) == 0) key = kVariants - 1;
    if (key != programInUse) {
        gles.useProgram(programs[key]);
        programInUse = key;
    }
    gles.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)), batch.data(),
                    GL_STREAM_DRAW);
    gles.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                    GL_STREAM_DRAW);
    gles.drawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++counts.drawCalls;
    batch.clear();
    indices.clear();
    st.unitsInBatch = 0;
    batchUses = 0;
}

Stats stats() { return counts; }
void resetStats() { counts = Stats(); }

void multiplyCurrent(const Mat4& m) {
    Mat4& top = currentStack().top();
    top = multiply(top, m);
    matrixChanged();
}

void uploadLevel(int level, int width, int height, TexelFormat format, const unsigned char* bytes) {
    GLenum f = GL_RGBA;
    if (format == TexelFormat::Rgb) f = GL_RGB;
    if (format == TexelFormat::Alpha) f = GL_ALPHA;
    if (st.boundTexture == 0) return;
    const int unit = unitOf(st.boundTexture);
    flushIfSampled(unit);
    activate(unit);
    if (st.boundTexture >= st.textures.size()) st.textures.resize(st.boundTexture + 1);
    st.textures[st.boundTexture].format = format;
    gles.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gles.texImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(f), width, height, 0, f, GL_UNSIGNED_BYTE, bytes);
    gles.pixelStorei(GL_UNPACK_ALIGNMENT, st.unpackAlignment);
}

}  // namespace gl1

using namespace gl1;

// ------------------------------------------------------------------ GL 1.x
extern "C" {

void glBegin(GLenum mode) {
    if (st.insideBegin || mode > GL_POLYGON) {
        setError(st.insideBegin ? GL_INVALID_OPERATION : GL_INVALID_ENUM);
        return;
    }
    st.insideBegin = true;
    st.primitive = mode;
    block.clear();
}

void glEnd() {
    if (!st.insideBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    st.insideBegin = false;
    // With rasterizing off nothing a block makes is ever seen.
    if (!st.discard) emitBlock();
    block.clear();
    if (batch.size() >= kBatchVertices || indices.size() >= 2 * kBatchVertices) flush();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { addVertex(x, y, z); }
void glVertex2f(GLfloat x, GLfloat y) { addVertex(x, y, 0); }

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { st.color = {r, g, b, a}; }
void glTexCoord2f(GLfloat s, GLfloat t) { st.texCoord = {s, t}; }

void glEnable(GLenum cap) { setCap(cap, true); }
void glDisable(GLenum cap) { setCap(cap, false); }

GLboolean glIsEnabled(GLenum cap) {
    const bool* flag = capFlag(cap);
    if (flag == nullptr) {
        setError(GL_INVALID_ENUM);
        return GL_FALSE;
    }
    return *flag ? GL_TRUE : GL_FALSE;
}

// GLES gets the function when it blends as the caller asked (at once, or when blending goes on).
void glBlendFunc(GLenum src, GLenum dst) {
    if (!outsideBegin()) return;
    st.blendSrc = src, st.blendDst = dst;
    applyBlend();
}

void glDepthMask(GLboolean flag) {
    if (!outsideBegin()) return;
    const bool on = flag != GL_FALSE;
    if (on != st.depthMask) flush();
    st.depthMask = on;
    gles.depthMask(flag);
}

void glPointSize(GLfloat size) {
    if (outsideBegin()) st.pointSize = size;
}

void glLineWidth(GLfloat width) {
    if (outsideBegin()) st.lineWidth = width;
}

// GLES has no smoothing hints; the layer's smoothing is the same at every hint.
void glHint(GLenum target, GLenum mode) {
    if (target == GL_POINT_SMOOTH_HINT) st.pointSmoothHint = mode;
    if (target == GL_LINE_SMOOTH_HINT) st.lineSmoothHint = mode;
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    st.clearColor = {clamp01(r), clamp01(g), clamp01(b), clamp01(a)};
    gles.clearColor(r, g, b, a);
}

void glClear(GLbitfield mask) {
    if (!outsideBegin()) return;
    flush();
    gles.clear(mask);
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (!outsideBegin()) return;
    // Points and lines already batched were shaped in the old viewport's pixels.
    flush();
    st.viewport = {x, y, w, h};
    gles.viewport(x, y, w, h);
}

void glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (!outsideBegin()) return;
    if (st.scissor != std::array<int, 4>{x, y, w, h}) flush();
    st.scissor = {x, y, w, h};
    gles.scissor(x, y, w, h);
}

void glMatrixMode(GLenum mode) {
    if (!outsideBegin()) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        setError(GL_INVALID_ENUM);
        return;
    }
    st.matrixMode = mode;
}

void glLoadIdentity() {
    if (!outsideBegin()) return;
    currentStack().top() = kIdentity;
    matrixChanged();
}

void glPushMatrix() {
    if (!outsideBegin()) return;
    Stack& s = currentStack();
    if (s.depth >= s.limit) {
        setError(GL_STACK_OVERFLOW);
        return;
    }
    s.m[static_cast<std::size_t>(s.depth)] = s.top();
    ++s.depth;
}

void glPopMatrix() {
    if (!outsideBegin()) return;
    Stack& s = currentStack();
    if (s.depth <= 1) {
        setError(GL_STACK_UNDERFLOW);
        return;
    }
    --s.depth;
    matrixChanged();
}

void glLoadMatrixf(const GLfloat* m) {
    if (!outsideBegin()) return;
    std::copy(m, m + 16, currentStack().top().begin());
    matrixChanged();
}

void glMultMatrixf(const GLfloat* m) {
    if (!outsideBegin()) return;
    Mat4 f;
    std::copy(m, m + 16, f.begin());
    multiplyCurrent(f);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (!outsideBegin()) return;
    multiplyCurrent(translationMatrix(x, y, z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    if (!outsideBegin()) return;
    multiplyCurrent(scaleMatrix(x, y, z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (!outsideBegin()) return;
    // A zero axis changes nothing, and starts no new batch.
    if (std::sqrt(x * x + y * y + z * z) <= 0) return;
    multiplyCurrent(rotationMatrix(angle, x, y, z));
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    if (!outsideBegin()) return;
    multiplyCurrent(orthoMatrix(l, r, b, t, n, f));
}

// llvmpipe's ranges for smooth points and lines, which the frames are compared with.
void glGetFloatv(GLenum pname, GLfloat* p) {
    switch (pname) {
        case GL_MODELVIEW_MATRIX: std::copy(st.modelview.top().begin(), st.modelview.top().end(), p); break;
        case GL_PROJECTION_MATRIX: std::copy(st.projection.top().begin(), st.projection.top().end(), p); break;
        case GL_TEXTURE_MATRIX: std::copy(st.texture.top().begin(), st.texture.top().end(), p); break;
        case GL_CURRENT_COLOR: std::copy(st.color.begin(), st.color.end(), p); break;
        case GL_COLOR_CLEAR_VALUE: std::copy(st.clearColor.begin(), st.clearColor.end(), p); break;
        case GL_CURRENT_TEXTURE_COORDS: p[0] = st.texCoord[0], p[1] = st.texCoord[1], p[2] = 0, p[3] = 1; break;
        case GL_POINT_SIZE: p[0] = st.pointSize; break;
        case GL_LINE_WIDTH: p[0] = st.lineWidth; break;
        case GL_SMOOTH_POINT_SIZE_RANGE: p[0] = 1, p[1] = 255; break;
        case GL_SMOOTH_LINE_WIDTH_RANGE: p[0] = 1, p[1] = 255; break;
        default: setError(GL_INVALID_ENUM); break;
    }
}

void glGetIntegerv(GLenum pname, GLint* p) {
    switch (pname) {
        case GL_MATRIX_MODE: p[0] = static_cast<GLint>(st.matrixMode); break;
        case GL_TEXTURE_BINDING_2D: p[0] = static_cast<GLint>(st.boundTexture); break;
        case GL_BLEND_SRC: p[0] = static_cast<GLint>(st.blendSrc); break;
        case GL_BLEND_DST: p[0] = static_cast<GLint>(st.blendDst); break;
        case GL_VIEWPORT: std::copy(st.viewport.begin(), st.viewport.end(), p); break;
        case GL_SCISSOR_BOX: std::copy(st.scissor.begin(), st.scissor.end(), p); break;
        case GL_MODELVIEW_STACK_DEPTH: p[0] = st.modelview.depth; break;
        case GL_PROJECTION_STACK_DEPTH: p[0] = st.projection.depth; break;
        case GL_TEXTURE_STACK_DEPTH: p[0] = st.texture.depth; break;
        case GL_PACK_ALIGNMENT: p[0] = st.packAlignment; break;
        case GL_UNPACK_ALIGNMENT: p[0] = st.unpackAlignment; break;
        // Limits of the GLES underneath.
        case GL_MAX_VIEWPORT_DIMS:
        case GL_MAX_RENDERBUFFER_SIZE:
        case GL_MAX_TEXTURE_SIZE: gles.getIntegerv(pname, p); break;
        default: setError(GL_INVALID_ENUM); break;
    }
}

void glGetBooleanv(GLenum pname, GLboolean* p) {
    switch (pname) {
        case GL_DEPTH_WRITEMASK: p[0] = st.depthMask ? GL_TRUE : GL_FALSE; break;
        default: setError(GL_INVALID_ENUM); break;
    }
}

GLenum glGetError() {
    const GLenum own = st.error;
    st.error = GL_NO_ERROR;
    const GLenum below = gles.getError();
    return own != GL_NO_ERROR ? own : below;
}

void glFinish() {
    flush();
    gles.finish();
}

void glFlush() { flush(); }

void glGenTextures(GLsizei n, GLuint* names) {
    gles.genTextures(n, names);
    for (GLsizei i = 0; i < n; ++i) {
        if (names[i] >= st.textures.size()) st.textures.resize(names[i] + 1);
        st.textures[names[i]] = TextureInfo();
    }
}

// A texture already in a unit stays there; another goes to the unit bound
// longest ago among those the batch does not sample (all sampled: the batch is
// drawn first). Texture 0 is GL 1.x's default texture, which the demo never
// draws with: binding it only turns texturing off for what follows.
void glBindTexture(GLenum target, GLuint name) {
    if (!outsideBegin()) return;
    st.boundTexture = name;
    if (name == 0) return;
    int unit = unitOf(name);
    if (unit < 0) {
        if (st.unitsInBatch == (1u << kTextureUnits) - 1) flush();
        for (int u = 0; u < kTextureUnits; ++u) {
            const bool free = (st.unitsInBatch & (1u << u)) == 0;
            if (free && (unit < 0 || st.unitUsed[static_cast<std::size_t>(u)] < st.unitUsed[static_cast<std::size_t>(unit)])) {
                unit = u;
            }
        }
        activate(unit);
        gles.bindTexture(target, name);
        st.unitTexture[static_cast<std::size_t>(unit)] = name;
    } else {
        activate(unit);
    }
    st.unitUsed[static_cast<std::size_t>(unit)] = ++st.binds;
}

// GL_CLAMP's border texels are GL 1.x only; clamping to the edge is what the
// demo's clamped textures (whose edges are transparent) look like.
void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (!outsideBegin() || st.boundTexture == 0) return;
    const int unit = unitOf(st.boundTexture);
    flushIfSampled(unit);
    activate(unit);
    if ((pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T) && param == GL_CLAMP) param = GL_CLAMP_TO_EDGE;
    gles.texParameteri(target, pname, param);
}

void glPixelStorei(GLenum pname, GLint param) {
    if (pname == GL_PACK_ALIGNMENT) {
        st.packAlignment = param;
    } else if (pname == GL_UNPACK_ALIGNMENT) {
        st.unpackAlignment = param;
        gles.pixelStorei(pname, param);
    } else {
        setError(GL_INVALID_ENUM);
    }
}

// GLES reads RGBA bytes; other layouts are packed from those here, with the
// caller's row alignment.
void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
    flush();
    if (type != GL_UNSIGNED_BYTE || (format != GL_RGBA && format != GL_RGB && format != GL_ALPHA) || w < 0 || h < 0) {
        setError(GL_INVALID_ENUM);
        return;
    }
    const auto width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);
    readback.resize(width * height * 4);
    gles.pixelStorei(GL_PACK_ALIGNMENT, 4);
    gles.readPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readback.data());
    const std::size_t channels = format == GL_RGBA ? 4 : (format == GL_RGB ? 3 : 1);
    const auto align = static_cast<std::size_t>(std::max(1, st.packAlignment));
    const std::size_t rowBytes = (width * channels + align - 1) / align * align;
    auto* out = static_cast<unsigned char*>(pixels);
    for (std::size_t row = 0; row < height; ++row) {
        const unsigned char* from = readback.data() + row * width * 4;
        unsigned char* to = out + row * rowBytes;
        for (std::size_t i = 0; i < width; ++i) {
            if (format == GL_ALPHA) {
                to[i] = from[i * 4 + 3];
            } else {
                std::memcpy(to + i * channels, from + i * 4, channels);
            }
        }
    }
}

}  // extern "C"
