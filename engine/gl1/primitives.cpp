// The primitives: the vertices of a glBegin block transformed as they arrive,
// and at glEnd turned into triangles of the batch, points and lines shaped in
// window space as llvmpipe rasterizes them.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/gl1/state.h"

namespace gl1 {

namespace {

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


}  // namespace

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

}  // namespace gl1
