// The GLES 3 entry points the layer draws with, reached only through these
// pointers (see gl1.h for why), and what GLU (glu.cpp, textures.cpp) needs of
// the layer's state (the rest of the layer shares state.h).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <vector>

namespace gl1 {

struct Gles {
    decltype(&::glEnable) enable = nullptr;
    decltype(&::glDisable) disable = nullptr;
    decltype(&::glBlendFunc) blendFunc = nullptr;
    decltype(&::glDepthMask) depthMask = nullptr;
    decltype(&::glClearColor) clearColor = nullptr;
    decltype(&::glClear) clear = nullptr;
    decltype(&::glViewport) viewport = nullptr;
    decltype(&::glScissor) scissor = nullptr;
    decltype(&::glGenTextures) genTextures = nullptr;
    decltype(&::glBindTexture) bindTexture = nullptr;
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    decltype(&::glTexParameteri) texParameteri = nullptr;
    decltype(&::glTexImage2D) texImage2D = nullptr;
    decltype(&::glPixelStorei) pixelStorei = nullptr;
    decltype(&::glReadPixels) readPixels = nullptr;
    decltype(&::glGetIntegerv) getIntegerv = nullptr;
    decltype(&::glGetError) getError = nullptr;
    decltype(&::glFinish) finish = nullptr;
    decltype(&::glDrawElements) drawElements = nullptr;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog = nullptr;
    PFNGLDELETEPROGRAMPROC deleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
};
extern Gles gles;

// The pixel formats a texture can hold; the fragment stage combines them with
// the colour as GL 1.x's modulate does.
enum class TexelFormat : std::uint8_t { Rgba, Rgb, Alpha };

// Uploads one mipmap level of the bound texture from tightly packed bytes of
// `format` (4, 3 or 1 per texel), recording the format for the texture.
void uploadLevel(int level, int width, int height, TexelFormat format, const unsigned char* bytes);

// The top of the current matrix stack, multiplied in place by m (column-major), as glMultMatrixf.
void multiplyCurrent(const std::array<float, 16>& m);

}  // namespace gl1
