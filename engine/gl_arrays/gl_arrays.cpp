// The native program's GL entry points over Mesa: glBegin/glEnd blocks reach
// Mesa as vertex arrays, every other call goes on to Mesa as it was made.
//
// Mesa's own immediate mode keeps its vertices in one 512 KiB buffer whose
// fill level carries over from frame to frame, and where that buffer wraps
// decides how llvmpipe cuts a primitive (docs/architecture.md, "Vertices as
// arrays"): a frame then depended on every frame drawn before it. Here the
// blocks are collected in a buffer of our own that starts empty at every
// flush, and each flush hands them to Mesa as arrays (from a buffer object of
// ours), which bypass Mesa's immediate-mode buffer. Nothing below depends on anything but the calls since the last
// flush.
//
// The collection follows Mesa's immediate mode where it decides pixels:
// - A flush happens where Mesa flushes: at every other GL call (a state
//   change must see the vertices before it drawn), when a colour or texture
//   coordinate first arrives after vertices without one, and when the buffer
//   is full.
// - A colour (or texture coordinate) is a per-vertex array only where Mesa's
//   vertices carry one; where they do not, Mesa uses the current value as a
//   constant, and so do we (interpolating equal values is not exact).
// - Consecutive blocks of one list mode (points, lines, triangles, quads)
//   become one draw, as Mesa merges them; strips, loops and fans stay one
//   draw each, and the draws of one mode in a row go to Mesa in one
//   glMultiDrawArrays (Mesa too hands llvmpipe each block as a draw of its
//   own). A quad strip goes as the very triangles Mesa makes of it, drawn by
//   indices into its vertices as they stand, and quads right after triangles
//   join them the same way, so the rising city's cubes (quad strips between
//   quads) cost one call, not one per block, and each vertex is shaded once,
//   as in the strip; the frames are the same bit for bit as with the strips
//   and quads as given.
// Nothing is allocated: the buffers are static; a block larger than the
// buffer is drawn in pieces, each starting with the vertices its primitive
// needs from the piece before (as Mesa's own buffer does when it wraps).
#include "engine/gl_arrays/gl_arrays.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// GLVND's GL library, which dispatches to Mesa under the SDL display (GLX or
// EGL) and the headless capture alike; GLU links it too.
void* glLibrary() {
    static void* library = [] {
        void* l = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!l) {
            std::fprintf(stderr, "nimbus-vale: cannot load the GL library: %s\n", dlerror());
            std::exit(1);
        }
        return l;
    }();
    return library;
}

template <class F>
F resolve(const char* name) {
    void* f = dlsym(glLibrary(), name);
    if (!f) {
        std::fprintf(stderr, "nimbus-vale: the GL library has no %s\n", name);
        std::exit(1);
    }
    F out;
    std::memcpy(&out, &f, sizeof out);
    return out;
}

// Mesa's entry points, looked up once (the GL library is loaded with the program).
#define NV_REAL(ret, name, params) ret(*real_##name) params = nullptr;
#define NV_FORWARD_LIST(X)                                                                                     \
    X(void, glBindTexture, (GLenum, GLuint))                                                                  \
    X(void, glBlendFunc, (GLenum, GLenum))                                                                    \
    X(void, glClear, (GLbitfield))                                                                            \
    X(void, glClearColor, (GLclampf, GLclampf, GLclampf, GLclampf))                                           \
    X(void, glDepthMask, (GLboolean))                                                                         \
    X(void, glDisable, (GLenum))                                                                              \
    X(void, glEnable, (GLenum))                                                                               \
    X(void, glFinish, ())                                                                                     \
    X(void, glFlush, ())                                                                                      \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                                \
    X(void, glHint, (GLenum, GLenum))                                                                         \
    X(void, glLineWidth, (GLfloat))                                                                           \
    X(void, glLoadIdentity, ())                                                                               \
    X(void, glLoadMatrixf, (const GLfloat*))                                                                  \
    X(void, glMatrixMode, (GLenum))                                                                           \
    X(void, glMultMatrixd, (const GLdouble*))                                                                 \
    X(void, glMultMatrixf, (const GLfloat*))                                                                  \
    X(void, glOrtho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                            \
    X(void, glPixelStorei, (GLenum, GLint))                                                                   \
    X(void, glPointSize, (GLfloat))                                                                           \
    X(void, glPolygonMode, (GLenum, GLenum))                                                                  \
    X(void, glPopAttrib, ())                                                                                  \
    X(void, glPopMatrix, ())                                                                                  \
    X(void, glPushAttrib, (GLbitfield))                                                                       \
    X(void, glPushMatrix, ())                                                                                 \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*))                          \
    X(void, glRotatef, (GLfloat, GLfloat, GLfloat, GLfloat))                                                  \
    X(void, glScalef, (GLfloat, GLfloat, GLfloat))                                                            \
    X(void, glScissor, (GLint, GLint, GLsizei, GLsizei))                                                      \
    X(void, glTexImage1D, (GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum, const GLvoid*))              \
    X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*))     \
    X(void, glTexImage3D,                                                                                      \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*))                \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                                         \
    X(void, glTranslated, (GLdouble, GLdouble, GLdouble))                                                     \
    X(void, glTranslatef, (GLfloat, GLfloat, GLfloat))                                                        \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                                     \
    X(void, glGenQueries, (GLsizei, GLuint*))                                                                 \
    X(void, glDeleteQueries, (GLsizei, const GLuint*))                                                        \
    X(void, glBeginQuery, (GLenum, GLuint))                                                                   \
    X(void, glEndQuery, (GLenum))                                                                             \
    X(void, glBeginConditionalRender, (GLuint, GLenum))                                                       \
    X(void, glEndConditionalRender, ())
