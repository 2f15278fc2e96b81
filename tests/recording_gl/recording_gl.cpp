// The query and conditional-rendering entry points are GL 3.0's.
#define GL_GLEXT_PROTOTYPES 1
#include "tests/recording_gl/recording_gl.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/gl1/matrices.h"

namespace rgl {
namespace {

// The log grows only in Mode::Record, while st and the two totals are kept up in every mode. Error
// checks and glGet answers therefore work without a log, but blocks(), vertices() and dump() see
// only what was logged.
std::vector<Call> log;
State st;
Mode mode = Mode::Record;
std::uint64_t totalCalls = 0;
std::uint64_t totalVertices = 0;

void error(const std::string& what) {
    // Only the first message is kept, since later errors often follow from it; the count still
    // rises. Nothing is thrown and the run goes on, so a test has to look at st.errors.
    if (st.errors++ == 0) st.firstError = what;
}

void record(const char* name, std::initializer_list<double> args) {
    // Counted before the mode is tested, so callCount() includes calls that are not logged.
    ++totalCalls;
    if (mode != Mode::Record) return;
    Call c;
    // Only the pointer is kept, so name must outlive the log; the callers pass string literals.
    c.name = name;
    for (double v : args) {
        // Arguments beyond the room in c.a are dropped silently, and argc then stops at that size.
        if (c.argc < static_cast<int>(c.a.size())) c.a[static_cast<std::size_t>(c.argc++)] = v;
    }
    log.push_back(c);
}

// State calls are not allowed between glBegin and glEnd.
void outsideBeginOnly(const char* name) {
    // Only reports: the caller goes on and applies its state change all the same.
    if (st.insideBegin) error(std::string(name) + " inside glBegin/glEnd");
}

// Callers use back(), so no stack may ever be empty: reset() seeds each with an identity and
// glPopMatrix refuses to take the last one. A mode other than projection or texture ends up at the
// modelview stack.
std::vector<Mat4>& stack() {
    switch (st.matrixMode) {
        case GL_PROJECTION: return st.projection;
        case GL_TEXTURE: return st.texture;
        default: return st.modelview;
    }
}

// The limit includes the bottom matrix, so a fresh modelview stack takes 31 pushes and the others
// take 3.
std::size_t stackLimit() { return st.matrixMode == GL_MODELVIEW ? 32 : 4; }

void multiplyTop(const Mat4& m) {
    Mat4& top = stack().back();
    // The new matrix goes on the right, so the transform issued last reaches a vertex first:
    // glTranslatef by 1 and then glScalef by 2 take x = 3 to 2 * 3 + 1 = 7, not 8.
    top = multiply(top, m);
}

}  // namespace

bool Call::is(const char* n) const { return std::strcmp(name, n) == 0; }

bool State::isEnabled(GLenum cap) const {
    return std::find(enabled.begin(), enabled.end(), cap) != enabled.end();
}

// Goes by the mode passed in, not by the current st.matrixMode, so a test can read any stack
// without a glMatrixMode call.
const Mat4& State::top(GLenum m) const {
    switch (m) {
        case GL_PROJECTION: return projection.back();
        case GL_TEXTURE: return texture.back();
        default: return modelview.back();
    }
}

void reset() {
    log.clear();
    log.reserve(1u << 16);
    // Must come before the reserves below, because assigning a fresh State may replace the
    // vectors' storage. The recording mode is not part of State and stays as it was.
    st = State();
    st.modelview = {identity()};
    st.projection = {identity()};
    st.texture = {identity()};
    // Room for the full stacks, so that pushing a matrix never allocates.
    st.modelview.reserve(32);
    // These capacities match stackLimit(); a higher limit there needs more room here, or a push
    // may allocate.
    st.projection.reserve(4);
    st.texture.reserve(4);
    // The assignment below fits in this room and so keeps it, leaving space for further glEnable
    // calls without an allocation.
    st.enabled.reserve(32);
    // GL enables dithering and multisampling by default; nothing else.
    st.enabled = {GL_DITHER, GL_MULTISAMPLE};
    totalCalls = 0;
    totalVertices = 0;
}

// State, totals and errors stay. A later blocks() starts from a default Block, not from the
// current GL state, so blending enabled before the clear no longer shows in it.
void clearLog() { log.clear(); }

void setMode(Mode m) { mode = m; }

const std::vector<Call>& calls() { return log; }
// Handed out writable, so a test can also set what the glGet functions answer, such as the point
// size range.
State& state() { return st; }
std::uint64_t callCount() { return totalCalls; }
std::uint64_t vertexCount() { return totalVertices; }

std::vector<Call> callsNamed(const char* name) {
    std::vector<Call> out;
    for (const Call& c : log) {
        if (c.is(name)) out.push_back(c);
    }
    return out;
}

int countCalls(const char* name) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Call& c) { return c.is(name); }));
}

