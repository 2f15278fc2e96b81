// What every scene of the timeline must hold, window by window: its render
// allocates nothing, makes no GL error, leaves the matrix stacks as deep as it
// found them and leaves the GL state the table below gives. A later scene in
// the same frame inherits that state, so it is part of what a scene draws.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/demo.h"
#include "engine/random.h"
#include "engine/text_images.h"
#include "scenes/shared_textures.h"
#include "scenes/timeline.h"
#include "tests/unit/scene_test_util.h"

namespace {

// A capability after the render: on, off, or as the render found it.
enum class Cap { Off, On, Kept };
// The blend function after the render.
enum class Blend {
    Kept,
    Alpha,  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA: translucency
    Glow,   // GL_SRC_ALPHA, GL_ONE
    Added,  // GL_ONE, GL_ONE: the screen text's second pass
};
// The texture bound after the render; Own where the scene leaves one of its
// own bound that no later scene relies on (they all bind before texturing).
enum class Tex { Kept, Own, Ring, PortraitA };
// Point size and line width: a value, or these.
constexpr float kKeptSize = -1;
constexpr float kAnySize = -2;

struct Leftovers {
    const char* window;  // the timeline row
    float progress;
    Cap blend;
    Blend blendFunc;
    Cap depthTest;
    Cap depthMask;
    Cap texturing;
    Cap pointSmooth;
    float lineWidth;
    float pointSize;
    Tex texture;
    bool camera;  // the modelview holds the scene's own camera (else it is as found)
    const rgl::Colour* colour = nullptr;  // the current colour, where it is part of what the scene leaves
};

constexpr rgl::Colour kOpaqueWhite{1, 1, 1, 1};
// The star burst's black at its full alpha of 0.8 (from p = 0.5 on).
constexpr rgl::Colour kBurstBlack{0, 0, 0, 0.8f};

// Several progresses for a scene whose state or drawing changes with it; the
// automaton's rows run in this order, so its first row takes a step.
const Leftovers kLeftovers[] = {
    // window, p: blend, function, depth test, depth writes, texturing, point smoothing, line, point, texture, camera
    {"credits", 0.7f, Cap::Off, Blend::Added, Cap::Kept, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, kKeptSize, Tex::Own, false},
    {"star burst", 0.3f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, kAnySize, Tex::Kept, true},
    {"star burst", 0.7f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, kAnySize, Tex::Kept, true, &kBurstBlack},
    {"atoms", 0.5f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, kKeptSize, Tex::Own, true},
    {"atoms", 0.99f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, kKeptSize, Tex::Own, true},
    {"chains", 0.4f, Cap::On, Blend::Alpha, Cap::Off, Cap::Off, Cap::Off, Cap::Kept, 1, kKeptSize, Tex::Own, true},
    {"chains", 0.6f, Cap::On, Blend::Alpha, Cap::Off, Cap::Off, Cap::Off, Cap::Kept, 1, kKeptSize, Tex::Own, true},
    {"helices", 0.3f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::Kept, 2, kKeptSize, Tex::Own, true, &kOpaqueWhite},
    {"helices", 0.5f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::Kept, 2, kKeptSize, Tex::Own, true, &kOpaqueWhite},
    {"cluster", 0.4f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, 1, 2, Tex::Kept, true},
    {"cluster", 0.5f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, 1, 2, Tex::Kept, true},
    {"cells", 0.5f, Cap::On, Blend::Alpha, Cap::Off, Cap::On, Cap::Off, Cap::Kept, 1, kKeptSize, Tex::Kept, true},
    {"automaton", 0.3f, Cap::On, Blend::Alpha, Cap::Kept, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, 1.5f, Tex::Kept, true},
    {"automaton", 0.1f, Cap::On, Blend::Alpha, Cap::Kept, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, 1.5f, Tex::Kept, true},
    {"automaton", 0.12f, Cap::On, Blend::Alpha, Cap::Kept, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, 1.5f, Tex::Kept, true},
    {"web grass", 0.7f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::On, Cap::Kept, 1, kKeptSize, Tex::Ring, true},
    {"web grass", 0.75f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::On, Cap::Kept, 1, kKeptSize, Tex::Ring, true},
    // 0.25 lies in a pulse of the first jellyfish.
    {"jellyfish", 0.25f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::On, 1, 2, Tex::Kept, true},
    {"jellyfish", 0.4f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::On, 1, 2, Tex::Kept, true},
    // Before the slab (0.38) and the blossoms (0.7) depth writes and the point size stay as found.
    {"monolith field", 0.3f, Cap::On, Blend::Alpha, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, 1, kKeptSize, Tex::Kept, true},
    {"monolith field", 0.75f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::Kept, 1, 3, Tex::Kept, true},
    {"monolith field", 0.85f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::Kept, 1, 3, Tex::Kept, true},
    {"flower meadow", 0.5f, Cap::On, Blend::Alpha, Cap::On, Cap::On, Cap::Off, Cap::Kept, 1, kKeptSize, Tex::Kept, true},
    // The city never sets a line width; its towers' mast dots set the point size.
    {"rising city", 0.7f, Cap::On, Blend::Glow, Cap::On, Cap::On, Cap::Off, Cap::Kept, kKeptSize, kAnySize, Tex::Kept, true},
    {"rising city", 0.75f, Cap::On, Blend::Glow, Cap::On, Cap::On, Cap::Off, Cap::Kept, kKeptSize, kAnySize, Tex::Kept, true},
    {"portraits", 0.6f, Cap::On, Blend::Glow, Cap::On, Cap::On, Cap::Off, Cap::Kept, 1, 3, Tex::PortraitA, true},
    {"portraits", 0.85f, Cap::On, Blend::Glow, Cap::On, Cap::On, Cap::Off, Cap::Kept, 1, 3, Tex::PortraitA, true},
    // The greeting labels' text drawing switches blending off and leaves its blend function.
    {"galaxy", 0.3f, Cap::Off, Blend::Glow, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, 5, Tex::Own, true},
    {"galaxy", 0.8f, Cap::Off, Blend::Glow, Cap::Off, Cap::Kept, Cap::Off, Cap::Kept, kKeptSize, 5, Tex::Own, true},
};

// Two states a render may find, opposite in every capability the table names.
struct Found {
    bool blend;
    GLenum blendSrc, blendDst;
    bool depthTest, depthMask, texturing, pointSmooth;
    float lineWidth, pointSize;
    GLuint texture;
};
constexpr Found kFound[] = {
    {true, GL_ONE, GL_ZERO, true, true, true, true, 3, 7, 98},
    {false, GL_ZERO, GL_ONE, false, false, false, false, 5, 9, 99},
};

void setCap(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }

void enter(const Found& f) {
    setCap(GL_BLEND, f.blend);
    glBlendFunc(f.blendSrc, f.blendDst);
    setCap(GL_DEPTH_TEST, f.depthTest);
    glDepthMask(f.depthMask ? GL_TRUE : GL_FALSE);
    setCap(GL_TEXTURE_2D, f.texturing);
    setCap(GL_POINT_SMOOTH, f.pointSmooth);
    glLineWidth(f.lineWidth);
    glPointSize(f.pointSize);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
}

void expectCap(const char* what, Cap expected, bool found, bool left) {
    if (expected == Cap::Kept) {
        EXPECT_EQ(left, found) << what << " changed";
    } else {
        EXPECT_EQ(left, expected == Cap::On) << what;
    }
}

void expectSize(const char* what, float expected, float found, float left) {
    if (expected == kAnySize) return;
    EXPECT_EQ(left, expected == kKeptSize ? found : expected) << what;
}

const TimelineEntry* timelineRow(const char* name) {
    for (const TimelineEntry& e : kTimeline) {
        if (std::strcmp(e.name, name) == 0) return &e;
    }
    return nullptr;
}

class SceneContract : public RecordingGlTest {
protected:
    // The automaton steps from its program-start state in every test, as in a run.
    void SetUp() override {
        RecordingGlTest::SetUp();
        automatonReset();
    }
    // Every scene built once, in the program's order, as at start-up.
    static void SetUpTestSuite() {
        savedRandomState = randomState;
        savedClearColor = clearColor;
        rgl::setMode(rgl::Mode::Record);
        rgl::reset();
        buildSharedTextures();
        uploadTextImages();
        for (const SceneModule& m : kSceneModules) m.init();
    }
    static void TearDownTestSuite() {
        // The automaton's stepping and the city's background outlive a free.
        automatonReset();
        for (const SceneModule& m : kSceneModules) m.free();
        releaseSharedTextures();
        textImageCount = 0;
        for (auto& e : textImages) e = TextImageEntry{};
        clearColor = savedClearColor;
        randomState = savedRandomState;
        demoTimeMs = 0;
    }
    static inline std::uint32_t savedRandomState = 0;
    static inline Vector3 savedClearColor;
};

TEST_F(SceneContract, EveryWindowOfTheTimelineHasARowAndEveryRowAWindow) {
    for (const TimelineEntry& e : kTimeline) {
        bool found = false;
        for (const Leftovers& row : kLeftovers) found = found || std::strcmp(row.window, e.name) == 0;
        EXPECT_TRUE(found) << e.name;
    }
    for (const Leftovers& row : kLeftovers) EXPECT_NE(timelineRow(row.window), nullptr) << row.window;
}

TEST_F(SceneContract, TheAllocationCountSeesAnAllocation) {
    static int* volatile sink = nullptr;
    EXPECT_EQ(allocationsDuring([] {
                  sink = new int(1);
                  delete sink;
              }),
              1u);
}

// Renders the window at progress p (demoTimeMs inside the window to match),
// entered from `found`, and checks what every render must hold. Returns the
// modelview matrix the render found.
rgl::Mat4 renderChecked(const TimelineEntry& entry, float p, const Found& found) {
    rgl::reset();
    enter(found);
    const rgl::Mat4 foundModelview = rgl::state().modelview.back();
    const SceneWindow& w = entry.window;
    demoTimeMs = w.start + static_cast<std::int32_t>(p * static_cast<float>(w.end - w.start));

    EXPECT_EQ(allocationsDuring([&] { entry.render(p); }), 0u);

    const rgl::State& s = rgl::state();
    EXPECT_EQ(s.errors, 0) << s.firstError;
    EXPECT_FALSE(s.insideBegin);
    EXPECT_EQ(s.matrixMode, static_cast<GLenum>(GL_MODELVIEW));
    EXPECT_EQ(s.modelview.size(), 1u);
    EXPECT_EQ(s.projection.size(), 1u);
    EXPECT_EQ(s.projection.back(), rgl::identity());
    return foundModelview;
}

std::string trace(const char* window, float p, const Found& found) {
    return std::string(window) + " at " + std::to_string(p) +
           (found.blend ? ", entered with everything on" : ", entered with everything off");
}

TEST_F(SceneContract, EveryWindowRendersAtItsStartMiddleAndEndWithoutAllocationOrError) {
    for (const TimelineEntry& entry : kTimeline) {
        for (const float p : {0.0f, 0.5f, 1.0f}) {
            for (const Found& found : kFound) {
                SCOPED_TRACE(trace(entry.name, p, found));
                renderChecked(entry, p, found);
            }
        }
    }
}

TEST_F(SceneContract, RendersLeaveTheirState) {
    for (const Leftovers& row : kLeftovers) {
        const TimelineEntry* entry = timelineRow(row.window);
        ASSERT_NE(entry, nullptr) << row.window;
        for (const Found& found : kFound) {
            SCOPED_TRACE(trace(row.window, row.progress, found));
            const rgl::Mat4 foundModelview = renderChecked(*entry, row.progress, found);

            const rgl::State& s = rgl::state();
            if (row.camera) {
                EXPECT_NE(s.modelview.back(), foundModelview);
                EXPECT_NE(s.modelview.back(), rgl::identity());
            } else {
                EXPECT_EQ(s.modelview.back(), foundModelview);
            }

            expectCap("blending", row.blend, found.blend, s.isEnabled(GL_BLEND));
            expectCap("depth test", row.depthTest, found.depthTest, s.isEnabled(GL_DEPTH_TEST));
            expectCap("depth writes", row.depthMask, found.depthMask, s.depthMask);
            expectCap("texturing", row.texturing, found.texturing, s.isEnabled(GL_TEXTURE_2D));
            expectCap("point smoothing", row.pointSmooth, found.pointSmooth, s.isEnabled(GL_POINT_SMOOTH));
            expectSize("line width", row.lineWidth, found.lineWidth, s.lineWidth);
            expectSize("point size", row.pointSize, found.pointSize, s.pointSize);

            switch (row.blendFunc) {
                case Blend::Kept:
                    EXPECT_EQ(s.blendSrc, found.blendSrc);
                    EXPECT_EQ(s.blendDst, found.blendDst);
                    break;
                case Blend::Alpha:
                    EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_SRC_ALPHA));
                    EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
                    break;
                case Blend::Glow:
                    EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_SRC_ALPHA));
                    EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
                    break;
                case Blend::Added:
                    EXPECT_EQ(s.blendSrc, static_cast<GLenum>(GL_ONE));
                    EXPECT_EQ(s.blendDst, static_cast<GLenum>(GL_ONE));
                    break;
            }
            switch (row.texture) {
                case Tex::Kept: EXPECT_EQ(s.boundTexture, found.texture); break;
                case Tex::Own: EXPECT_NE(s.boundTexture, found.texture); break;
                case Tex::Ring: EXPECT_EQ(s.boundTexture, ringTexture->glName); break;
                case Tex::PortraitA: EXPECT_EQ(s.boundTexture, portraitTextureA->glName); break;
            }
            if (row.colour != nullptr) {
                EXPECT_EQ(s.color, *row.colour);
            }
        }
    }
}

}  // namespace