// Reads: they see the current colour and texture coordinate, so those reach Mesa first.
#define NV_READ_LIST(X)                                                                                        \
    X(void, glGetBooleanv, (GLenum, GLboolean*))                                                              \
    X(void, glGetFloatv, (GLenum, GLfloat*))                                                                  \
    X(void, glGetIntegerv, (GLenum, GLint*))                                                                  \
    X(void, glGetTexLevelParameteriv, (GLenum, GLint, GLenum, GLint*))                                        \
    X(void, glGetTexImage, (GLenum, GLint, GLenum, GLenum, GLvoid*))                                          \
    X(GLenum, glGetError, ())                                                                                 \
    X(const GLubyte*, glGetString, (GLenum))                                                                  \
    X(GLboolean, glIsEnabled, (GLenum))
// What the arrays themselves need.
#define NV_OWN_LIST(X)                                                                                         \
    X(void, glColor4f, (GLfloat, GLfloat, GLfloat, GLfloat))                                                  \
    X(void, glTexCoord2f, (GLfloat, GLfloat))                                                                 \
    X(void, glVertexPointer, (GLint, GLenum, GLsizei, const GLvoid*))                                         \
    X(void, glColorPointer, (GLint, GLenum, GLsizei, const GLvoid*))                                          \
    X(void, glTexCoordPointer, (GLint, GLenum, GLsizei, const GLvoid*))                                       \
    X(void, glEnableClientState, (GLenum))                                                                    \
    X(void, glDisableClientState, (GLenum))                                                                   \
    X(void, glDrawArrays, (GLenum, GLint, GLsizei))                                                           \
    X(void, glMultiDrawArrays, (GLenum, const GLint*, const GLsizei*, GLsizei))                              \
    X(void, glDrawElements, (GLenum, GLsizei, GLenum, const GLvoid*))                                         \
    X(void, glMultiDrawElements, (GLenum, const GLsizei*, GLenum, const GLvoid* const*, GLsizei))             \
    X(void, glGenBuffers, (GLsizei, GLuint*))                                                                 \
    X(void, glBindBuffer, (GLenum, GLuint))                                                                   \
    X(void, glBufferData, (GLenum, GLsizeiptr, const GLvoid*, GLenum))                                        \
    X(void, glBufferStorage, (GLenum, GLsizeiptr, const GLvoid*, GLbitfield))                                 \
    X(GLvoid*, glMapBufferRange, (GLenum, GLintptr, GLsizeiptr, GLbitfield))                                  \
    X(void, glBufferSubData, (GLenum, GLintptr, GLsizeiptr, const GLvoid*))                                   \
    X(GLsync, glFenceSync, (GLenum, GLbitfield))                                                              \
    X(GLenum, glClientWaitSync, (GLsync, GLbitfield, GLuint64))                                               \
    X(void, glDeleteSync, (GLsync))
// Mesa's own immediate mode, which the benchmark sets beside the arrays.
#define NV_IMMEDIATE_LIST(X)                                                                                   \
    X(void, glBegin, (GLenum))                                                                                \
    X(void, glEnd, ())                                                                                        \
    X(void, glVertex2f, (GLfloat, GLfloat))                                                                   \
    X(void, glVertex3f, (GLfloat, GLfloat, GLfloat))                                                          \
    X(void, glVertex2fv, (const GLfloat*))                                                                    \
    X(void, glVertex3fv, (const GLfloat*))                                                                    \
    X(void, glColor3f, (GLfloat, GLfloat, GLfloat))

NV_FORWARD_LIST(NV_REAL)
NV_READ_LIST(NV_REAL)
NV_OWN_LIST(NV_REAL)
NV_IMMEDIATE_LIST(NV_REAL)

