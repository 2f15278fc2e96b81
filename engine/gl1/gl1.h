// The demo's GL 1.x entry points drawn over OpenGL ES 3.0 (natively through
// EGL, in a browser through WebGL 2).
//
// A program that links nv_gl1 in place of Mesa's libGL gets glBegin, glColor4f,
// glEnable, gluLookAt and the rest of what the demo calls, with their GL 1.x
// meaning: matrix stacks, current colour and texture coordinate, immediate mode
// with all ten primitive modes, smoothed points and wide lines, and the state
// queries, all kept here. GLES itself is never linked by name (it exports
// glEnable and friends with other meanings): init() is given the platform's
// proc-address lookup and reaches GLES only through the pointers it returns.
//
// The drawing buffer it expects is what Mesa's default visual gives the
// native program: 8-bit RGB without alpha (GL_DST_ALPHA then reads 1, as the
// text pictures' first pass assumes) and a 24-bit depth buffer, no
// multisampling. With an alpha channel it still draws, a little slower.
#pragma once

#include <cstdint>

namespace gl1 {

using ProcLookup = void* (*)(const char* name);

// Loads the GLES 3 entry points through `lookup` and builds the layer's shader
// and buffers in the context current now. False, with the reason on stderr,
// when an entry point is missing or the shader does not build.
bool init(ProcLookup lookup);
// Releases what init built (the context must still be current).
void shutdown();

// Draws the vertices batched so far. glFinish, glReadPixels and every state
// change that affects drawing do this themselves; a platform calls it before
// it shows the frame.
void flush();

// What the layer has sent to GLES since the last resetStats().
struct Stats {
    std::uint64_t drawCalls = 0;
    std::uint64_t triangles = 0;
};
Stats stats();
void resetStats();

}  // namespace gl1
