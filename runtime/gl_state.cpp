/*
 * Sets the OpenGL state once, with point and line smoothing depending on smoothingEnabled, which
 * has to be set beforehand.
 */
#include "runtime/gl_state.h"

#include "engine/demo.h"
#include "engine/gl.h"

void setFixedGlState() {
    if (smoothingEnabled) {
        glEnable(GL_POINT_SMOOTH);
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_LINE_SMOOTH);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    }
    glDepthMask(GL_TRUE);
    glViewport(0, 0, kScreenWidth, kScreenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 45 degrees, aspect 640/480 as a float division, near 0.5, far 14000.
    const float aspect = static_cast<float>(kScreenWidth) / static_cast<float>(kScreenHeight);
    gluPerspective(45.0, static_cast<double>(aspect), 0.5, 14000.0);
    // Left selected on return, so later matrix calls change the modelview and not the projection.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