#define NV_RESOLVE(ret, name, params) real_##name = resolve<decltype(real_##name)>(#name);
__attribute__((constructor)) void resolveAll() {
    NV_FORWARD_LIST(NV_RESOLVE)
    NV_READ_LIST(NV_RESOLVE)
    NV_OWN_LIST(NV_RESOLVE)
    NV_IMMEDIATE_LIST(NV_RESOLVE)
    // llvmpipe allocates and frees a vertex buffer of a few hundred KiB at
    // every draw. When that block is the top of the heap, glibc hands the top
    // back to the kernel at the free and faults it in again at the next draw:
    // with a draw per small flush, the windows of many small blocks spent
    // half their frame in the kernel (6 times the brk calls and page faults of
    // Mesa's immediate mode, whose flushes draw less often). A high trim
    // threshold keeps the heap's top for the next draw.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// Each attribute has an array of its own, vertex i at index i of each, so a
// block writes (and Mesa reads) only the attributes its vertices carry: the
// star burst's 30 000 points are 12 bytes each, not 36.
struct Position {
    GLfloat v[3];
};
struct Colour {
    GLfloat v[4];
};
struct TexCoord {
    GLfloat v[2];
};
static_assert(sizeof(Position) == 12 && sizeof(Colour) == 16 && sizeof(TexCoord) == 8, "tightly packed arrays");

// One vertex with all its attributes: a cut block's shared vertices, kept
// whole because the next piece may carry more attributes than this one.
struct Vertex {
    Position position;
    Colour colour;
    TexCoord texCoord;
};

struct Arrays {
    Position* position = nullptr;
    Colour* colour = nullptr;
    TexCoord* texCoord = nullptr;
};

// 4.5 MB: far more than the demo's blocks between two flushes (Mesa's own
// limit of 64 draws a flush comes first).
// (Its test builds it with a few vertices, to draw blocks in pieces.)
#ifndef NV_GL_ARRAYS_VERTICES
#define NV_GL_ARRAYS_VERTICES (1 << 17)
#endif
constexpr GLsizei kVertexCapacity = NV_GL_ARRAYS_VERTICES;
// Mesa draws its vertices once it holds this many separate draws.
constexpr int kDrawCapacity = 64;

// A quad is drawn as two triangles by six indices; a collection's blocks
// have at most three indices a vertex (a quad strip's), and a triangle list
// drawn with indices one a vertex.
constexpr GLsizei kIndexCapacity = 3 * kVertexCapacity;

struct Draw {
    GLenum mode;      // as drawn
    GLenum joinMode;  // as the block was given, for Mesa's rule of which blocks join
    GLint first;      // its vertices in the collection
    GLsizei count;
    bool mergeable;   // a list mode Mesa would join the next block of the same mode to
    GLsizei indexFirst;  // its indices, when drawn by them (indexCount > 0)
    GLsizei indexCount;
};

struct Collected {
    // Where the vertices go: straight into the buffer object the draws read
    // (below), or into the spare arrays when GL gives no mapping.
    Arrays to;
    Position sparePosition[kVertexCapacity];
    Colour spareColour[kVertexCapacity];
    TexCoord spareTexCoord[kVertexCapacity];
    GLsizei used = 0;
    Draw draws[kDrawCapacity];
    int drawCount = 0;
    GLint firsts[kDrawCapacity];
    GLsizei counts[kDrawCapacity];
    // Indices into the ring half (vertex numbers there), for the quads and
    // quad strips drawn as triangles.
    GLuint indices[kIndexCapacity];
    GLsizei indexUsed = 0;
    const GLvoid* indexStarts[kDrawCapacity];

    // The open block.
    bool inBlock = false;
    GLenum mode = GL_POINTS;
    GLsizei start = 0;
    bool cut = false;       // drawn in pieces already (a wrap or an attribute's arrival)
    Vertex loopFirst = {};  // a cut line loop's first vertex, to close it at glEnd

    // The current attributes, and what Mesa holds as current.
    GLfloat colour[4] = {1, 1, 1, 1};
    GLfloat texCoord[2] = {0, 0};
    GLfloat glColour[4] = {1, 1, 1, 1};
    GLfloat glTexCoord[2] = {0, 0};

    // Which attributes Mesa's vertices would carry since its last flush.
    bool layoutPosition = false;
    bool layoutColour = false;
    bool layoutTexCoord = false;
};

Collected c;

// While on, the blocks go to Mesa's own immediate mode call by call, as they
// were made: the benchmark that times the two frame by frame in one process
// (bench/gl_bench.cpp, "arrays") turns it on and off between frames.
bool immediateMode = false;

void setMesaColour(const GLfloat* v) {
    if (std::memcmp(v, c.glColour, sizeof c.glColour) == 0) return;
    std::memcpy(c.glColour, v, sizeof c.glColour);
    real_glColor4f(v[0], v[1], v[2], v[3]);
}

void setMesaTexCoord(const GLfloat* v) {
    if (std::memcmp(v, c.glTexCoord, sizeof c.glTexCoord) == 0) return;
    std::memcpy(c.glTexCoord, v, sizeof c.glTexCoord);
    real_glTexCoord2f(v[0], v[1]);
}

// The arrays as Mesa has them: the buffer object and the pointers into it
// never change, so they are made once per context, and an array is switched
// on or off only when that changes. A context of its own (a display made
// anew) starts with every array off, which the first check finds.
struct ArrayState {
    bool colour = false;
    bool texCoord = false;
};
ArrayState arrays;

// The buffer object the draws read, and where the next flush's vertices go.
// Each half holds the arrays one after the other: kRingVertices positions,
// then as many colours, then as many texture coordinates.
constexpr GLint kRingVertices = 4 * kVertexCapacity;
constexpr std::size_t kColourOffset = sizeof(Position) * kRingVertices;
constexpr std::size_t kTexCoordOffset = kColourOffset + sizeof(Colour) * kRingVertices;
constexpr std::size_t kHalfBytes = kTexCoordOffset + sizeof(TexCoord) * kRingVertices;
struct Ring {
    GLuint buffers[2] = {};  // two halves, each written while the other may still be read
    GLsync fences[2] = {};   // when the draws that read a half are done
    int half = 0;
    GLint next = 0;    // where the next collection goes
    GLint base = 0;    // where the one being collected begins
    char* mapped[2] = {};  // each half's mapping, for good (null: GL gave none)
    GLsync frameFence = nullptr;  // after the last frame's flush: every draw before it
};
Ring ring;

void setArray(GLenum array, bool on, bool& state) {
    if (on == state) return;
    if (on)
        real_glEnableClientState(array);
    else
        real_glDisableClientState(array);
    state = on;
}

// The vertices are written where the draws read them, as Mesa's immediate
// mode does: into buffer objects of ours, a ring the collections follow each
// other in, each half mapped once for good (persistent and coherent, as Mesa
// maps its own immediate-mode buffer), so a flush is only its draws, with no
// mapping, flush of ranges or unmapping of its own. Each collection takes
// fresh room, so a draw still in flight keeps what it reads; when one half is
// full the other is taken, after a fence says the draws that read it are
// done. (Fresh storage at every turn, glBufferData with no data, tripled the
// page faults.) Arrays from client memory (uploaded anew at every draw) or
// one range rewritten each flush (which waits for the draws that read it)
// doubled the frame time of the windows with a thousand small blocks; a copy
// per flush cost the jellyfish's 240 000 vertices a fifth of its frame.
// Binds ring half HALF and points the arrays into it.
void useHalf(int half) {
    ring.half = half;
    real_glBindBuffer(GL_ARRAY_BUFFER, ring.buffers[half]);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const GLvoid*>(offset); };
    real_glVertexPointer(3, GL_FLOAT, sizeof(Position), at(0));
    real_glColorPointer(4, GL_FLOAT, sizeof(Colour), at(kColourOffset));
    real_glTexCoordPointer(2, GL_FLOAT, sizeof(TexCoord), at(kTexCoordOffset));
}

