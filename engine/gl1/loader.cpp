// The loader: the GLES 3 entry points found through the platform's lookup, and
// the layer's start and end in the context current then.
#include <cstdio>

#include "engine/gl1/state.h"

namespace gl1 {

// Fills the table of GLES function pointers that the rest of the layer calls through, then sets up
// the layer's state for the current context. Starting runs in a fixed order: pointers first, since
// everything later calls GLES through them, then a state reset, a trial shader build, the buffers
// and the viewport. A missing entry point or a failed shader build ends the start with false.
// Ending releases the drawing objects and resets the state, but leaves the pointers as they are.
Gles gles;

namespace {

// F is deduced from the table's field, so the looked-up address is cast to that entry point's own
// signature. A null result is stored as well as reported.
template <typename F>
bool load(ProcLookup lookup, F& f, const char* name) {
    f = reinterpret_cast<F>(lookup(name));
    if (f == nullptr) std::fprintf(stderr, "gl1: this GLES lacks %s\n", name);
    return f != nullptr;
}

// Uses &= rather than &&, which would stop at the first failure: each lookup runs, so one start
// lists all the missing names on stderr.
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

}  // namespace

bool init(ProcLookup lookup) {
    if (!loadAll(lookup)) return false;
    // Comes before the assignments to st below, so that they are made on top of the reset state.
    resetState();
    // The variant with everything, which any batch can fall back on, is built now
    // so that a GLES that cannot build the shader is known at once.
    if (programFor(kVariants - 1) == 0) return false;
    GLint alphaBits = 0;
    gles.getIntegerv(GL_ALPHA_BITS, &alphaBits);
    // Without stored alpha, destination alpha reads as 1, and blocks may then carry their blend
    // mode in their vertices: 0 bits gives true, 8 gives false.
    st.shareBlending = alphaBits == 0;
    makeBuffers();
    // GLES starts with the viewport on the surface; GL 1.x reports the same.
    gles.getIntegerv(GL_VIEWPORT, st.viewport.data());
    // GL's initial scissor box also covers the surface: for 800 x 600 both hold 0, 0, 800, 600.
    st.scissor = st.viewport;
    return true;
}

void shutdown() {
    releaseDrawing();
    resetState();
}

}  // namespace gl1
