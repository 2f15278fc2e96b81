// nv_portraits: paints the two grey head-and-shoulders portraits compiled into
// the demo.
//
//   nv_portraits OUT_CPP [--pgm DIR]
//
// Each portrait is built from soft-edged distance shapes (head, hair, neck,
// shoulders, clothing, eyes, nose, mouth) lit by one light from the upper left,
// supersampled, then reduced to 16 grey levels with a light ordered dither.
// OUT_CPP defines portraitNibblesA and portraitNibblesB: 128 x 128 pixels, two
// per byte, high nibble first, nibble 0 white and 15 darkest; and the same two
// painted again at 256 x 256 and 512 x 512 (portraitLevels), for frames taller
// than 480 lines. With --pgm the 128 x 128 pair is also written as
// DIR/portrait_a.pgm and DIR/portrait_b.pgm.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;
constexpr int kSubSamples = 4;
// The larger paintings, as multiples of kSize.
constexpr int kLevelScales[] = {2, 4};

// Shape edges up to one pixel soft are the anti-aliased outline: a painting
// k times larger draws them k times narrower, so they stay one pixel wide.
// Wider softness is shading, drawn at the same place whatever the size.
float edgeScale = 1.0f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float mix(float a, float b, float t) { return a + (b - a) * t; }
float smoothstep(float a, float b, float x) {
    const float t = clamp01((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}
// Coverage of a shape from its signed distance (negative inside), edge `soft` pixels wide.
float inside(float distance, float soft = 0.6f) {
    return clamp01(0.5f - distance / (soft <= 1.0f ? soft * edgeScale : soft));
}

struct Vec2 {
    float x, y;
};

// Intersection of two distance shapes with the corner rounded over about k pixels.
float smoothMax(float a, float b, float k) {
    const float h = clamp01(0.5f - 0.5f * (b - a) / k);
    return mix(b, a, h) + k * h * (1.0f - h);
}

// Approximate signed distance to an axis-aligned ellipse.
float ellipseDistance(Vec2 p, Vec2 c, float rx, float ry) {
    const float nx = (p.x - c.x) / rx;
    const float ny = (p.y - c.y) / ry;
    return (std::sqrt(nx * nx + ny * ny) - 1.0f) * std::min(rx, ry);
}

// Distance to the segment a-b.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float t = clamp01(((p.x - a.x) * bx + (p.y - a.y) * by) / (bx * bx + by * by));
    const float dx = p.x - a.x - bx * t, dy = p.y - a.y - by * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Smooth deterministic value noise in about [-1, 1].
float hashNoise(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}
float valueNoise(float x, float y) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = smoothstep(0, 1, x - static_cast<float>(ix));
    const float fy = smoothstep(0, 1, y - static_cast<float>(iy));
    const float top = mix(hashNoise(ix, iy), hashNoise(ix + 1, iy), fx);
    const float bottom = mix(hashNoise(ix, iy + 1), hashNoise(ix + 1, iy + 1), fx);
    return mix(top, bottom, fy);
}

enum class Hair { ShortParted, LongWavy };
enum class Clothes { SuitAndTie, ScoopTop };

struct Person {
    Vec2 face;         // centre of the head oval
    float faceRx;      // half width at the cheekbones
    float faceRy;      // half height, crown to chin
    float chinTaper;   // how much the oval narrows towards the chin (0 = none)
    float jawSquare;   // superellipse exponent of the lower face (2 = round)
    float skin;        // skin brightness 0..1
    Hair hair;
    float hairTone;    // hair brightness 0..1
    Clothes clothes;
    float clothTone;   // main garment brightness
    float neckHalf;    // half width of the neck
    bool glasses;
    float lipTone;     // how dark the lips are (0 = like skin)
    float browTilt;    // eyebrow slope, positive raises the outer end
    float browWeight;  // eyebrow thickness in pixels
};

// The light comes from the upper left, a little in front.
constexpr float kLightX = -0.48f, kLightY = -0.52f, kLightZ = 0.70f;

float lambert(float nx, float ny, float nz) {
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    return std::max(0.0f, (nx * kLightX + ny * kLightY + nz * kLightZ) / len);
}

class Painter {
public:
    explicit Painter(const Person& person) : s_(person) {}

    // Brightness (1 white, 0 black) at a point of the 128 x 128 picture.
    float sample(Vec2 p) const {
        float c = background(p);
        if (s_.hair == Hair::LongWavy) layer(c, backHair(p));
        layer(c, neck(p));
        layer(c, torso(p));
        layer(c, ears(p));
        layer(c, head(p));
        layer(c, features(p));
        layer(c, frontHair(p));
        if (s_.glasses) layer(c, glasses(p));
        return clamp01(c);
    }

private:
    struct Layer {
        float alpha;
        float value;
    };
    static void layer(float& c, Layer l) { c = mix(c, l.value, clamp01(l.alpha)); }

    float eyeY() const { return s_.face.y + 0.02f * s_.faceRy; }

    float background(Vec2 p) const {
        // Pale studio backdrop, brightest behind the lit side of the head.
        const float dx = (p.x - 40.0f) / 128.0f, dy = (p.y - 40.0f) / 128.0f;
        const float glow = std::exp(-(dx * dx + dy * dy) * 4.0f);
        const float ground = 0.80f + 0.17f * glow;
        // Soft shadow of the figure thrown to the lower right.
        const Vec2 q{p.x - 5.0f, p.y - 3.0f};
        const float figure = std::min(ellipseDistance(q, s_.face, s_.faceRx + 6.0f, s_.faceRy + 4.0f), torsoDistance(q));
        return ground * (1.0f - 0.10f * inside(figure, 10.0f));
    }

    // Half width of the head oval at height y: narrows towards the chin.
    float headHalfWidth(float y) const {
        const float ny = (y - s_.face.y) / s_.faceRy;
        const float e = ny > 0 ? s_.jawSquare : 2.0f;
        const float round = std::pow(std::max(0.0f, 1.0f - std::pow(std::fabs(ny), e)), 1.0f / e);
        const float taper = ny > 0 ? 1.0f - s_.chinTaper * ny * ny : 1.0f;
        return s_.faceRx * round * taper;
    }

    float headDistance(Vec2 p) const {
        const float ny = (p.y - s_.face.y) / s_.faceRy;
        if (std::fabs(ny) >= 1.0f) return ellipseDistance(p, s_.face, s_.faceRx, s_.faceRy);
        const float half = headHalfWidth(p.y);
        const float horizontal = std::fabs(p.x - s_.face.x) - half;
        const float vertical = ellipseDistance(p, s_.face, s_.faceRx, s_.faceRy);
        return std::max(horizontal * 0.9f, vertical);
    }

    float skinShade(float nx, float ny) const {
        const float nz = std::sqrt(std::max(0.05f, 1.0f - nx * nx - ny * ny));
        return s_.skin * (0.42f + 0.62f * lambert(nx, ny, nz));
    }

    Layer head(Vec2 p) const {
        const float d = headDistance(p);
        const float half = std::max(1.0f, headHalfWidth(p.y));
        const float nx = clamp01(std::fabs(p.x - s_.face.x) / (half + 1.0f)) * (p.x < s_.face.x ? -1.0f : 1.0f);
        const float ny = (p.y - s_.face.y) / s_.faceRy;
        float v = skinShade(nx * 0.92f, ny * 0.7f);
        // Cheek warmth and a soft shadow along the jaw.
        const float jaw = smoothstep(0.55f, 0.95f, ny) * smoothstep(0.3f, 1.0f, std::fabs(nx));
        v *= 1.0f - 0.25f * jaw;
        v += 0.02f * valueNoise(p.x * 0.4f, p.y * 0.4f);
        return {inside(d), v};
    }

    Layer ears(Vec2 p) const {
        const float y = eyeY() + 4.0f;
        const float x = s_.faceRx * 0.98f;
        const float dl = ellipseDistance(p, {s_.face.x - x, y}, 4.0f, 7.5f);
        const float dr = ellipseDistance(p, {s_.face.x + x, y}, 4.0f, 7.5f);
        const bool left = dl < dr;
        const float d = std::min(dl, dr);
        const float cx = left ? s_.face.x - x : s_.face.x + x;
        float v = s_.skin * (left ? 0.82f : 0.55f);
        // Inner ear fold.
        const float fold = ellipseDistance(p, {cx + (left ? 0.8f : -0.8f), y}, 1.8f, 4.5f);
        v *= 1.0f - 0.25f * inside(fold, 1.5f);
        return {inside(d), v};
    }

    // Top edge of the shoulders at horizontal offset ax from the middle.
    static float shoulderTop(float ax) { return 99.0f + 0.0042f * ax * ax; }

    Layer neck(Vec2 p) const {
        const float top = s_.face.y + s_.faceRy * 0.45f;
        const float base = shoulderTop(0.0f);
        // The neck flares into the shoulders near its base.
        const float flare = 9.0f * std::pow(smoothstep(base - 14.0f, base + 4.0f, p.y), 2.0f);
        const float half = s_.neckHalf + flare;
        const float dx = std::fabs(p.x - s_.face.x) - half;
        const float d = std::max(dx, std::max(top - p.y, p.y - (base + 10.0f)));
        const float nx = (p.x - s_.face.x) / (half + 2.0f);
        float v = s_.skin * (0.50f + 0.40f * lambert(nx, 0.1f, std::sqrt(std::max(0.1f, 1.0f - nx * nx))));
        // Shadow cast by the chin.
        const float chin = s_.face.y + s_.faceRy;
        v *= 1.0f - 0.40f * (1.0f - smoothstep(chin - 1.0f, chin + 8.0f, p.y));
        return {inside(d), v};
    }

    float torsoDistance(Vec2 p) const {
        const float ax = std::fabs(p.x - s_.face.x);
        const float top = shoulderTop(ax) - p.y;
        const float side = ax - (62.0f + 0.25f * std::max(0.0f, p.y - 110.0f));
        const float shoulder = ellipseDistance(p, {s_.face.x + (p.x < s_.face.x ? -44.0f : 44.0f), 124.0f}, 20.0f, 18.0f);
        return std::min(std::max(top, side), shoulder);
    }

    Layer torso(Vec2 p) const {
        const float d = torsoDistance(p);
        const float nx = clamp01(std::fabs(p.x - s_.face.x) / 66.0f) * (p.x < s_.face.x ? -1.0f : 1.0f);
        const float ny = -0.5f + 0.4f * smoothstep(100.0f, 128.0f, p.y);
        const float shade = 0.55f + 0.5f * lambert(nx, ny, std::sqrt(std::max(0.05f, 1.0f - nx * nx)));
        float v = s_.clothTone * shade;
        if (s_.clothes == Clothes::SuitAndTie) {
            v = suit(p, v, shade);
        } else {
            v = scoopTop(p, v, shade);
        }
        return {inside(d), v};
    }

    float suit(Vec2 p, float jacket, float shade) const {
        const float x = p.x - s_.face.x;
        const float ax = std::fabs(x);
        const float openTop = 100.0f;
        // The jacket opens in a V down to the button line; the shirt shows inside.
        const float vHalf = 17.0f - (p.y - openTop) * 0.62f;
        float v = jacket;
        // Lapel: a lighter ridge along each side of the V.
        const float lapel = std::fabs(ax - (vHalf + 4.0f));
        v += 0.08f * (1.0f - smoothstep(0.0f, 4.0f, lapel)) * (x < 0 ? 1.0f : 0.4f);
        const float lapelEdge = std::fabs(ax - vHalf);
        v *= 1.0f - 0.5f * (1.0f - smoothstep(0.0f, 1.2f, lapelEdge));
        // Shirt collar standing round the neck above the jacket.
        const float collarTop = shoulderTop(0.0f) - 5.0f + 0.02f * x * x;
        const float band = std::max(std::max(collarTop - p.y, p.y - (collarTop + 6.0f)), ax - (s_.neckHalf + 5.0f));
        v = mix(v, 0.90f * (0.72f + 0.3f * shade) * (x > 4.0f ? 0.85f : 1.0f), inside(band, 0.8f));
        if (ax < vHalf) {
            float shirt = 0.93f * (0.75f + 0.3f * shade);
            // Collar points either side of the knot.
            const float collar = segmentDistance(p, {s_.face.x - 2.0f, 101.0f}, {s_.face.x - 9.0f, 108.0f});
            const float collar2 = segmentDistance(p, {s_.face.x + 2.0f, 101.0f}, {s_.face.x + 9.0f, 108.0f});
            shirt *= 1.0f - 0.35f * (1.0f - smoothstep(0.0f, 1.0f, std::min(collar, collar2)));
            // Tie: a knot and a blade widening downwards.
            const float knot = ellipseDistance(p, {s_.face.x, 104.0f}, 3.2f, 2.8f);
            const float bladeHalf = 2.6f + (p.y - 106.0f) * 0.12f;
            const float blade = std::max(ax - bladeHalf, 106.0f - p.y);
            const float tie = std::min(knot, blade);
            const float tieTone = 0.18f + 0.1f * (x < 0 ? 1.0f : 0.0f) + 0.06f * std::sin(p.y * 1.3f + p.x * 0.8f);
            shirt = mix(shirt, tieTone, inside(tie, 0.8f));
            v = mix(v, shirt, inside(ax - vHalf, 0.8f));
        }
        return v;
    }

    float scoopTop(Vec2 p, float top, float shade) const {
        // A round neckline shows the skin of the upper chest and the collarbones.
        const float neckline = ellipseDistance(p, {s_.face.x, 99.0f}, 21.0f, 13.0f);
        float v = top;
        // Soft folds in the fabric.
        v *= 1.0f - 0.06f * (0.5f + 0.5f * std::sin(p.x * 0.35f + p.y * 0.12f));
        const float hem = std::fabs(neckline);
        v *= 1.0f - 0.25f * (1.0f - smoothstep(0.0f, 1.5f, hem));
        const float chest = s_.skin * (0.55f + 0.35f * shade);
        float skinV = chest;
        const float bone = std::min(segmentDistance(p, {s_.face.x - 3.0f, 103.0f}, {s_.face.x - 16.0f, 100.0f}),
                                    segmentDistance(p, {s_.face.x + 3.0f, 103.0f}, {s_.face.x + 16.0f, 100.0f}));
        skinV *= 1.0f - 0.12f * (1.0f - smoothstep(0.0f, 1.6f, bone - 1.0f));
        // A thin necklace with a small pendant.
        const float chainY = 101.0f + 0.012f * (p.x - s_.face.x) * (p.x - s_.face.x);
        skinV = mix(skinV, 0.35f, 0.8f * inside(std::fabs(p.y - chainY) - 0.35f, 0.7f) *
                                      (1.0f - smoothstep(12.0f, 14.0f, std::fabs(p.x - s_.face.x))));
        skinV = mix(skinV, 0.25f, inside(ellipseDistance(p, {s_.face.x, 103.5f}, 1.5f, 2.0f)));
        return mix(v, skinV, inside(neckline, 0.8f));
    }

    // Long hair behind the head, falling past the shoulders.
    Layer backHair(Vec2 p) const {
        const float x = p.x - s_.face.x;
        const float crown = s_.face.y - s_.faceRy - 4.0f;
        // Half width grows from the crown down to the shoulders, then stays.
        const float t = clamp01((p.y - crown) / (s_.faceRy * 1.4f));
        const float half = (s_.faceRx + 6.0f) * std::sqrt(std::min(1.0f, t * 2.2f)) + 10.0f * t * t +
                           1.5f * std::sin(p.y * 0.3f);
        const float hemY = 114.0f + 4.0f * std::sin(x * 0.3f) + 0.004f * x * x;
        const float d = std::max(std::fabs(x) - half, std::max(crown - p.y, p.y - hemY));
        float v = hairValue(p, 0.75f);
        // The hair behind the neck lies in shadow.
        v *= 1.0f - 0.35f * (1.0f - smoothstep(s_.faceRx * 0.6f, s_.faceRx + 6.0f, std::fabs(x))) *
                        smoothstep(s_.face.y, s_.face.y + s_.faceRy, p.y);
        return {inside(d, 1.2f), v};
    }

    float hairValue(Vec2 p, float depth) const {
        const float nx = (p.x - s_.face.x) / (s_.faceRx + 12.0f);
        const float ny = (p.y - (s_.face.y - s_.faceRy * 0.3f)) / (s_.faceRy + 12.0f);
        const float light = lambert(nx, ny, std::sqrt(std::max(0.05f, 1.0f - nx * nx - ny * ny)));
        float strands;
        if (s_.hair == Hair::LongWavy) {
            // Strands run down the head and wave as they fall.
            const float fall = (p.x - s_.face.x) * (1.0f - 0.006f * std::max(0.0f, p.y - s_.face.y));
            const float wave = std::sin(p.y * 0.16f + fall * 0.05f) * 2.2f;
            strands = 0.6f * std::sin(fall * 1.3f + wave + valueNoise(p.x * 0.25f, p.y * 0.06f) * 3.0f) +
                      0.4f * std::sin(fall * 2.9f + wave * 1.3f + 1.7f);
        } else {
            // Short hair combed from the parting towards the right.
            strands = std::sin((p.x - s_.face.x) * 0.6f + p.y * 1.3f + valueNoise(p.x * 0.4f, p.y * 0.4f) * 2.5f) * 0.7f;
        }
        const float v = s_.hairTone * depth * (0.50f + 0.7f * light) * (1.0f + 0.14f * strands);
        // A glossy band across the lit side of the crown.
        const float gloss = std::exp(-std::pow((ny + 0.55f) * 4.0f, 2.0f)) * clamp01(-nx * 1.5f + 0.5f);
        return v + 0.18f * gloss * (0.7f + 0.3f * strands);
    }

    Layer frontHair(Vec2 p) const {
        const float x = p.x - s_.face.x;
        const float ax = std::fabs(x);
        const float rx = s_.faceRx, ry = s_.faceRy;
        if (s_.hair == Hair::ShortParted) {
            // Short hair over the crown: volume lifted a little on the right of
            // the parting, the hairline receding at the temples, sideburns in
            // front of the ears.
            const float lift = 2.0f * smoothstep(-10.0f, 10.0f, x);
            const float cap = ellipseDistance(p, {s_.face.x + 0.5f, s_.face.y - 4.0f - lift * 0.5f}, rx + 3.0f, ry + 2.5f + lift * 0.5f);
            const float temple = 4.0f * std::exp(-std::pow((ax - rx * 0.62f) / (rx * 0.22f), 2.0f));
            const float hairline = s_.face.y - ry * 0.52f + 0.006f * x * x - temple + 1.5f * smoothstep(-12.0f, -4.0f, x);
            float d = std::max(cap, p.y - hairline);
            const float burn = std::max(std::fabs(ax - (rx - 1.5f)) - 2.0f, p.y - (eyeY() + 3.0f + 2.0f * (ax - rx)));
            d = std::min(d, std::max(burn, cap));
            float v = hairValue(p, 1.0f);
            // The parting: a thin light line on the left of the crown.
            const float partLine = std::fabs(x + 9.0f + 0.08f * (p.y - s_.face.y));
            v = mix(v, v * 1.9f + 0.1f, 0.6f * (1.0f - smoothstep(0.3f, 1.0f, partLine)) *
                                            smoothstep(s_.face.y - ry - 2.0f, s_.face.y - ry + 3.0f, p.y) *
                                            (1.0f - smoothstep(hairline - 6.0f, hairline - 2.0f, p.y)));
            // Soft shadow the hair casts on the forehead.
            return {inside(d, 1.0f), v};
        }
        // Long hair: the outline of the hair with a window cut out for the
        // face, its top edge a fringe swept to the right; the locks either
        // side of the window frame the face down to the jaw.
        const float crown = s_.face.y - ry - 6.0f;
        const float t = clamp01((p.y - crown) / (ry * 1.4f));
        const float outerHalf = (rx + 5.0f) * std::sqrt(std::min(1.0f, t * 2.2f)) + 6.0f * t * t;
        const float lockEnd = s_.face.y + ry * 1.0f + 3.0f * std::sin(x * 0.5f);
        const float outer = std::max(ax - outerHalf, std::max(crown - p.y, p.y - lockEnd));
        const float fringe = s_.face.y - ry * 0.48f - 0.16f * x + 1.2f * std::sin(x * 0.5f) + 0.003f * x * x;
        const float inner = std::max(headHalfWidth(p.y) * 0.86f + 1.2f * std::sin(p.y * 0.35f), s_.neckHalf + 2.0f);
        const float window = smoothMax(ax - inner, fringe - p.y, 5.0f);
        const float d = std::max(outer, -window);
        float v = hairValue(p, 1.0f);
        // Shadow where the fringe meets the forehead.
        v *= 1.0f - 0.25f * (1.0f - smoothstep(0.0f, 3.0f, fringe - p.y)) * (p.y < fringe ? 1.0f : 0.0f);
        return {inside(d, 1.0f), v};
    }

    Layer features(Vec2 p) const {
        float a = 0.0f;
        float v = 0.0f;
        // The features are drawn as darkening/lightening over the face shade.
        const Layer base = head(p);
        if (base.alpha <= 0.0f) return {0.0f, 0.0f};
        float c = base.value;
        const float ey = eyeY();
        const float eyeDx = s_.faceRx * 0.40f;
        for (int side = -1; side <= 1; side += 2) {
            const float ex = s_.face.x + static_cast<float>(side) * eyeDx;
            // Socket shadow under the brow.
            const float socket = ellipseDistance(p, {ex, ey - 1.0f}, 7.5f, 4.5f);
            c *= 1.0f - (side > 0 ? 0.22f : 0.14f) * (1.0f - smoothstep(-3.0f, 3.0f, socket));
            // Eyebrow: a thick arc above the eye.
            const float bx = (p.x - ex) * static_cast<float>(side);
            const float browY = ey - 7.0f - 1.5f * std::cos(bx * 0.22f) + s_.browTilt * -bx * 0.08f;
            const float browHalf = s_.browWeight * (1.0f - smoothstep(2.0f, 7.5f, std::fabs(bx + 1.0f)) * 0.5f);
            const float brow = std::max(std::fabs(p.y - browY) - browHalf, std::fabs(bx + 0.5f) - 7.0f);
            c = mix(c, s_.hairTone * 0.6f + 0.05f, 0.85f * inside(brow, 0.8f));
            // Almond-shaped eye: white, iris, pupil, a catch light, the upper lid line.
            const float eyeShape = ellipseDistance(p, {ex, ey}, 5.0f, 2.3f);
            float eye = 0.86f;
            const float irisX = ex + 0.6f;
            const float iris = ellipseDistance(p, {irisX, ey}, 2.3f, 2.3f);
            eye = mix(eye, 0.28f, inside(iris, 0.6f));
            eye = mix(eye, 0.06f, inside(ellipseDistance(p, {irisX, ey}, 1.0f, 1.0f), 0.6f));
            eye = mix(eye, 0.95f, inside(ellipseDistance(p, {irisX - 0.8f, ey - 0.8f}, 0.5f, 0.5f), 0.5f));
            c = mix(c, eye, inside(eyeShape, 0.6f));
            const float lid = std::fabs(ellipseDistance(p, {ex, ey + 0.4f}, 5.2f, 2.6f)) - 0.5f;
            const float upper = p.y < ey + 0.5f ? 1.0f : 0.35f;
            c = mix(c, 0.12f, 0.9f * upper * inside(lid, 0.7f));
        }
        // Nose: shadow down the side away from the light, nostrils, tip highlight.
        const float noseTop = ey + 1.0f, noseTip = ey + s_.faceRy * 0.40f;
        const float nx = p.x - s_.face.x;
        const float ridgeT = clamp01((p.y - noseTop) / (noseTip - noseTop));
        const float sideShadow = std::exp(-std::pow((nx - 2.8f - ridgeT * 0.8f) / 1.6f, 2.0f)) * smoothstep(0.0f, 0.4f, ridgeT) *
                                 (p.y < noseTip + 1.0f ? 1.0f : 0.0f);
        c *= 1.0f - 0.38f * sideShadow;
        // Highlight down the lit side of the ridge.
        c += 0.07f * std::exp(-std::pow((nx + 1.2f) / 1.0f, 2.0f)) * smoothstep(0.2f, 0.6f, ridgeT) * (p.y < noseTip ? 1.0f : 0.0f);
        const float tip = ellipseDistance(p, {s_.face.x - 0.5f, noseTip - 1.0f}, 3.0f, 2.2f);
        c += 0.06f * (1.0f - smoothstep(-2.0f, 1.0f, tip));
        const float under = ellipseDistance(p, {s_.face.x + 0.5f, noseTip + 1.8f}, 5.5f, 1.6f);
        c *= 1.0f - 0.25f * inside(under, 1.5f);
        for (int side = -1; side <= 1; side += 2) {
            const float nostril = ellipseDistance(p, {s_.face.x + static_cast<float>(side) * 2.6f, noseTip + 0.8f}, 1.4f, 0.9f);
            c = mix(c, 0.2f, 0.7f * inside(nostril, 0.7f));
        }
        // Mouth: the parting line curves up into a slight smile; the upper lip
        // has a bow and lies in shadow, the lower lip is fuller and catches light.
        const float my = ey + s_.faceRy * 0.64f;
        const float mw = s_.faceRx * 0.36f;
        const float mx = p.x - s_.face.x;
        const float u = clamp01(std::fabs(mx) / mw);
        const float curve = my - 1.2f * u * u;
        const float upperTop = curve - (2.4f - 0.8f * std::exp(-mx * mx / 3.0f)) * (1.0f - u * u) - 0.3f;
        const float lowerBottom = curve + 3.2f * std::sqrt(std::max(0.0f, 1.0f - u * u * 1.1f));
        const float upperLip = std::max(std::fabs(mx) - mw, std::max(upperTop - p.y, p.y - curve));
        const float lowerLip = std::max(std::fabs(mx) - mw, std::max(curve - p.y, p.y - lowerBottom));
        c = mix(c, c * (1.0f - s_.lipTone * 1.3f), inside(upperLip, 0.8f));
        c = mix(c, c * (1.0f - s_.lipTone * 0.8f), inside(lowerLip, 0.8f));
        c += 0.08f * s_.lipTone * inside(ellipseDistance(p, {s_.face.x - 1.5f, curve + 1.6f}, 3.0f, 0.8f), 1.2f);
        const float parting = std::max(std::fabs(p.y - curve) - 0.5f, std::fabs(mx) - mw - 0.8f);
        c = mix(c, 0.15f, 0.9f * inside(parting, 0.7f));
        // Shadow under the lower lip and the chin's roundness.
        const float underLip = ellipseDistance(p, {s_.face.x, lowerBottom + 1.8f}, mw * 0.6f, 1.3f);
        c *= 1.0f - 0.12f * inside(underLip, 2.0f);
        a = base.alpha;
        v = c;
        return {a, v};
    }

    Layer glasses(Vec2 p) const {
        const float ey = eyeY();
        const float eyeDx = s_.faceRx * 0.40f;
        float d = 1e9f;
        for (int side = -1; side <= 1; side += 2) {
            const float ex = s_.face.x + static_cast<float>(side) * eyeDx;
            const float rim = std::fabs(ellipseDistance(p, {ex, ey + 0.5f}, 7.8f, 5.8f)) - 0.65f;
            d = std::min(d, rim);
            // Temple arms running back to the ears.
            const float armStart = ex + static_cast<float>(side) * 7.6f;
            const float arm = segmentDistance(p, {armStart, ey - 1.0f},
                                              {s_.face.x + static_cast<float>(side) * (s_.faceRx + 1.0f), ey + 0.5f}) - 0.6f;
            d = std::min(d, arm);
        }
        const float bridge = segmentDistance(p, {s_.face.x - eyeDx + 7.6f, ey - 1.0f}, {s_.face.x + eyeDx - 7.6f, ey - 1.0f}) - 0.6f;
        d = std::min(d, bridge);
        return {0.95f * inside(d, 0.7f), 0.10f};
    }

    const Person& s_;
};

// 4 x 4 ordered-dither thresholds in [0, 1).
float bayer(int x, int y) {
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (static_cast<float>(kMatrix[y & 3][x & 3]) + 0.5f) / 16.0f;
}

// The portrait painted at (kSize * scale) pixels square; the shapes are laid
// out in kSize units whatever the scale.
std::vector<std::uint8_t> paint(const Person& person, int scale = 1) {
    const Painter painter(person);
    const int size = kSize * scale;
    edgeScale = 1.0f / static_cast<float>(scale);
    std::vector<std::uint8_t> nibbles(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < kSubSamples; ++sy) {
                for (int sx = 0; sx < kSubSamples; ++sx) {
                    Vec2 p{static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSubSamples,
                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSubSamples};
                    if (scale != 1) p = {p.x / static_cast<float>(scale), p.y / static_cast<float>(scale)};
                    sum += painter.sample(p);
                }
            }
            const float brightness = sum / (kSubSamples * kSubSamples);
            // Nibble n shows grey 255 - 16 n: darkness 0 ... 15, dithered between neighbours.
            const float level = (1.0f - brightness) * 15.0f;
            const int n = std::min(15, std::max(0, static_cast<int>(std::floor(level + bayer(x, y) * 0.9f + 0.05f))));
            nibbles[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(n);
        }
    }
    return nibbles;
}