// Where a collection from vertex BASE on keeps each attribute, as byte offsets in its half.
std::size_t positionAt(GLint base) { return sizeof(Position) * static_cast<std::size_t>(base); }
std::size_t colourAt(GLint base) { return kColourOffset + sizeof(Colour) * static_cast<std::size_t>(base); }
std::size_t texCoordAt(GLint base) { return kTexCoordOffset + sizeof(TexCoord) * static_cast<std::size_t>(base); }

// Every draw so far is done (a glFinish, or the fence of the last frame's
// flush has passed): the ring starts again at its beginning. The next frame
// then writes where this one did, memory still in the caches, instead of
// walking through tens of megabytes, and a window of a few hundred thousand
// vertices a frame no longer turns to the other half (whose fence makes
// llvmpipe draw what it has binned so far) every frame or two.
void restartRing() {
    for (GLsync& fence : ring.fences) {
        if (fence) real_glDeleteSync(fence);
        fence = nullptr;
    }
    if (ring.frameFence) real_glDeleteSync(ring.frameFence);
    ring.frameFence = nullptr;
    ring.next = 0;
}

void acquireCollection() {
    if (c.to.position) return;
    if (!real_glIsEnabled(GL_VERTEX_ARRAY)) {
        // A context of its own (a display made anew) starts with every array off.
        real_glGenBuffers(2, ring.buffers);
        for (int half = 1; half >= 0; --half) {
            useHalf(half);
            const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
            const auto bytes = static_cast<GLsizeiptr>(kHalfBytes);
            // Dynamic too, so that the copy at each flush works on it should the mapping fail.
            real_glBufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, access | GL_DYNAMIC_STORAGE_BIT);
            ring.mapped[half] = static_cast<char*>(real_glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, access));
            // A GL without lasting storage (before 4.4): storage of the plain kind, written at each flush.
            if (!ring.mapped[half]) real_glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
            ring.fences[half] = nullptr;
        }
        ring.frameFence = nullptr;
        real_glEnableClientState(GL_VERTEX_ARRAY);
        arrays = ArrayState{};
        real_glDisableClientState(GL_COLOR_ARRAY);
        real_glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        ring.next = 0;
    }
    if (ring.frameFence) {
        const GLenum state = real_glClientWaitSync(ring.frameFence, 0, 0);
        if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) restartRing();
    }
    if (ring.next + kVertexCapacity > kRingVertices) {
        // This half is full: the other one, once the draws that read it are done.
        ring.fences[ring.half] = real_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        const int other = 1 - ring.half;
        if (ring.fences[other]) {
            real_glClientWaitSync(ring.fences[other], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
            real_glDeleteSync(ring.fences[other]);
            ring.fences[other] = nullptr;
        }
        useHalf(other);
        ring.next = 0;
    }
    ring.base = ring.next;
    if (char* bytes = ring.mapped[ring.half]) {
        c.to.position = reinterpret_cast<Position*>(bytes + positionAt(ring.base));
        c.to.colour = reinterpret_cast<Colour*>(bytes + colourAt(ring.base));
        c.to.texCoord = reinterpret_cast<TexCoord*>(bytes + texCoordAt(ring.base));
    } else {
        c.to = {c.sparePosition, c.spareColour, c.spareTexCoord};
    }
}

