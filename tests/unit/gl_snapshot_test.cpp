// The save and restore of the GL state a frame's scenes hand on
// (runtime/play/gl_snapshot): read back through the GL's queries alone, and
// put back in full whatever the GL holds by then.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/gl.h"
#include "runtime/play/gl_snapshot.h"
#include "tests/unit/gl_fixture.h"

namespace {

using GlSnapshot = RecordingGlTest;

// Every part of the snapshot set to one of two opposite states, each
// capability the other way round in the other.
void setState(int variant) {
    const bool a = variant == 0;
    for (const GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_POINT_SMOOTH, GL_LINE_SMOOTH}) {
        if (a == (cap == GL_BLEND || cap == GL_TEXTURE_2D || cap == GL_LINE_SMOOTH)) {
            glEnable(cap);
        } else {
            glDisable(cap);
        }
    }
    glBlendFunc(a ? GL_SRC_ALPHA : GL_ONE, a ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(a ? GL_FALSE : GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, a ? 5 : 9);
    glMatrixMode(a ? GL_PROJECTION : GL_MODELVIEW);
    glColor4f(a ? 0.25f : 0.9f, 0.5f, a ? 0.75f : 0.1f, a ? 0.125f : 1.0f);
    glTexCoord2f(a ? 0.3f : 0.6f, a ? 0.7f : 0.2f);
    glPointSize(a ? 4 : 2);
    glLineWidth(a ? 3 : 1.5f);
}

// What the snapshot covers, as the recording GL holds it.
std::string held() {
    const rgl::State& s = rgl::state();
    std::string text;
    for (const GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_POINT_SMOOTH, GL_LINE_SMOOTH}) {
        text += s.isEnabled(cap) ? "1" : "0";
    }
    text += " " + std::to_string(s.blendSrc) + " " + std::to_string(s.blendDst) + " " + std::to_string(s.depthMask) +
            " " + std::to_string(s.boundTexture) + " " + std::to_string(s.matrixMode);
    for (const float c : s.color) text += " " + std::to_string(c);
    for (const float t : s.texCoord) text += " " + std::to_string(t);
    return text + " " + std::to_string(s.pointSize) + " " + std::to_string(s.lineWidth);
}

TEST_F(GlSnapshot, RestoresEveryPartItReadOverTheOppositeState) {
    for (int variant = 0; variant < 2; ++variant) {
        setState(variant);
        const std::string before = held();
        const std::size_t from = rgl::calls().size();
        const GlStateSnapshot saved = readGlState();
        // Reading changes nothing: queries only.
        for (std::size_t i = from; i < rgl::calls().size(); ++i) {
            const rgl::Call& c = rgl::calls()[i];
            EXPECT_TRUE(c.is("glIsEnabled") || c.is("glGetIntegerv") || c.is("glGetFloatv") || c.is("glGetBooleanv"))
                << c.name;
        }
        EXPECT_EQ(held(), before);
        setState(1 - variant);
        ASSERT_NE(held(), before) << "the two states must differ in every part";
        restoreGlState(saved);
        EXPECT_EQ(held(), before) << "variant " << variant;
    }
}

// A restore over the very state it saved still makes every call: a GL that
// changed behind the layer's back (a platform, another context user) is set
// again, and no call is left out because it looks redundant.
TEST_F(GlSnapshot, RestoreMakesEveryCallEvenOverTheSameState) {
    setState(0);
    const GlStateSnapshot saved = readGlState();
    const std::size_t from = rgl::calls().size();
    restoreGlState(saved);
    int caps = 0, others = 0;
    for (std::size_t i = from; i < rgl::calls().size(); ++i) {
        const rgl::Call& c = rgl::calls()[i];
        if (c.is("glEnable") || c.is("glDisable")) {
            ++caps;
        } else {
            ++others;
        }
    }
    EXPECT_EQ(caps, GlStateSnapshot::kCapCount);
    // Blend function, texture, matrix mode, depth mask, colour, texture coordinate, point size, line width.
    EXPECT_EQ(others, 8);
}

}  // namespace
