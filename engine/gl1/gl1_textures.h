// The texture work GLU does on the CPU before anything reaches the GL: the
// caller's texels unpacked into the layer's formats, GLU's scaling to powers
// of two and its mipmap halving.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "engine/gl1/gles.h"

namespace gl1 {

// GLU's nearest power of two: 3 -> 4, 5 -> 4, 6 -> 8 (a value halfway between rounds up).
int nearestPower(int value);

// The width x height texels at `data` (rows aligned to `rowAlignment` bytes) in
// GL's `format` and `type`, tightly packed in the layout that `components`
// (3, 4, GL_RGB, GL_RGBA or GL_ALPHA) asks the texture to hold. False for a
// combination the layer does not take.
bool unpackTexels(GLint components, int width, int height, GLenum format, GLenum type, const void* data,
                  int rowAlignment, std::vector<unsigned char>& out, TexelFormat& held);

// An image of `channels` bytes per texel scaled to outW x outH by area-weighted means.
std::vector<unsigned char> scaleImage(const unsigned char* in, int inW, int inH, int channels, int outW, int outH);
// The next mipmap level: means of 2 x 2 texels (of pairs once a side is 1).
std::vector<unsigned char> halveImage(const unsigned char* in, int w, int h, int channels);

}  // namespace gl1