std::vector<Vertex> vertices() {
    std::vector<Vertex> out;
    for (const Call& c : log) {
        // Only glVertex3f is collected, here and in blocks(), though vertexCount() counts
        // glVertex2f too. Positions are as passed in, before any matrix.
        if (c.is("glVertex3f")) {
            out.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])});
        }
    }
    return out;
}

// Replays the log from its start, tracking state in now and opening a block at each glBegin. It
// never consults st, so the result depends on the logged calls alone.
std::vector<Block> blocks() {
    std::vector<Block> out;
    Block now;  // the state so far, copied into each block at its glBegin
    TexCoord texCoord{0, 0};
    bool inside = false;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Call& c = log[i];
        const auto f = [&c](int k) { return static_cast<float>(c[k]); };
        if (c.is("glColor4f")) {
            now.colour = {f(0), f(1), f(2), f(3)};
            // Lists each colour set inside the block, even one that no vertex uses: two glColor4f
            // calls before a single vertex give two entries here but one in colours.
            if (inside) out.back().coloursSet.push_back(now.colour);
        } else if (c.is("glTexCoord2f")) {
            texCoord = {f(0), f(1)};
        } else if (c.is("glEnable") || c.is("glDisable")) {
            const bool on = c.is("glEnable");
            // Other capabilities have no field in a block and are passed over.
            switch (static_cast<GLenum>(c[0])) {
                case GL_BLEND: now.blend = on; break;
                case GL_DEPTH_TEST: now.depthTest = on; break;
                case GL_TEXTURE_2D: now.texturing = on; break;
                default: break;
            }
        } else if (c.is("glDepthMask")) {
            now.depthMask = c[0] != 0;
        } else if (c.is("glBlendFunc")) {
            now.blendSrc = static_cast<GLenum>(c[0]);
            now.blendDst = static_cast<GLenum>(c[1]);
        } else if (c.is("glBindTexture")) {
            // Argument 0 is the target; the texture name is argument 1.
            now.texture = static_cast<GLuint>(c[1]);
        } else if (c.is("glBegin")) {
            // Vertices are added to the copy in out and never to now, so each block starts with
            // empty lists.
            Block b = now;
            b.primitive = static_cast<GLenum>(c[0]);
            b.begin = i;
            out.push_back(b);
            inside = true;
        } else if (c.is("glEnd")) {
            inside = false;
        } else if (c.is("glVertex3f") && inside) {
            Block& b = out.back();
            b.vertices.push_back({f(0), f(1), f(2)});
            // One colour and one texture coordinate are stored per vertex, so the three lists keep
            // equal length and share indices. Red, vertex, vertex, blue, vertex gives the colours
            // red, red, blue.
            b.colours.push_back(now.colour);
            b.texCoords.push_back(texCoord);
        }
    }
    return out;
}

