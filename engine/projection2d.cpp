/*
 * Pushes and pops both matrix stacks around pixel drawing; each enter needs its own leave, and
 * both end with modelview current.
 */
#include "engine/projection2d.h"

#include "engine/gl.h"

void enterOverlay2D(float w, float h) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, static_cast<double>(w), 0.0, static_cast<double>(h), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void leaveOverlay2D() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