// Ends the collection at its first END vertices: in a mapped ring they are
// where the draws read them already (the mapping is coherent); otherwise they
// go to the buffer object, the colours and texture coordinates only where the
// draws read them. The next collection then needs acquiring.
void releaseCollection(GLint end) {
    if (!c.to.position) return;
    const std::size_t n = static_cast<std::size_t>(end);
    const auto offset = [](std::size_t at) { return static_cast<GLintptr>(at); };
    const auto size = [](std::size_t bytes) { return static_cast<GLsizeiptr>(bytes); };
    if (!ring.mapped[ring.half] && n > 0) {
        real_glBufferSubData(GL_ARRAY_BUFFER, offset(positionAt(ring.base)), size(sizeof(Position) * n),
                             c.sparePosition);
        if (c.layoutColour)
            real_glBufferSubData(GL_ARRAY_BUFFER, offset(colourAt(ring.base)), size(sizeof(Colour) * n),
                                 c.spareColour);
        if (c.layoutTexCoord)
            real_glBufferSubData(GL_ARRAY_BUFFER, offset(texCoordAt(ring.base)), size(sizeof(TexCoord) * n),
                                 c.spareTexCoord);
    }
    ring.next = ring.base + end;
    c.to = Arrays{};
}

// Hands the collected draws to Mesa: one call per run of one mode. An
// attribute the vertices do not carry is the current value, which every
// vertex of the collection had (a new value would have flushed them first).
void drawCollected() {
    if (c.drawCount == 0) {
        releaseCollection(0);
        return;
    }
    GLint end = 0;
    for (int i = 0; i < c.drawCount; ++i) end = std::max(end, c.draws[i].first + c.draws[i].count);
    const GLint base = ring.base;
    releaseCollection(end);
    setArray(GL_COLOR_ARRAY, c.layoutColour, arrays.colour);
    if (!c.layoutColour) setMesaColour(c.colour);
    setArray(GL_TEXTURE_COORD_ARRAY, c.layoutTexCoord, arrays.texCoord);
    if (!c.layoutTexCoord) setMesaTexCoord(c.texCoord);
    for (int i = 0; i < c.drawCount;) {
        const GLenum mode = c.draws[i].mode;
        int last = i;
        bool indexed = false;
        for (; last < c.drawCount && c.draws[last].mode == mode; ++last) {
            indexed = indexed || c.draws[last].indexCount > 0;
        }
        int n = 0;
        if (indexed) {
            // Triangles with quads among them: all by indices, in one call.
            for (; i < last; ++i, ++n) {
                Draw& d = c.draws[i];
                if (d.indexCount == 0) {
                    d.indexFirst = c.indexUsed;
                    d.indexCount = d.count;
                    for (GLsizei k = 0; k < d.count; ++k) {
                        c.indices[c.indexUsed++] = static_cast<GLuint>(base + d.first + k);
                    }
                }
                c.indexStarts[n] = c.indices + d.indexFirst;
                c.counts[n] = d.indexCount;
            }
            if (n == 1)
                real_glDrawElements(mode, c.counts[0], GL_UNSIGNED_INT, c.indexStarts[0]);
            else
                real_glMultiDrawElements(mode, c.counts, GL_UNSIGNED_INT, c.indexStarts, n);
            continue;
        }
        for (; i < last; ++i, ++n) {
            c.firsts[n] = base + c.draws[i].first;
            c.counts[n] = c.draws[i].count;
        }
        if (n == 1)
            real_glDrawArrays(mode, c.firsts[0], c.counts[0]);
        else
            real_glMultiDrawArrays(mode, c.firsts, c.counts, n);
    }
    c.drawCount = 0;
    c.indexUsed = 0;
}

void addDraw(GLenum mode, GLenum joinMode, GLint first, GLsizei count, bool mergeable, GLsizei indexFirst = 0,
             GLsizei indexCount = 0) {
    if (c.drawCount > 0) {
        Draw& last = c.draws[c.drawCount - 1];
        // (Blocks drawn by indices join only each other: their mode and the one they were given tell them apart.)
        if (mergeable && last.mergeable && last.mode == mode && last.joinMode == joinMode &&
            last.first + last.count == first && last.indexFirst + last.indexCount == indexFirst) {
            last.count += count;
            last.indexCount += indexCount;
            return;
        }
    }
    c.draws[c.drawCount++] = {mode, joinMode, first, count, mergeable, indexFirst, indexCount};
}

// Adds the indices of `quads` quads of the block from vertex START on, two
// triangles each: quad k's four vertices are START + stride·k and on, and
// `corners` picks the six of them. The vertices stay where they are, and
// llvmpipe shades each once, where writing the triangles out shaded a
// strip's vertices three times (the rising city's frame 6 % slower than
// Mesa's immediate mode).
void quadsAsTriangles(GLsizei start, GLsizei quads, GLsizei stride, const int (&corners)[6]) {
    const GLuint at = static_cast<GLuint>(ring.base + start);
    for (GLsizei k = 0; k < quads; ++k) {
        const GLuint q = at + static_cast<GLuint>(stride * k);
        for (const int corner : corners) c.indices[c.indexUsed++] = q + static_cast<GLuint>(corner);
    }
}

// Vertex I of the collection, every attribute; those its layout lacks are the current values.
Vertex collected(GLsizei i) {
    Vertex v;
    v.position = c.to.position[i];
    if (c.layoutColour)
        v.colour = c.to.colour[i];
    else
        std::memcpy(v.colour.v, c.colour, sizeof v.colour);
    if (c.layoutTexCoord)
        v.texCoord = c.to.texCoord[i];
    else
        std::memcpy(v.texCoord.v, c.texCoord, sizeof v.texCoord);
    return v;
}

