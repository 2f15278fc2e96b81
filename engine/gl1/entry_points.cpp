// The GL 1.x entry points: each checks the call, keeps what GL 1.x keeps, and
// draws the batch first where the change affects drawing (see state.h for where
// the rest of the work is).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gl1/state.h"

namespace {

// The RGBA rows glReadPixels reads from GLES, before they are packed.
std::vector<unsigned char> readback;

}  // namespace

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