std::vector<Block> blocks(GLenum primitive) {
    std::vector<Block> out;
    for (Block& b : blocks()) {
        // Moving out of the list is fine, as blocks() made it for this loop alone. A block's begin
        // still indexes the full log.
        if (b.primitive == primitive) out.push_back(std::move(b));
    }
    return out;
}

std::string dump(std::size_t maxLines) {
    std::ostringstream out;
    std::size_t n = 0;
    for (const Call& c : log) {
        // The note appears only when something is left out: with maxLines 2, three calls print two
        // lines and then "... (3 calls)", while two calls print no note.
        if (n++ == maxLines) {
            out << "... (" << log.size() << " calls)\n";
            break;
        }
        out << c.name << '(';
        // Enums come out as decimal numbers, so glEnable(GL_BLEND) reads glEnable(3042).
        for (int i = 0; i < c.argc; ++i) out << (i ? ", " : "") << c[i];
        out << ")\n";
    }
    return out.str();
}

Mat4 identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Matrices are column-major, with element (row, col) at col * 4 + row, and the product applies b
// first. With a moving x by 1 and b scaling by 2, r[0] is 2 and r[12] stays 1.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(col * 4 + k)];
            r[static_cast<std::size_t>(col * 4 + row)] = sum;
        }
    }
    return r;
}

// Takes w as 1 and does not divide by the resulting w, so after a perspective matrix the caller
// must divide by r[3]. An identity with m[12] = 5 takes (1, 2, 3) to (6, 2, 3, 1).
std::array<float, 4> transform(const Mat4& m, float x, float y, float z) {
    std::array<float, 4> r{};
    for (std::size_t row = 0; row < 4; ++row) r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return r;
}

}  // namespace rgl

using namespace rgl;

// ------------------------------------------------------------------ GL 1.x
extern "C" {

// From here on the functions have GL's own names and C linkage, so code linked with this file
// reaches them instead of a driver. They record before they check, so a faulty call is still in
// the log.
void glBegin(GLenum m) {
    record("glBegin", {static_cast<double>(m)});
    if (st.insideBegin) error("nested glBegin");
    st.insideBegin = true;
    st.primitive = m;
}

void glEnd() {
    record("glEnd", {});
    if (!st.insideBegin) error("glEnd without glBegin");
    st.insideBegin = false;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    record("glVertex3f", {x, y, z});
    ++totalVertices;
    if (!st.insideBegin) error("glVertex3f outside glBegin/glEnd");
}

void glVertex2f(GLfloat x, GLfloat y) {
    record("glVertex2f", {x, y});
    ++totalVertices;
    if (!st.insideBegin) error("glVertex2f outside glBegin/glEnd");
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    record("glColor4f", {r, g, b, a});
    // Colour and texture coordinates may change between glBegin and glEnd, so these two setters
    // make no such check.
    st.color = {r, g, b, a};
}

void glTexCoord2f(GLfloat s, GLfloat t) {
    record("glTexCoord2f", {s, t});
    st.texCoord = {s, t};
}

void glEnable(GLenum cap) {
    record("glEnable", {static_cast<double>(cap)});
    outsideBeginOnly("glEnable");
    // Keeps the list free of duplicates. Enabling is not counted: after two glEnable calls one
    // glDisable turns the capability off.
    if (!st.isEnabled(cap)) st.enabled.push_back(cap);
}

void glDisable(GLenum cap) {
    record("glDisable", {static_cast<double>(cap)});
    outsideBeginOnly("glDisable");
    st.enabled.erase(std::remove(st.enabled.begin(), st.enabled.end(), cap), st.enabled.end());
}

GLboolean glIsEnabled(GLenum cap) {
    record("glIsEnabled", {static_cast<double>(cap)});
    return st.isEnabled(cap) ? GL_TRUE : GL_FALSE;
}

void glBlendFunc(GLenum s, GLenum d) {
    record("glBlendFunc", {static_cast<double>(s), static_cast<double>(d)});
    outsideBeginOnly("glBlendFunc");
    st.blendSrc = s;
    st.blendDst = d;
}

void glDepthMask(GLboolean flag) {
    record("glDepthMask", {static_cast<double>(flag)});
    outsideBeginOnly("glDepthMask");
    st.depthMask = flag != GL_FALSE;
}

void glPointSize(GLfloat size) {
    record("glPointSize", {size});
    outsideBeginOnly("glPointSize");
    st.pointSize = size;
}

void glLineWidth(GLfloat width) {
    record("glLineWidth", {width});
    outsideBeginOnly("glLineWidth");
    st.lineWidth = width;
}

void glHint(GLenum target, GLenum m) {
    record("glHint", {static_cast<double>(target), static_cast<double>(m)});
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    record("glClearColor", {r, g, b, a});
    st.clearColor = {r, g, b, a};
}

void glClear(GLbitfield mask) {
    record("glClear", {static_cast<double>(mask)});
    outsideBeginOnly("glClear");
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    record("glViewport", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w), static_cast<double>(h)});
    st.viewport = {x, y, w, h};
}

void glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    record("glScissor", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w), static_cast<double>(h)});
    outsideBeginOnly("glScissor");
    st.scissor = {x, y, w, h};
}

void glMatrixMode(GLenum m) {
    record("glMatrixMode", {static_cast<double>(m)});
    outsideBeginOnly("glMatrixMode");
    st.matrixMode = m;
}

void glLoadIdentity() {
    record("glLoadIdentity", {});
    outsideBeginOnly("glLoadIdentity");
    // Only the top of the current stack is replaced; the matrices pushed below it stay.
    stack().back() = identity();
}

void glPushMatrix() {
    record("glPushMatrix", {});
    outsideBeginOnly("glPushMatrix");
    std::vector<Mat4>& s = stack();
    // An overflowing push leaves the stack as it was, so the glPopMatrix meant to match it removes
    // an earlier entry.
    if (s.size() >= stackLimit()) {
        error("matrix stack overflow");
        return;
    }
    s.push_back(s.back());
}

void glPopMatrix() {
    record("glPopMatrix", {});
    outsideBeginOnly("glPopMatrix");
    std::vector<Mat4>& s = stack();
    // The bottom matrix stays, which keeps back() valid for every later matrix call.
    if (s.size() <= 1) {
        error("matrix stack underflow");
        return;
    }
    s.pop_back();
}

void glLoadMatrixf(const GLfloat* m) {
    // Only the first ten elements are logged, so the translation in elements 12 to 14 is missing
    // from the log; the matrix in st gets all 16.
    record("glLoadMatrixf", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]});
    outsideBeginOnly("glLoadMatrixf");
    std::copy(m, m + 16, stack().back().begin());
}

