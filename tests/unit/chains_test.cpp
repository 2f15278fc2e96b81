// The random-walk chains scene on the recording GL.
#include <array>
#include <cmath>
#include <vector>

#include "engine/curves.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "scenes/chains.h"
#include "scenes/shared_textures.h"
#include "tests/unit/scene_test_util.h"

namespace {

constexpr int kChains = 30;
// Where the atoms' init leaves the generator: seeded with 11234, then 60 draws.
const std::uint32_t kStartState = advanceRandom(11234u, 60);

// The frame split into its dot quads and, per chain, its tip segment and its strip.
struct Frame {
    std::vector<rgl::Block> quads;
    std::vector<rgl::Block> tips, strips;
};

Frame frame() {
    Frame f;
    for (rgl::Block& b : rgl::blocks()) {
        if (b.primitive == GL_QUADS) f.quads.push_back(b);
        if (b.primitive == GL_LINES) f.tips.push_back(b);
        if (b.primitive == GL_LINE_STRIP) f.strips.push_back(b);
    }
    return f;
}

float distance(const rgl::Vertex& a, const rgl::Vertex& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
rgl::Vertex quadCentre(const rgl::Block& q) {
    return {(q.vertices[0].x + q.vertices[2].x) / 2, (q.vertices[0].y + q.vertices[2].y) / 2,
            (q.vertices[0].z + q.vertices[2].z) / 2};
}

class Chains : public RecordingGlTest {
protected:
    void SetUp() override {
        RecordingGlTest::SetUp();
        buildSharedTextures();
        seedRandom(kStartState);
        chainsInit();
        // At p = 1 every strip runs through the whole chain: that gives the lengths.
        rgl::reset();
        chainsRender(1);
        for (const rgl::Block& s : frame().strips) lengths.push_back(static_cast<int>(s.vertices.size()));
        rgl::reset();
    }
    void TearDown() override {
        chainsFree();
        releaseSharedTextures();
        RecordingGlTest::TearDown();
    }
    std::vector<int> lengths;
};

TEST_F(Chains, EveryChainHasTwentyToSixtyOnePoints) {
    ASSERT_EQ(lengths.size(), static_cast<std::size_t>(kChains));
    for (int l : lengths) {
        EXPECT_GE(l, 20);
        EXPECT_LE(l, 61);
    }
}

TEST_F(Chains, StartsWithInvisibleHeadDotsAndNoLines) {
    chainsRender(0);
    const Frame start = frame();
    ASSERT_EQ(start.quads.size(), static_cast<std::size_t>(kChains));
    for (const rgl::Block& q : start.quads) EXPECT_EQ(q.colours[0][3], 0.0f);
    ASSERT_EQ(start.tips.size(), static_cast<std::size_t>(kChains));
    for (const rgl::Block& b : start.tips) EXPECT_TRUE(b.vertices.empty());
    for (const rgl::Block& b : start.strips) EXPECT_TRUE(b.vertices.empty());

    // By p = 1 each chain has drifted as a whole by at most 2.5 * 0.5 * sqrt(3), and some do drift.
    rgl::reset();
    chainsRender(1);
    const Frame end = frame();
    EXPECT_TRUE(end.quads.size() > 0);
    float longest = 0;
    for (std::size_t n = 0; n < static_cast<std::size_t>(kChains); ++n) {
        const float d = distance(quadCentre(start.quads[n]), end.strips[n].vertices[0]);
        EXPECT_LE(d, 2.5f * 0.5f * std::sqrt(3.0f) + 1e-4f);
        longest = std::max(longest, d);
    }
    EXPECT_GT(longest, 0.1f);
}

TEST_F(Chains, AtTheEndEveryPointIsShownAndThereAreNoHeadDots) {
    chainsRender(1);
    const Frame end = frame();
    int total = 0;
    for (int l : lengths) total += l;
    EXPECT_EQ(end.quads.size(), static_cast<std::size_t>(total));
    for (std::size_t n = 0; n < static_cast<std::size_t>(kChains); ++n) {
        // the tip is the last point: a segment of zero length on the strip's end
        ASSERT_EQ(end.tips[n].vertices.size(), 2u);
        EXPECT_EQ(distance(end.tips[n].vertices[0], end.tips[n].vertices[1]), 0.0f);
        EXPECT_EQ(distance(end.tips[n].vertices[0], end.strips[n].vertices.back()), 0.0f);
    }
}

TEST_F(Chains, HalfwayEachChainShowsHalfItsDotsAndItsTipSlidesToTheNext) {
    const float p = 0.5f;
    chainsRender(p);
    const Frame half = frame();
    std::size_t quad = 0;
    for (std::size_t n = 0; n < static_cast<std::size_t>(kChains); ++n) {
        const float l = static_cast<float>(lengths[n]) * p;
        const auto k = static_cast<std::size_t>(l);
        const float f = l - static_cast<float>(k);
        // head dot k at alpha fade f, then dots 0 ... k - 1 at the full fade (1 here)
        EXPECT_FLOAT_EQ(half.quads[quad].colours[0][3], f) << n;
        for (std::size_t j = 1; j <= k; ++j) EXPECT_EQ(half.quads[quad + j].colours[0][3], 1.0f);
        const rgl::Vertex head = quadCentre(half.quads[quad]);
        quad += k + 1;

        const auto& strip = half.strips[n].vertices;
        ASSERT_EQ(strip.size(), k);
        for (const auto& c : half.strips[n].colours) EXPECT_EQ(c, (std::array<float, 4>{0.7f, 0, 0, 1}));
        // the tip runs from the last reached point the fraction f of the way to the head dot
        const auto& tip = half.tips[n].vertices;
        ASSERT_EQ(tip.size(), 2u);
        EXPECT_EQ(distance(tip[0], strip.back()), 0.0f);
        const float step = distance(strip.back(), head);
        EXPECT_GE(step, 0.2f - 1e-4f);
        EXPECT_LE(step, 0.25f + 1e-4f);
        EXPECT_NEAR(distance(tip[0], tip[1]), f * step, 1e-4);
        EXPECT_NEAR(distance(tip[1], head), (1 - f) * step, 1e-4);
        // an even chain has no fraction left: its head dot is invisible and its tip has no length
        if (lengths[n] % 2 == 0) {
            EXPECT_EQ(f, 0.0f);
        }
    }
    EXPECT_EQ(quad, half.quads.size());
}

TEST_F(Chains, TipSegmentInheritsTheCurrentColour) {
    // Red once an earlier chain's strip had a point, otherwise still the dots' black.
    bool sawBlack = false, sawRed = false;
    for (float p : {0.02f, 0.04f, 0.06f, 0.3f}) {
        rgl::reset();
        chainsRender(p);
        const Frame fr = frame();
        bool earlierStripHadAPoint = false;
        for (std::size_t n = 0; n < static_cast<std::size_t>(kChains); ++n) {
            const auto& tip = fr.tips[n].colours;
            if (!tip.empty()) {
                const float fade = sineWindow(p, 0, 1, 7);
                const std::array<float, 4> expected =
                    earlierStripHadAPoint ? std::array<float, 4>{0.7f, 0, 0, fade} : std::array<float, 4>{0, 0, 0, fade};
                EXPECT_EQ(tip[0], expected) << p << " " << n;
                EXPECT_EQ(tip[1], expected);
                (earlierStripHadAPoint ? sawRed : sawBlack) = true;
            }
            earlierStripHadAPoint = earlierStripHadAPoint || !fr.strips[n].vertices.empty();
        }
    }
    EXPECT_TRUE(sawBlack);
    EXPECT_TRUE(sawRed);
}

TEST_F(Chains, FadesInAndOutFastWithGainSeven) {
    const float edge = std::asin(1.0f / 7) / 3.141592f;
    struct Case {
        float p, fade;
    };
    const Case cases[] = {
        {0.02f, 7 * std::sin(0.02f * 3.141592f)},
        {edge * 1.01f, 1},
        {0.5f, 1},
        {1 - edge * 1.01f, 1},
        {0.98f, 7 * std::sin(0.02f * 3.141592f)},
    };
    for (const Case& c : cases) {
        rgl::reset();
        chainsRender(c.p);
        // the last dot colour set is the chains' full fade
        const auto colours = rgl::callsNamed("glColor4f");
        float fade = -1;
        for (const auto& col : colours)
            if (col[0] == 0) fade = static_cast<float>(col[3]);
        EXPECT_NEAR(fade, c.fade, 1e-5) << c.p;
    }
}

TEST_F(Chains, SpritesFaceTheViewerAndTheMatrixKeepsTheTranslation) {
    chainsRender(0.4f);
    // Only rotation and translation in the matrix: each sprite's side is 2 * 0.05.
    for (const rgl::Block& q : frame().quads) ASSERT_NEAR(distance(q.vertices[0], q.vertices[1]), 0.1f, 1e-5);
    EXPECT_FALSE(frame().quads.empty());
    const auto binds = rgl::callsNamed("glBindTexture");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0][1], dotRingTexture->glName);
    // translated 5 back, then turned
    const rgl::Mat4& m = rgl::state().modelview.back();
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(m[14], -5.0f);
}

}  // namespace
