// A recording GLES 3 for the GL 1.x layer's call-level tests: gl1::init is
// handed its lookup, and every GLES call the layer makes is logged in order
// with its arguments. Draws keep a copy of their triangles' vertices (each
// indexed draw is logged as "glDrawArrays" of the vertices it draws, three a
// triangle); texture uploads keep their level, size and format.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

namespace rgles {

struct Call {
    std::string name;
    std::vector<double> args;
};

// One draw: its triangles' vertices as the layer laid them out (18 floats each).
struct Draw {
    std::size_t call = 0;  // index in calls()
    std::vector<float> floats;
};

struct Upload {
    int level, width, height;
    GLenum format;
    std::vector<unsigned char> bytes;
};

void* lookup(const char* name);
// Empties the log (init's calls included).
void clear();
const std::vector<Call>& calls();
const std::vector<Draw>& draws();
const std::vector<Upload>& uploads();
// Index of the first call of that name (with that first argument) at or after `from`, or -1.
long find(const char* name, std::size_t from = 0);
long findWith(const char* name, double arg, std::size_t from = 0);
// The drawing buffer's alpha bits, as gl1::init reads them (0 unless set).
void setAlphaBits(int bits);
// What glReadPixels hands back: RGBA bytes, row 0 at the bottom.
void setFramebuffer(int width, int height, std::vector<unsigned char> rgba);

}  // namespace rgles