// Writes every attribute of vertex I, whatever the layout: a carried vertex
// may be drawn with attributes its first piece did not carry.
void collect(GLsizei i, const Vertex& v) {
    c.to.position[i] = v.position;
    c.to.colour[i] = v.colour;
    c.to.texCoord[i] = v.texCoord;
}

// How many vertices a list mode's primitive takes (0: not a list mode).
GLsizei listStep(GLenum mode) {
    switch (mode) {
        case GL_POINTS: return 1;
        case GL_LINES: return 2;
        case GL_TRIANGLES: return 3;
        case GL_QUADS: return 4;
        default: return 0;
    }
}

// Draws what is collected, cutting the open block: its whole primitives so
// far are drawn, and the vertices its next primitive shares with them start
// the buffer again.
void flushCutting() {
    if (!c.inBlock) {
        drawCollected();
        c.used = 0;
        return;
    }
    const GLsizei n = c.used - c.start;
    Vertex carry[3];
    int carried = 0;
    GLsizei drawn = n;
    GLenum mode = c.mode;
    const auto b = [](GLsizei i) { return collected(c.start + i); };
    switch (c.mode) {
        case GL_POINTS:
        case GL_LINES:
        case GL_TRIANGLES:
        case GL_QUADS: {
            const GLsizei step = listStep(c.mode);
            drawn = n - n % step;
            for (GLsizei i = drawn; i < n; ++i) carry[carried++] = b(i);
            break;
        }
        case GL_LINE_LOOP:
            if (!c.cut && n > 0) c.loopFirst = b(0);
            mode = GL_LINE_STRIP;
            if (n > 0) carry[carried++] = b(n - 1);
            break;
        case GL_LINE_STRIP:
            if (n > 0) carry[carried++] = b(n - 1);
            break;
        case GL_TRIANGLE_STRIP:
            // An even number of triangles drawn keeps the next piece's facing.
            if (n >= 3 && (n - 2) % 2 == 1) drawn = n - 1;
            for (GLsizei i = drawn >= 2 ? drawn - 2 : 0; i < n; ++i) carry[carried++] = b(i);
            break;
        case GL_QUAD_STRIP:
            drawn = n - n % 2;
            for (GLsizei i = drawn >= 2 ? drawn - 2 : 0; i < n; ++i) carry[carried++] = b(i);
            break;
        default:  // GL_TRIANGLE_FAN, GL_POLYGON: the centre and the last vertex
            if (n >= 1) carry[carried++] = b(0);
            if (n >= 2) carry[carried++] = b(n - 1);
            break;
    }
    if (drawn > 0 && drawn >= (listStep(mode) ? listStep(mode) : 2)) addDraw(mode, mode, c.start, drawn, false);
    drawCollected();
    acquireCollection();
    for (int i = 0; i < carried; ++i) collect(i, carry[i]);
    c.start = 0;
    c.used = carried;
    if (carried < n) c.cut = true;
}

// A colour or texture coordinate Mesa's vertices do not carry yet: Mesa draws
// what it has and widens its vertices; outside a block, after more than eight
// vertices, it starts over with only the new attribute.
void widenLayout(bool& attribute) {
    const GLsizei pending = c.used;
    if (pending > 0) flushCutting();
    if (!c.inBlock && pending > 8) {
        c.layoutPosition = false;
        c.layoutColour = false;
        c.layoutTexCoord = false;
    }
    attribute = true;
}

// Before any other call: the vertices before it are drawn, and Mesa's
// vertices start over with nothing but a position.
inline void flushForCall() {
    if (c.to.position && !c.inBlock) {
        drawCollected();
        c.used = 0;
    }
    c.layoutPosition = false;
    c.layoutColour = false;
    c.layoutTexCoord = false;
}

void syncCurrent() {
    setMesaColour(c.colour);
    setMesaTexCoord(c.texCoord);
}

inline void emit(GLfloat x, GLfloat y, GLfloat z) {
    if (!c.inBlock) return;  // GL ignores a vertex outside a block
    if (c.used == kVertexCapacity) flushCutting();
    c.layoutPosition = true;
    const GLsizei i = c.used++;
    c.to.position[i] = {{x, y, z}};
    if (c.layoutColour) std::memcpy(c.to.colour[i].v, c.colour, sizeof c.colour);
    if (c.layoutTexCoord) std::memcpy(c.to.texCoord[i].v, c.texCoord, sizeof c.texCoord);
}

}  // namespace

