#include "runtime/capture/history_drawing.h"

// The query and conditional rendering are GL 3.0's; Mesa's GL library exports them.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/gl.h"

// The history frames between the first and the last of an exact replay are
// drawn only for what they leave behind in the GL. Rendering them on the
// condition of a query that counted no samples makes llvmpipe drop each draw
// before its vertex stage, where rasterizer discard alone still runs the
// vertex shader, the clipper and the pipeline stages on every vertex: a third
// of the replay. The calls stay the same, and with them every point where
// Mesa flushes its begin/end vertices, so the fill level the next frames start
// from is the same, and so are their pixels.
// The query lives for one replay, so a GL context made anew never sees a stale name.
void holdHistoryDrawing(bool hold) {
    static GLuint nothingDrawn = 0;
    if (hold) {
        glGenQueries(1, &nothingDrawn);
        glBeginQuery(GL_SAMPLES_PASSED, nothingDrawn);
        glEndQuery(GL_SAMPLES_PASSED);
        glBeginConditionalRender(nothingDrawn, GL_QUERY_WAIT);
    } else {
        glEndConditionalRender();
        glDeleteQueries(1, &nothingDrawn);
        nothingDrawn = 0;
    }
}
