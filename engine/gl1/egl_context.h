// A native GLES 3 context for the layer, off screen through EGL: what its tests,
// benchmarks and comparisons with Mesa's GL 1.x draw in. (A browser brings its
// own WebGL 2 context and proc lookup.)
#pragma once

namespace gl1 {

// Opens a GLES 3 context on a width x height off-screen surface with 8-bit
// colour, no alpha and a 24-bit depth buffer, makes it current and starts the
// layer in it. False, with the reason on stderr, when any step fails.
bool openEglContext(int width, int height);
void closeEglContext();

}  // namespace gl1