extern "C" {

// The forwarding definitions, one per call: flush, then Mesa.
void glBindTexture(GLenum a, GLuint b) { flushForCall(); real_glBindTexture(a, b); }
void glBlendFunc(GLenum a, GLenum b) { flushForCall(); real_glBlendFunc(a, b); }
void glClear(GLbitfield a) { flushForCall(); real_glClear(a); }
void glClearColor(GLclampf a, GLclampf b, GLclampf d, GLclampf e) { flushForCall(); real_glClearColor(a, b, d, e); }
void glDepthMask(GLboolean a) { flushForCall(); real_glDepthMask(a); }
void glDisable(GLenum a) { flushForCall(); real_glDisable(a); }
void glEnable(GLenum a) { flushForCall(); real_glEnable(a); }
void glFinish() {
    flushForCall();
    real_glFinish();
    if (!c.inBlock && real_glIsEnabled(GL_VERTEX_ARRAY)) restartRing();
}
// A frame's end (the platform flushes before each swap): a fence tells the
// next collections when every draw before it is done.
void glFlush() {
    flushForCall();
    real_glFlush();
    if (!c.inBlock && !ring.frameFence && real_glIsEnabled(GL_VERTEX_ARRAY))
        ring.frameFence = real_glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}
void glGenTextures(GLsizei a, GLuint* b) { flushForCall(); real_glGenTextures(a, b); }
void glHint(GLenum a, GLenum b) { flushForCall(); real_glHint(a, b); }
void glLineWidth(GLfloat a) { flushForCall(); real_glLineWidth(a); }
void glLoadIdentity() { flushForCall(); real_glLoadIdentity(); }
void glLoadMatrixf(const GLfloat* a) { flushForCall(); real_glLoadMatrixf(a); }
void glMatrixMode(GLenum a) { flushForCall(); real_glMatrixMode(a); }
void glMultMatrixd(const GLdouble* a) { flushForCall(); real_glMultMatrixd(a); }
void glMultMatrixf(const GLfloat* a) { flushForCall(); real_glMultMatrixf(a); }
void glOrtho(GLdouble a, GLdouble b, GLdouble d, GLdouble e, GLdouble f, GLdouble g) {
    flushForCall();
    real_glOrtho(a, b, d, e, f, g);
}
void glPixelStorei(GLenum a, GLint b) { flushForCall(); real_glPixelStorei(a, b); }
void glPointSize(GLfloat a) { flushForCall(); real_glPointSize(a); }
void glPolygonMode(GLenum a, GLenum b) { flushForCall(); real_glPolygonMode(a, b); }
void glPopAttrib() { flushForCall(); real_glPopAttrib(); }
void glPopMatrix() { flushForCall(); real_glPopMatrix(); }
void glPushAttrib(GLbitfield a) { flushForCall(); syncCurrent(); real_glPushAttrib(a); }
void glPushMatrix() { flushForCall(); real_glPushMatrix(); }
void glReadPixels(GLint a, GLint b, GLsizei d, GLsizei e, GLenum f, GLenum g, GLvoid* h) {
    flushForCall();
    real_glReadPixels(a, b, d, e, f, g, h);
}
void glRotatef(GLfloat a, GLfloat b, GLfloat d, GLfloat e) { flushForCall(); real_glRotatef(a, b, d, e); }
void glScalef(GLfloat a, GLfloat b, GLfloat d) { flushForCall(); real_glScalef(a, b, d); }
void glScissor(GLint a, GLint b, GLsizei d, GLsizei e) { flushForCall(); real_glScissor(a, b, d, e); }
void glTexImage1D(GLenum a, GLint b, GLint d, GLsizei e, GLint f, GLenum g, GLenum h, const GLvoid* i) {
    flushForCall();
    real_glTexImage1D(a, b, d, e, f, g, h, i);
}
void glTexImage2D(GLenum a, GLint b, GLint d, GLsizei e, GLsizei f, GLint g, GLenum h, GLenum i, const GLvoid* j) {
    flushForCall();
    real_glTexImage2D(a, b, d, e, f, g, h, i, j);
}
void glTexImage3D(GLenum a, GLint b, GLint d, GLsizei e, GLsizei f, GLsizei g, GLint h, GLenum i, GLenum j,
                  const GLvoid* k) {
    flushForCall();
    real_glTexImage3D(a, b, d, e, f, g, h, i, j, k);
}
void glTexParameteri(GLenum a, GLenum b, GLint d) { flushForCall(); real_glTexParameteri(a, b, d); }
void glTranslated(GLdouble a, GLdouble b, GLdouble d) { flushForCall(); real_glTranslated(a, b, d); }
void glTranslatef(GLfloat a, GLfloat b, GLfloat d) { flushForCall(); real_glTranslatef(a, b, d); }
void glViewport(GLint a, GLint b, GLsizei d, GLsizei e) { flushForCall(); real_glViewport(a, b, d, e); }
void glGenQueries(GLsizei a, GLuint* b) { flushForCall(); real_glGenQueries(a, b); }
void glDeleteQueries(GLsizei a, const GLuint* b) { flushForCall(); real_glDeleteQueries(a, b); }
void glBeginQuery(GLenum a, GLuint b) { flushForCall(); real_glBeginQuery(a, b); }
void glEndQuery(GLenum a) { flushForCall(); real_glEndQuery(a); }
void glBeginConditionalRender(GLuint a, GLenum b) { flushForCall(); real_glBeginConditionalRender(a, b); }
void glEndConditionalRender() { flushForCall(); real_glEndConditionalRender(); }

void glGetBooleanv(GLenum a, GLboolean* b) { flushForCall(); syncCurrent(); real_glGetBooleanv(a, b); }
void glGetFloatv(GLenum a, GLfloat* b) { flushForCall(); syncCurrent(); real_glGetFloatv(a, b); }
void glGetIntegerv(GLenum a, GLint* b) { flushForCall(); syncCurrent(); real_glGetIntegerv(a, b); }
void glGetTexLevelParameteriv(GLenum a, GLint b, GLenum d, GLint* e) {
    flushForCall();
    real_glGetTexLevelParameteriv(a, b, d, e);
}
void glGetTexImage(GLenum a, GLint b, GLenum d, GLenum e, GLvoid* f) {
    flushForCall();
    real_glGetTexImage(a, b, d, e, f);
}
GLenum glGetError() { flushForCall(); return real_glGetError(); }
const GLubyte* glGetString(GLenum a) { flushForCall(); return real_glGetString(a); }
GLboolean glIsEnabled(GLenum a) { flushForCall(); return real_glIsEnabled(a); }

void glBegin(GLenum mode) {
    if (immediateMode) return real_glBegin(mode);
    if (c.inBlock) return;  // an error GL ignores
    // Attributes given since Mesa's last flush but no vertex: Mesa keeps them
    // as current values, not in its vertices.
    if ((c.layoutColour || c.layoutTexCoord) && !c.layoutPosition) {
        c.layoutColour = false;
        c.layoutTexCoord = false;
    }
    acquireCollection();
    c.inBlock = true;
    c.mode = mode;
    c.start = c.used;
    c.cut = false;
}

void glEnd() {
    if (immediateMode) return real_glEnd();
    if (!c.inBlock) return;
    GLenum mode = c.mode;
    if (mode == GL_LINE_LOOP && c.cut) {
        // Closed as a strip back to the first vertex.
        if (c.used == kVertexCapacity) flushCutting();
        collect(c.used++, c.loopFirst);
        mode = GL_LINE_STRIP;
    }
    c.inBlock = false;
    GLsizei n = c.used - c.start;
    if (!c.cut) {
        // Mesa's own conversions of the smallest strips and fans into lists.
        if (mode == GL_LINE_STRIP && n == 2) mode = GL_LINES;
        if ((mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN) && n == 3) mode = GL_TRIANGLES;
    }
    const GLsizei step = listStep(mode);
    const GLsizei least = step ? step : (mode == GL_LINE_STRIP || mode == GL_LINE_LOOP ? 2 : mode == GL_QUAD_STRIP ? 4 : 3);
    if (n < least) {  // draws nothing
        c.used = c.start;
        return;
    }
    const bool mergeable = step && n % step == 0;
    const GLenum joinMode = mode;
    const GLsizei indexFirst = c.indexUsed;
    if (mode == GL_QUAD_STRIP) {
        // Quad k of the strip, vertices a b c d = 2k, 2k+1, 2k+2, 2k+3, as the
        // two triangles Mesa makes of it: (c, a, d) and (a, b, d).
        quadsAsTriangles(c.start, (n - 2) / 2, 2, {2, 0, 3, 0, 1, 3});
        mode = GL_TRIANGLES;
    } else if (mode == GL_QUADS && c.drawCount > 0 && c.draws[c.drawCount - 1].mode == GL_TRIANGLES) {
        // Quads after triangles (a quad strip's, as in the rising city's cubes)
        // join their draw as the triangles Mesa makes of a quad q0 q1 q2 q3:
        // (q0, q1, q2) and (q0, q2, q3). (The other diagonal gives the same
        // pixels only where the quad is flat and of one colour.)
        quadsAsTriangles(c.start, n / 4, 4, {0, 1, 2, 0, 2, 3});
        mode = GL_TRIANGLES;
    }
    c.used = c.start + n;
    addDraw(mode, joinMode, c.start, n, mergeable, indexFirst, c.indexUsed - indexFirst);
    if (c.drawCount == kDrawCapacity) {
        drawCollected();
        c.used = 0;
    }
}

void glVertex2f(GLfloat x, GLfloat y) {
    if (immediateMode) return real_glVertex2f(x, y);
    emit(x, y, 0);
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (immediateMode) return real_glVertex3f(x, y, z);
    emit(x, y, z);
}
void glVertex2fv(const GLfloat* v) {
    if (immediateMode) return real_glVertex2fv(v);
    emit(v[0], v[1], 0);
}
void glVertex3fv(const GLfloat* v) {
    if (immediateMode) return real_glVertex3fv(v);
    emit(v[0], v[1], v[2]);
}

// In immediate mode each value goes to Mesa as it comes; ours and what we
// hold as Mesa's follow it, for the arrays after.
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    const GLfloat v[4] = {r, g, b, a};
    if (immediateMode) {
        real_glColor4f(r, g, b, a);
        std::memcpy(c.glColour, v, sizeof v);
    } else if (!c.layoutColour) {
        widenLayout(c.layoutColour);
    }
    std::memcpy(c.colour, v, sizeof v);
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    // Mesa's own glColor3f in immediate mode: its vertices then carry three components, as the scenes made them.
    if (!immediateMode) return glColor4f(r, g, b, 1);
    real_glColor3f(r, g, b);
    const GLfloat v[4] = {r, g, b, 1};
    std::memcpy(c.colour, v, sizeof v);
    std::memcpy(c.glColour, v, sizeof v);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    const GLfloat v[2] = {s, t};
    if (immediateMode) {
        real_glTexCoord2f(s, t);
        std::memcpy(c.glTexCoord, v, sizeof v);
    } else if (!c.layoutTexCoord) {
        widenLayout(c.layoutTexCoord);
    }
    std::memcpy(c.texCoord, v, sizeof v);
}

}  // extern "C"

void glArraysUseImmediateMode(bool on) {
    if (on == immediateMode || c.inBlock) return;
    // What is collected is drawn, and Mesa takes the current values from here on.
    flushForCall();
    syncCurrent();
    immediateMode = on;
}
