/*
 * Takes the place of a GLES 3 driver: lookup hands out function pointers by GL name, and the stubs
 * behind them write to shared logs instead of drawing. Vertex and index data pass from fBufferData
 * into two plain arrays, from which fDrawElements rebuilds each draw's vertices, so both buffers
 * must be filled before the draw that reads them. Creating, compiling and linking shaders and
 * programs succeeds without a log entry. The state is file-level and outlives a test: clear
 * empties the three logs but keeps buffer contents, uniform names, the framebuffer, the alpha bits
 * and the name counter.
 */
#include "tests/gl1/recording_gles.h"

#include <GL/glext.h>

#include <cstring>
#include <map>

namespace rgles {
namespace {

std::vector<Call> log;
std::vector<Draw> drawLog;
std::vector<Upload> uploadLog;
std::vector<float> bufferFloats;
std::vector<GLuint> bufferIndices;
std::vector<std::string> uniformNames;  // by location
int fbWidth = 0, fbHeight = 0;
std::vector<unsigned char> fbPixels;
// One counter serves textures, shaders, programs, buffers and vertex arrays, so a name never
// stands for two objects of different kinds. It starts at 1 because GL keeps 0 for "no object".
GLuint nextName = 1;
int alphaBits = 0;

// Arguments are widened to double so that enums, integers and floats share one vector. A double
// holds any 32-bit integer or float exactly, so tests may compare with ==, but a float 0.1f must
// be compared with 0.1f, not 0.1.
void note(const char* name, std::initializer_list<double> args) { log.push_back({name, args}); }

void fEnable(GLenum cap) { note("glEnable", {double(cap)}); }
void fDisable(GLenum cap) { note("glDisable", {double(cap)}); }
void fBlendFunc(GLenum s, GLenum d) { note("glBlendFunc", {double(s), double(d)}); }
void fDepthMask(GLboolean f) { note("glDepthMask", {double(f)}); }
void fClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { note("glClearColor", {r, g, b, a}); }
void fClear(GLbitfield m) { note("glClear", {double(m)}); }
void fViewport(GLint x, GLint y, GLsizei w, GLsizei h) { note("glViewport", {double(x), double(y), double(w), double(h)}); }
void fScissor(GLint x, GLint y, GLsizei w, GLsizei h) { note("glScissor", {double(x), double(y), double(w), double(h)}); }
void fGenTextures(GLsizei n, GLuint* names) {
    note("glGenTextures", {double(n)});
    for (GLsizei i = 0; i < n; ++i) names[i] = nextName++;
}
void fBindTexture(GLenum t, GLuint n) { note("glBindTexture", {double(t), double(n)}); }
void fActiveTexture(GLenum unit) { note("glActiveTexture", {double(unit)}); }
void fTexParameteri(GLenum t, GLenum p, GLint v) { note("glTexParameteri", {double(t), double(p), double(v)}); }
void fTexImage2D(GLenum, GLint level, GLint, GLsizei w, GLsizei h, GLint, GLenum format, GLenum, const void* data) {
    note("glTexImage2D", {double(level), double(w), double(h), double(format)});
    // The format alone sets the size of the copy: a 2 x 2 GL_RGB image takes 2 * 2 * 3 = 12 bytes.
    // Rows are read as tightly packed, whatever glPixelStorei was told, so data must hold that
    // many bytes.
    const std::size_t channels = format == GL_RGBA ? 4 : (format == GL_RGB ? 3 : 1);
    const auto* p = static_cast<const unsigned char*>(data);
    uploadLog.push_back({level, w, h, format, std::vector<unsigned char>(p, p + std::size_t(w) * std::size_t(h) * channels)});
}
void fPixelStorei(GLenum p, GLint v) { note("glPixelStorei", {double(p), double(v)}); }
void fReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out) {
    note("glReadPixels", {double(x), double(y), double(w), double(h), double(format), double(type)});
    auto* to = static_cast<unsigned char*>(out);
    for (GLsizei row = 0; row < h; ++row) {
        // Copies four bytes a pixel whatever format was asked for. With fbWidth 4, x 1 and y 2,
        // the first row starts at byte 2 * 4 * 4 + 1 * 4 = 36. The rectangle must lie inside the
        // image given to setFramebuffer, as no bounds are checked.
        std::memcpy(to + std::size_t(row) * std::size_t(w) * 4, fbPixels.data() + std::size_t(y + row) * std::size_t(fbWidth) * 4 + std::size_t(x) * 4,
                    std::size_t(w) * 4);
    }
}
void fGetIntegerv(GLenum p, GLint* v) {
    note("glGetIntegerv", {double(p)});
    // The viewport answer is fixed and does not follow fViewport. A parameter not listed here
    // leaves v as the caller had it.
    if (p == GL_VIEWPORT) v[0] = 0, v[1] = 0, v[2] = 640, v[3] = 480;
    if (p == GL_MAX_TEXTURE_SIZE) v[0] = 1024;
    if (p == GL_MAX_VIEWPORT_DIMS) v[0] = v[1] = 16384;
    if (p == GL_ALPHA_BITS) v[0] = alphaBits;
}
GLenum fGetError() { return GL_NO_ERROR; }
void fFinish() { note("glFinish", {}); }
// Logged as glDrawArrays of the triangles' vertices, each copied out by its index.
void fDrawElements(GLenum mode, GLsizei count, GLenum, const void*) {
    note("glDrawArrays", {double(mode), 0, double(count)});
    // The entry just noted is the last one, so its index links the draw to its place in the log;
    // note must come first.
    Draw d{log.size() - 1, {}};
    for (GLsizei i = 0; i < count; ++i) {
        // Indices are read as GLuint from the start of the index array; the type and offset
        // arguments are ignored. Index 2 copies floats 36 to 53.
        const std::size_t v = bufferIndices[std::size_t(i)];
        d.floats.insert(d.floats.end(), bufferFloats.begin() + long(v * 18), bufferFloats.begin() + long(v * 18 + 18));
    }
    drawLog.push_back(std::move(d));
}
GLuint fCreateShader(GLenum) { return nextName++; }
void fShaderSource(GLuint, GLsizei, const GLchar* const*, const GLint*) {}
void fCompileShader(GLuint) {}
void fGetShaderiv(GLuint, GLenum, GLint* v) { *v = 1; }
void fGetShaderInfoLog(GLuint, GLsizei, GLsizei*, GLchar* s) { s[0] = 0; }
void fDeleteShader(GLuint) {}
GLuint fCreateProgram() { return nextName++; }
void fAttachShader(GLuint, GLuint) {}
void fLinkProgram(GLuint) {}
void fGetProgramiv(GLuint, GLenum, GLint* v) { *v = 1; }
void fGetProgramInfoLog(GLuint, GLsizei, GLsizei*, GLchar* s) { s[0] = 0; }
void fDeleteProgram(GLuint) {}
void fUseProgram(GLuint) {}
GLint fGetUniformLocation(GLuint, const GLchar* name) {
    // The location is the position in uniformNames, so a logged glUniform1i can be traced back to
    // its name. No name is refused with -1, and asking twice for one name gives two locations.
    uniformNames.push_back(name);
    return GLint(uniformNames.size() - 1);
}
void fUniform1i(GLint location, GLint v) { note("glUniform1i", {double(location), double(v)}); }
void fGenBuffers(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) names[i] = nextName++;
}
void fDeleteBuffers(GLsizei, const GLuint*) {}
void fBindBuffer(GLenum, GLuint) {}
void fBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
    // Bindings are not tracked, so there is one index array and one vertex array, and each upload
    // replaces the whole of its array. A vertex upload of 72 bytes becomes 18 floats, one vertex.
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        const auto* i = static_cast<const GLuint*>(data);
        bufferIndices.assign(i, i + std::size_t(size) / sizeof(GLuint));
    } else {
        const auto* f = static_cast<const float*>(data);
        bufferFloats.assign(f, f + std::size_t(size) / sizeof(float));
    }
}
void fGenVertexArrays(GLsizei n, GLuint* names) { fGenBuffers(n, names); }
void fDeleteVertexArrays(GLsizei, const GLuint*) {}
void fBindVertexArray(GLuint) {}
void fVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {}
void fEnableVertexAttribArray(GLuint) {}

