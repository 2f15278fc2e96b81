// The GL and GLU entry points the demo calls. The program links them from Mesa;
// the unit tests link the recording GL in tests/recording_gl instead.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
