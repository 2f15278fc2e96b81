// The layer's state and matrices: the matrix stacks, the capabilities and the
// blending GLES is given for them, the texture units, and a fresh context's state.
#include <cstddef>

#include "engine/gl1/state.h"

namespace gl1 {

// Holds the layer's shared state and keeps GLES in step with it. The caller's settings sit in st
// beside a record of what GLES was last given, so a call that changes nothing can be skipped.
// Where a change would alter how waiting triangles look, flush draws them first and GLES is
// changed afterwards. resetState puts the record back to GLES's defaults without calling GLES, so
// it belongs with a fresh context.
State st;
std::vector<Point> block;
std::vector<Vertex> batch;
std::vector<GLuint> indices;
Stats counts;
unsigned batchUses = 0;

void setError(GLenum e) {
    if (st.error == GL_NO_ERROR) st.error = e;
}

// Matrices are column-major: row r, column c is at c * 4 + r, so the entry at row 0, column 3 is
// r[12] = a[0]*b[12] + a[4]*b[13] + a[8]*b[14] + a[12]*b[15]. The result is built apart from the
// inputs, so either may be the matrix being replaced.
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

// Needs no flush, as vertices in the batch are already transformed. The texture matrix is not part
// of mvp, so it only updates its own flag, by exact comparison.
void matrixChanged() {
    if (st.matrixMode == GL_TEXTURE) {
        st.textureMatrixIdentity = st.texture.top() == kIdentity;
    } else {
        st.mvpDirty = true;
    }
}

bool outsideBegin() {
    if (!st.insideBegin) return true;
    setError(GL_INVALID_OPERATION);
    return false;
}

// Name 0 matches an empty unit, so callers rule it out first.
int unitOf(GLuint name) {
    for (int u = 0; u < kTextureUnits; ++u) {
        if (st.unitTexture[static_cast<std::size_t>(u)] == name) return u;
    }
    return -1;
}

// Takes a real unit, 0 to 3; the -1 of unitOf must not reach it.
void activate(int unit) {
    if (unit == st.activeUnit) return;
    gles.activeTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    st.activeUnit = unit;
}

void flushIfSampled(int unit) {
    // Testing for -1 first keeps the shift valid. Unit 2 tests bit 4 of unitsInBatch.
    if (unit >= 0 && (st.unitsInBatch & (1u << unit)) != 0) flush();
}

namespace {

// The capabilities passed on to GLES; texturing and smoothing are absent because the fragment
// stage does them.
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

}  // namespace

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
        // With sharing on, going from (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) to (SRC_ALPHA, ONE) wants
        // Shared both times, so the function returns below without a draw.
        if (st.blend && sharedMode(st.blendSrc, st.blendDst) != BlendNone) want = GlesBlend::Shared;
        if (!st.blend && st.glesBlend == GlesBlend::Shared) want = GlesBlend::Shared;
    }
    const GLenum src = want == GlesBlend::Shared ? GL_ONE : st.blendSrc;
    const GLenum dst = want == GlesBlend::Shared ? GL_ONE_MINUS_SRC_ALPHA : st.blendDst;
    // With blending off the function has no effect, so a difference is left until blending is next
    // enabled.
    const bool newFunction = want != GlesBlend::Off && (src != st.glesSrc || dst != st.glesDst);
    if (want == st.glesBlend && !newFunction) return;
    // The waiting triangles need the old blending, so they are drawn before GLES is touched.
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
    // GL_BLEND is left to applyBlend, since GLES blending may have to stay enabled after the
    // caller turns it off.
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

void resetState() {
    st = State();
    // Each stack starts at depth 1, so its bottom matrix is the one that must be valid.
    for (Stack* s : {&st.modelview, &st.projection, &st.texture}) s->m[0] = kIdentity;
    st.modelview.limit = kModelviewDepth;
    st.textures.reserve(64);
    block.clear();
    block.reserve(1u << 14);
    batch.clear();
    // The extra 1024 gives room to pass the batch limit somewhat without a reallocation.
    batch.reserve(kBatchVertices + 1024);
    indices.clear();
    indices.reserve(2 * kBatchVertices);
    batchUses = 0;
}

Stats stats() { return counts; }
void resetStats() { counts = Stats(); }

void multiplyCurrent(const Mat4& m) {
    Mat4& top = currentStack().top();
    // The new matrix goes on the right, so it acts on a vertex before the ones already there, as
    // in GL.
    top = multiply(top, m);
    matrixChanged();
}

void uploadLevel(int level, int width, int height, TexelFormat format, const unsigned char* bytes) {
    GLenum f = GL_RGBA;
    if (format == TexelFormat::Rgb) f = GL_RGB;
    if (format == TexelFormat::Alpha) f = GL_ALPHA;
    // Without a bound texture nothing is uploaded and no error is recorded.
    if (st.boundTexture == 0) return;
    const int unit = unitOf(st.boundTexture);
    // Triangles already waiting must be drawn with the old texels. The upload then goes to the
    // active unit, so the texture's own unit is selected before it; this relies on the bound
    // texture being in one of the units.
    flushIfSampled(unit);
    activate(unit);
    // The vector is indexed by texture name, so name 70 needs 71 entries.
    if (st.boundTexture >= st.textures.size()) st.textures.resize(st.boundTexture + 1);
    st.textures[st.boundTexture].format = format;
    // Rows are tightly packed: an RGB row 5 texels wide is 15 bytes, and an alignment of 4 would
    // step 16. The caller's alignment is put back after the upload.
    gles.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gles.texImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(f), width, height, 0, f, GL_UNSIGNED_BYTE, bytes);
    gles.pixelStorei(GL_UNPACK_ALIGNMENT, st.unpackAlignment);
}

}  // namespace gl1
