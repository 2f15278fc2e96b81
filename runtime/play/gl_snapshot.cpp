/*
 * Reads a fixed set of GL state into a struct and later sets it again from there. One table of
 * capabilities drives both loops, so enabled[i] stands for the same capability when read and when
 * restored. Both functions need a current GL context and must run outside glBegin and glEnd, where
 * GL refuses queries and most state changes.
 */
#include "runtime/play/gl_snapshot.h"

#include "engine/gl.h"

namespace {

// Every capability the scenes or the overlay switch.
constexpr GLenum kSnapshotCaps[GlStateSnapshot::kCapCount] = {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_POINT_SMOOTH,
                                                             GL_LINE_SMOOTH};

}  // namespace

GlStateSnapshot readGlState() {
    GlStateSnapshot s;
    for (int i = 0; i < GlStateSnapshot::kCapCount; ++i) s.enabled[i] = glIsEnabled(kSnapshotCaps[i]) != GL_FALSE;
    GLint v = 0;
    glGetIntegerv(GL_BLEND_SRC, &v);
    s.blendSrc = v;
    glGetIntegerv(GL_BLEND_DST, &v);
    s.blendDst = v;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    s.boundTexture = v;
    glGetIntegerv(GL_MATRIX_MODE, &v);
    s.matrixMode = v;
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depthMask = mask != GL_FALSE;
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.texCoord);
    glGetFloatv(GL_POINT_SIZE, &s.pointSize);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    return s;
}

void restoreGlState(const GlStateSnapshot& s) {
    // A capability that was off is switched off explicitly, since drawing after the snapshot may
    // have turned it on.
    for (int i = 0; i < GlStateSnapshot::kCapCount; ++i) {
        if (s.enabled[i]) {
            glEnable(kSnapshotCaps[i]);
        } else {
            glDisable(kSnapshotCaps[i]);
        }
    }
    glBlendFunc(static_cast<GLenum>(s.blendSrc), static_cast<GLenum>(s.blendDst));
    // A saved name of 0 binds GL's default texture again.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.boundTexture));
    glMatrixMode(static_cast<GLenum>(s.matrixMode));
    glDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
    glColor4f(s.color[0], s.color[1], s.color[2], s.color[3]);
    glTexCoord2f(s.texCoord[0], s.texCoord[1]);
    glPointSize(s.pointSize);
    glLineWidth(s.lineWidth);
}