void glMultMatrixf(const GLfloat* m) {
    record("glMultMatrixf", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]});
    Mat4 f;
    std::copy(m, m + 16, f.begin());
    multiplyTop(f);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    record("glTranslatef", {x, y, z});
    outsideBeginOnly("glTranslatef");
    // The matrices come from engine/gl1/matrices.h, so a change to the engine's builders also
    // changes the state tracked here.
    multiplyTop(gl1::translationMatrix(x, y, z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    record("glScalef", {x, y, z});
    outsideBeginOnly("glScalef");
    multiplyTop(gl1::scaleMatrix(x, y, z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    record("glRotatef", {angle, x, y, z});
    outsideBeginOnly("glRotatef");
    multiplyTop(gl1::rotationMatrix(angle, x, y, z));
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    record("glOrtho", {l, r, b, t, n, f});
    outsideBeginOnly("glOrtho");
    // Multiplies onto the current matrix instead of replacing it, so without a glLoadIdentity
    // first, repeated calls pile up.
    multiplyTop(gl1::orthoMatrix(l, r, b, t, n, f));
}

void glGetFloatv(GLenum pname, GLfloat* params) {
    record("glGetFloatv", {static_cast<double>(pname)});
    // How much is written depends on pname: 16 floats for a matrix, 4 for a colour, 1 for a point
    // size. params must have room for it, and an unsupported name records an error and writes
    // nothing.
    switch (pname) {
        case GL_MODELVIEW_MATRIX: std::copy(st.modelview.back().begin(), st.modelview.back().end(), params); break;
        case GL_PROJECTION_MATRIX: std::copy(st.projection.back().begin(), st.projection.back().end(), params); break;
        case GL_CURRENT_COLOR: std::copy(st.color.begin(), st.color.end(), params); break;
        case GL_COLOR_CLEAR_VALUE: std::copy(st.clearColor.begin(), st.clearColor.end(), params); break;
        case GL_CURRENT_TEXTURE_COORDS:
            // Only s and t are tracked; 0 and 1 are the r and q that glTexCoord2f implies.
            params[0] = st.texCoord[0], params[1] = st.texCoord[1], params[2] = 0, params[3] = 1;
            break;
        case GL_POINT_SIZE: params[0] = st.pointSize; break;
        case GL_LINE_WIDTH: params[0] = st.lineWidth; break;
        case GL_SMOOTH_POINT_SIZE_RANGE: std::copy(st.pointSizeRange.begin(), st.pointSizeRange.end(), params); break;
        case GL_SMOOTH_LINE_WIDTH_RANGE: std::copy(st.lineWidthRange.begin(), st.lineWidthRange.end(), params); break;
        default: error("glGetFloatv of an unsupported parameter"); break;
    }
}

void glGetIntegerv(GLenum pname, GLint* params) {
    record("glGetIntegerv", {static_cast<double>(pname)});
    switch (pname) {
        case GL_MATRIX_MODE: params[0] = static_cast<GLint>(st.matrixMode); break;
        case GL_TEXTURE_BINDING_2D: params[0] = static_cast<GLint>(st.boundTexture); break;
        case GL_BLEND_SRC: params[0] = static_cast<GLint>(st.blendSrc); break;
        case GL_BLEND_DST: params[0] = static_cast<GLint>(st.blendDst); break;
        case GL_VIEWPORT: std::copy(st.viewport.begin(), st.viewport.end(), params); break;
        // The depth includes the bottom matrix, so a stack with nothing pushed answers 1.
        case GL_MODELVIEW_STACK_DEPTH: params[0] = static_cast<GLint>(st.modelview.size()); break;
        case GL_PROJECTION_STACK_DEPTH: params[0] = static_cast<GLint>(st.projection.size()); break;
        default: error("glGetIntegerv of an unsupported parameter"); break;
    }
}

void glGetBooleanv(GLenum pname, GLboolean* params) {
    record("glGetBooleanv", {static_cast<double>(pname)});
    switch (pname) {
        case GL_DEPTH_WRITEMASK: params[0] = st.depthMask ? GL_TRUE : GL_FALSE; break;
        default: error("glGetBooleanv of an unsupported parameter"); break;
    }
}

void glGenTextures(GLsizei n, GLuint* names) {
    record("glGenTextures", {static_cast<double>(n)});
    // Names are handed out in sequence and not reused until reset() restores the counter. Queries
    // have a counter of their own, so a texture and a query may share a number.
    for (GLsizei i = 0; i < n; ++i) names[i] = st.nextTextureName++;
}

void glBindTexture(GLenum target, GLuint name) {
    record("glBindTexture", {static_cast<double>(target), static_cast<double>(name)});
    outsideBeginOnly("glBindTexture");
    // There is one binding whatever the target, and it is what GL_TEXTURE_BINDING_2D answers.
    st.boundTexture = name;
}

void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    record("glTexParameteri", {static_cast<double>(target), static_cast<double>(pname), static_cast<double>(param)});
}

void glGenQueries(GLsizei n, GLuint* names) {
    record("glGenQueries", {static_cast<double>(n)});
    for (GLsizei i = 0; i < n; ++i) names[i] = st.nextQueryName++;
}

void glDeleteQueries(GLsizei n, const GLuint* names) {
    // The test on n keeps names[0] from being read when the list is empty. Only the first name is
    // logged, while the loop below checks them all.
    record("glDeleteQueries", {static_cast<double>(n), n > 0 ? static_cast<double>(names[0]) : 0.0});
    for (GLsizei i = 0; i < n; ++i) {
        if (names[i] == st.activeQuery || names[i] == st.conditionQuery) error("glDeleteQueries of a query in use");
    }
}

void glBeginQuery(GLenum target, GLuint name) {
    record("glBeginQuery", {static_cast<double>(target), static_cast<double>(name)});
    outsideBeginOnly("glBeginQuery");
    // Zero in activeQuery means that none is running. One query may run at a time, and its name
    // must be non-zero and below the next one glGenQueries would give.
    if (st.activeQuery != 0 || name == 0 || name >= st.nextQueryName) error("glBeginQuery of a query not free to begin");
    // Set even after an error, so the matching glEndQuery does not report a second one.
    st.activeQuery = name;
}

void glEndQuery(GLenum target) {
    record("glEndQuery", {static_cast<double>(target)});
    outsideBeginOnly("glEndQuery");
    if (st.activeQuery == 0) error("glEndQuery without glBeginQuery");
    st.activeQuery = 0;
}

void glBeginConditionalRender(GLuint name, GLenum m) {
    record("glBeginConditionalRender", {static_cast<double>(name), static_cast<double>(m)});
    outsideBeginOnly("glBeginConditionalRender");
    // A query still being counted cannot be the condition, and conditional sections do not nest.
    if (st.conditionQuery != 0 || name == 0 || name >= st.nextQueryName || name == st.activeQuery) {
        error("glBeginConditionalRender on no finished query, or nested");
    }
    // No other drawing call looks at this, so what is drawn inside the section is logged and
    // counted whatever the query would have found.
    st.conditionQuery = name;
}

void glEndConditionalRender() {
    record("glEndConditionalRender", {});
    outsideBeginOnly("glEndConditionalRender");
    if (st.conditionQuery == 0) error("glEndConditionalRender without glBeginConditionalRender");
    st.conditionQuery = 0;
}

void glPixelStorei(GLenum pname, GLint param) {
    record("glPixelStorei", {static_cast<double>(pname), static_cast<double>(param)});
}

// ------------------------------------------------------------------ GLU
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", {fovy, aspect, zNear, zFar});
    // Works on whichever stack glMatrixMode chose, so the caller must select GL_PROJECTION
    // beforehand.
    multiplyTop(gl1::perspectiveMatrix(fovy, aspect, zNear, zFar));
}

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux, GLdouble uy,
               GLdouble uz) {
    record("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
    // The rotation goes on first and the move second, so a vertex is shifted by minus the eye and
    // then turned. With the eye at (0, 0, 5) the origin becomes (0, 0, -5) before the rotation;
    // the other order would shift it along the turned axes.
    multiplyTop(gl1::lookAtRotation(ex, ey, ez, cx, cy, cz, ux, uy, uz));
    multiplyTop(gl1::translationMatrix(static_cast<float>(-ex), static_cast<float>(-ey), static_cast<float>(-ez)));
}

GLint gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format, GLenum type,
                        const void*) {
    record("gluBuild2DMipmaps", {static_cast<double>(target), static_cast<double>(components), static_cast<double>(width),
                                 static_cast<double>(height), static_cast<double>(format), static_cast<double>(type)});
    // Zero is GLU's success value. The pixels are neither read nor kept, so a test sees only the
    // size and formats in the log.
    return 0;
}

}  // extern "C"