// A man with short dark parted hair, glasses, a broad squarish face, suit and tie.
const Person kPersonA{
    {64.0f, 53.0f}, 26.0f, 33.0f, 0.22f, 2.8f, 0.88f, Hair::ShortParted, 0.20f,
    Clothes::SuitAndTie, 0.30f, 12.0f, true, 0.16f, 0.3f, 1.5f,
};

// A woman with long wavy lighter hair, a narrower face with a pointed chin,
// a light top with a round neckline and a necklace.
const Person kPersonB{
    {64.0f, 51.0f}, 22.0f, 31.0f, 0.42f, 2.0f, 0.97f, Hair::LongWavy, 0.48f,
    Clothes::ScoopTop, 0.74f, 9.0f, false, 0.38f, 0.5f, 0.9f,
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "nv_portraits: " << message << "\n";
    std::exit(1);
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) fail("cannot write " + path);
}

void writePgm(const std::string& path, const std::vector<std::uint8_t>& nibbles) {
    std::string data = "P5\n128 128\n255\n";
    for (const std::uint8_t n : nibbles) data.push_back(static_cast<char>(255 - 16 * n));
    writeFile(path, data);
}

void writeArray(std::ostringstream& out, const std::string& name, const std::vector<std::uint8_t>& nibbles,
                bool internal = false) {
    out << (internal ? "static " : "") << "const unsigned char " << name << "[" << nibbles.size() / 2 << "] = {";
    for (std::size_t i = 0; i < nibbles.size(); i += 2) {
        if (i % 32 == 0) out << "\n   ";
        char buf[8];
        std::snprintf(buf, sizeof buf, " 0x%02x,", (nibbles[i] << 4) | nibbles[i + 1]);
        out << buf;
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--pgm")) {
        std::cerr << "usage: nv_portraits OUT_CPP [--pgm DIR]\n";
        return 2;
    }
    const std::vector<std::uint8_t> a = paint(kPersonA);
    const std::vector<std::uint8_t> b = paint(kPersonB);
    std::ostringstream cpp;
    cpp << "// Generated by nv_portraits; edit tools/portraits/portraits.cpp instead.\n"
        << "#include \"assets/assets.h\"\n\n";
    writeArray(cpp, "portraitNibblesA", a);
    cpp << "\n";
    writeArray(cpp, "portraitNibblesB", b);
    cpp << "\n";
    for (const int scale : kLevelScales) {
        const std::string suffix = std::to_string(kSize * scale);
        writeArray(cpp, "portraitA" + suffix, paint(kPersonA, scale), true);
        writeArray(cpp, "portraitB" + suffix, paint(kPersonB, scale), true);
    }
    cpp << "\nconst PortraitLevel portraitLevels[kPortraitLevelCount] = {\n"
        << "    {" << kSize << ", portraitNibblesA, portraitNibblesB},\n";
    for (const int scale : kLevelScales) {
        const std::string suffix = std::to_string(kSize * scale);
        cpp << "    {" << suffix << ", portraitA" << suffix << ", portraitB" << suffix << "},\n";
    }
    cpp << "};\n";
    writeFile(argv[1], cpp.str());
    if (argc == 4) {
        writePgm(std::string(argv[3]) + "/portrait_a.pgm", a);
        writePgm(std::string(argv[3]) + "/portrait_b.pgm", b);
    }
    return 0;
}
