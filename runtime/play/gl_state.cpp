#include "runtime/play/gl_state.h"

#include "engine/demo.h"
#include "engine/frame.h"
#include "engine/gl.h"

void setFixedGlState() {
    if (smoothingEnabled) {
        glEnable(GL_POINT_SMOOTH);
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    }
    glDepthMask(GL_TRUE);
    setFrameGlState();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 45 degrees, aspect 640/480 as a float division, near 0.5, far 14000:
    // the picture keeps 4:3 at any output size.
    const float aspect = static_cast<float>(kPictureDesignWidth) / static_cast<float>(kPictureDesignHeight);
    gluPerspective(45.0, static_cast<double>(aspect), 0.5, 14000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setFrameGlState() {
    const FrameGeometry& f = frameGeometry;
    glViewport(f.pictureX, f.pictureY, f.pictureWidth, f.pictureHeight);
    // Outside the picture only the black bars are drawn: the scenes' clears
    // and wide points and lines stay inside it.
    if (!f.filled()) {
        glScissor(f.pictureX, f.pictureY, f.pictureWidth, f.pictureHeight);
        glEnable(GL_SCISSOR_TEST);
    } else if (glIsEnabled(GL_SCISSOR_TEST)) {
        glDisable(GL_SCISSOR_TEST);  // a frame that had bars before
    }
    // Point sizes and line widths grow with the picture, up to what the GL draws.
    if (f.scale() != 1.0f) {
        GLfloat range[2] = {0, 0};
        glGetFloatv(GL_SMOOTH_POINT_SIZE_RANGE, range);
        pixelSizeLimits.pointMin = range[0];
        pixelSizeLimits.pointMax = range[1];
        glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, range);
        pixelSizeLimits.lineMin = range[0];
        pixelSizeLimits.lineMax = range[1];
    }
}

void clearFrameBars() {
    if (frameGeometry.filled()) return;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
}