template <typename F>
void* entry(F f) {
    // The pointer loses its type here, so the caller must cast it back to the exact GL signature
    // before calling.
    return reinterpret_cast<void*>(f);
}

}  // namespace

void* lookup(const char* name) {
    // Built once, on the first lookup. The std::string keys make the search compare text, not
    // pointers.
    static const std::map<std::string, void*> table = {
        {"glEnable", entry(fEnable)},
        {"glDisable", entry(fDisable)},
        {"glBlendFunc", entry(fBlendFunc)},
        {"glDepthMask", entry(fDepthMask)},
        {"glClearColor", entry(fClearColor)},
        {"glClear", entry(fClear)},
        {"glViewport", entry(fViewport)},
        {"glScissor", entry(fScissor)},
        {"glGenTextures", entry(fGenTextures)},
        {"glBindTexture", entry(fBindTexture)},
        {"glActiveTexture", entry(fActiveTexture)},
        {"glTexParameteri", entry(fTexParameteri)},
        {"glTexImage2D", entry(fTexImage2D)},
        {"glPixelStorei", entry(fPixelStorei)},
        {"glReadPixels", entry(fReadPixels)},
        {"glGetIntegerv", entry(fGetIntegerv)},
        {"glGetError", entry(fGetError)},
        {"glFinish", entry(fFinish)},
        {"glDrawElements", entry(fDrawElements)},
        {"glCreateShader", entry(fCreateShader)},
        {"glShaderSource", entry(fShaderSource)},
        {"glCompileShader", entry(fCompileShader)},
        {"glGetShaderiv", entry(fGetShaderiv)},
        {"glGetShaderInfoLog", entry(fGetShaderInfoLog)},
        {"glDeleteShader", entry(fDeleteShader)},
        {"glCreateProgram", entry(fCreateProgram)},
        {"glAttachShader", entry(fAttachShader)},
        {"glLinkProgram", entry(fLinkProgram)},
        {"glGetProgramiv", entry(fGetProgramiv)},
        {"glGetProgramInfoLog", entry(fGetProgramInfoLog)},
        {"glDeleteProgram", entry(fDeleteProgram)},
        {"glUseProgram", entry(fUseProgram)},
        {"glGetUniformLocation", entry(fGetUniformLocation)},
        {"glUniform1i", entry(fUniform1i)},
        {"glGenBuffers", entry(fGenBuffers)},
        {"glDeleteBuffers", entry(fDeleteBuffers)},
        {"glBindBuffer", entry(fBindBuffer)},
        {"glBufferData", entry(fBufferData)},
        {"glGenVertexArrays", entry(fGenVertexArrays)},
        {"glDeleteVertexArrays", entry(fDeleteVertexArrays)},
        {"glBindVertexArray", entry(fBindVertexArray)},
        {"glVertexAttribPointer", entry(fVertexAttribPointer)},
        {"glEnableVertexAttribArray", entry(fEnableVertexAttribArray)},
    };
    const auto it = table.find(name);
    // Null for an unlisted name: a further entry point needs both a stub and a row in the table.
    return it == table.end() ? nullptr : it->second;
}

// The logs are emptied together because each Draw holds an index into the call log.
void clear() {
    log.clear();
    drawLog.clear();
    uploadLog.clear();
}

const std::vector<Call>& calls() { return log; }
const std::vector<Draw>& draws() { return drawLog; }
const std::vector<Upload>& uploads() { return uploadLog; }

long find(const char* name, std::size_t from) {
    for (std::size_t i = from; i < log.size(); ++i) {
        // To find the next match, pass the result plus one. After a miss that is -1 + 1 = 0, which
        // searches from the start again.
        if (log[i].name == name) return long(i);
    }
    return -1;
}

long findWith(const char* name, double arg, std::size_t from) {
    for (std::size_t i = from; i < log.size(); ++i) {
        // The empty check comes first because calls such as glFinish are logged without arguments.
        if (log[i].name == name && !log[i].args.empty() && log[i].args[0] == arg) return long(i);
    }
    return -1;
}

void setAlphaBits(int bits) { alphaBits = bits; }

void setFramebuffer(int width, int height, std::vector<unsigned char> rgba) {
    fbWidth = width, fbHeight = height;
    fbPixels = std::move(rgba);
}

}  // namespace rgles
