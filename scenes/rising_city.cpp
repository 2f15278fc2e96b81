// Rising city: fifty grey towers grow on seven smooth hills, five hundred small
// cubes fly in from four far points and eleven searchlights sweep the sky,
// while the background fades from white to black and the camera finally
// shoots upwards.
#include "scenes/rising_city.h"

#include <array>
#include <cstdint>

#include "engine/curves.h"
#include "engine/demo.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/math.h"
#include "engine/projection2d.h"
#include "engine/random.h"
#include "geometry/geometry.h"

// ---------------------------------------------------------------- constants
namespace {

constexpr int kGridColumns = 60;
constexpr int kGridRows = 60;
constexpr int kTowerCount = 50;
constexpr int kCubeCount = 500;
constexpr int kBeamCount = 11;
constexpr float kBeamRingRadius = 1.7f;
constexpr int kTowerLayers = 130;
constexpr int kHillCount = 7;
constexpr int kSkyBands = 32;
constexpr std::uint32_t kTowerSeed = 16088;

const Vector3 cityCentre(0, 0, 4);
const Vector3 hillCentres[kHillCount] = {{0, 0, 0},  {5, 0, 4}, {2, 0, 3.4f}, {-5, 0, 8},
                                         {-3, 0, 3}, {3, 0, 6}, {-1, 0, 7}};

// ------------------------------------------------------------- module state
struct RisingCity {
    std::array<Vector3, kGridRows * kGridColumns> flatGrid;  // kGridRows x kGridColumns, row-major
    std::array<Vector3, kGridRows * kGridColumns> hillGrid;  // the flat grid raised by the hills
    std::array<Tower, kTowerCount> towers;
    std::array<FlyingCube, kCubeCount> flyingCubes;
    std::array<SearchBeam, kBeamCount> searchBeams;
};
RisingCity state;

int gridIndex(int row, int column) { return row * kGridColumns + column; }

}  // namespace

// --------------------------------------------------------------------- init
void risingCityInit() {
    for (int i = 0; i < kGridRows; ++i) {
        for (int j = 0; j < kGridColumns; ++j) {
            // spans -6 ... 5.8 on x and z in steps of 0.2
            const Vector3 b((static_cast<float>(j) - 0.5f * kGridColumns) * 0.2f, 0,
                            (static_cast<float>(i) - 0.5f * kGridRows) * 0.2f);
            state.flatGrid[gridIndex(i, j)] = b;
            // each hill is a bump sin(s pi / 2) of height 1 and radius 3, s = (3 - |b - c|) / 3
            float h = 0;
            for (const Vector3& c : hillCentres) {
                float s = (3 - length(b - c)) / 3;
                if (s < 0) s = 0;
                h += sine(s * kPi * 0.5f);
            }
            state.hillGrid[gridIndex(i, j)] = b + Vector3(0, h, 0);
        }
    }

    seedRandom(kTowerSeed);
    for (int k = 0; k < kTowerCount; ++k) {
        Tower& t = state.towers[k];
        const float rho = 2 * nextRandom();
        const float a = 2 * nextRandom() * kPi;
        t.base = Vector3(sine(a), 0, cosine(a)) * rho + cityCentre;
        // towers near the centre are the tallest; the outer ring is cut to 40 %
        t.height = (1.3f - rho) * 1.2f + (2.5f * nextRandom() + 1);
        if (rho > 1.5f) t.height *= 0.4f;
        t.width = 0.3f;
        t.growStart = 0.1f + 0.4f * static_cast<float>(k) / kTowerCount;
        t.growEnd = t.growStart + 0.3f / kTowerCount;
        const float g = 0.4f + 0.3f * nextRandom();
        t.colour = Vector3(g, g, g);
        t.bandInterval = 2 + static_cast<int>(4 * nextRandom());
    }

    // the four far points the cubes come from, by l mod 4
    const Vector3 origins[4] = {{-10, 2.1f, 0}, {10, 2.1f, 0}, {0, 2.1f, 10}, {0, 2.1f, -10}};
    for (int l = 0; l < kCubeCount; ++l) {
        FlyingCube& c = state.flyingCubes[l];
        c.startTime = 0.35f + 0.001f * static_cast<float>(l);
        c.endTime = c.startTime + 0.27f;
        const float g = 0.5f + 0.3f * nextRandom();
        c.colour = Vector3(g, g, g);
        const float jx = nextRandom() - 0.5f;
        const float jy = nextRandom() - 0.5f;
        const float jz = nextRandom() - 0.5f;
        const Vector3 jitter = Vector3(jx, jy, jz) * 0.6f;
        c.from = origins[l % 4] + cityCentre + jitter;
        c.to = Vector3(0, 2.1f, 0) + cityCentre + jitter;
    }

    for (int m = 0; m < kBeamCount; ++m) {
        SearchBeam& s = state.searchBeams[m];
        const float u = static_cast<float>(m) / kBeamCount;
        s.fadeStart = 0.5f + 0.1f * u;
        s.fadeEnd = s.fadeStart + 0.1f;
        s.base = cityCentre + Vector3(sine(2 * kPi * u), 0, cosine(2 * kPi * u)) * kBeamRingRadius;
        s.base.y = 0.5f;
        // 0.94247764 is 0.3 pi
        s.reach = 0.94247764f + 0.3f * nextRandom();
        s.sweepRate = 15 + 7 * nextRandom();
    }
}

// ------------------------------------------------------------------- render
float citySkyLevel(float progress) { return 1 - ramp(progress, 0.7f, 0.9f); }

void drawSkyGradient(float p) {
    glDepthMask(GL_FALSE);
    enterOverlay2D(1, 1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    const float g = ramp(p, 0.2f, 1);
    const float w = citySkyLevel(p);
    // the following frames clear to this grey: white until 0.7, black from 0.9
    clearColor = Vector3(w, w, w);
    // opaque bands over the upper half, darkening towards the top
    for (int b = 0; b < kSkyBands; ++b) {
        const float shade = w * (1 - g * static_cast<float>(b) / kSkyBands);
        const float y0 = 0.5f + static_cast<float>(b) / (2 * kSkyBands);
        const float y1 = 0.5f + static_cast<float>(b + 1) / (2 * kSkyBands);
        glColor4f(shade, shade, shade, 1);
        glVertex3f(0, y0, 0);
        glVertex3f(1, y0, 0);
        glVertex3f(1, y1, 0);
        glVertex3f(0, y1, 0);
    }
    glEnd();
    leaveOverlay2D();
    glLoadIdentity();
    glDepthMask(GL_TRUE);
}

void drawTower(const Tower& tower, float p, float fade) {
    Vector3 dark = tower.colour * 0.8f;
    dark.z += 0.04f;
    const float g = ramp(p, tower.growStart, tower.growEnd);
    if (g < 0.0001f) return;
    const int n = static_cast<int>(g * kTowerLayers);
    const float half = tower.width / 2;
    const float d = tower.height / kTowerLayers;
    const Vector3& b = tower.base;
    for (int i = 0; i < n; ++i) {
        const float y0 = (static_cast<float>(i) / kTowerLayers) * tower.height;
        const float y1 = y0 + d;
        const Vector3& c = (i % tower.bandInterval == 0) ? dark : tower.colour;
        setColour(c, fade);
        // the faces towards -z and +x
        glBegin(GL_QUAD_STRIP);
        vertex(b + Vector3(-half, y0, -half));
        vertex(b + Vector3(-half, y1, -half));
        vertex(b + Vector3(half, y0, -half));
        vertex(b + Vector3(half, y1, -half));
        vertex(b + Vector3(half, y0, half));
        vertex(b + Vector3(half, y1, half));
        glEnd();
    }
    // tall towers carry a mast with a dot, growing with the tower
    if (tower.height > 3) {
        glColor4f(0, 0, 0, 0.6f * fade);
        const Vector3 m1 = b + Vector3(0, tower.height, 0) * g;
        const Vector3 m2 = b + Vector3(0, tower.height + 0.2f * g, 0) * g;
        glBegin(GL_LINES);
        vertex(m1);
        vertex(m2);
        glEnd();
        glPointSize(pointPixels(2.5f * g));
        glBegin(GL_POINTS);
        vertex(m2);
        glEnd();
    }
}

void drawFlyingCube(const FlyingCube& cube, float p, float fade) {
    const float g = ramp(p, cube.startTime, cube.endTime);
    if (g < 0.0001f || g > 0.9999f) return;
    const float a = sineWindow(p, cube.startTime, cube.endTime, 3);
    const Vector3 c = cube.from * (1 - g) + cube.to * g;
    constexpr float h = 0.03f;
    const Vector3 t0 = c + Vector3(-h, h, -h), t1 = c + Vector3(h, h, -h);
    const Vector3 t2 = c + Vector3(h, h, h), t3 = c + Vector3(-h, h, h);
    const Vector3 b0 = c + Vector3(-h, -h, -h), b1 = c + Vector3(h, -h, -h);
    const Vector3 b2 = c + Vector3(h, -h, h), b3 = c + Vector3(-h, -h, h);
    setColour(cube.colour, a * fade);
    // three side faces (none at -x), then top and bottom
    glBegin(GL_QUAD_STRIP);
    vertex(t0), vertex(b0), vertex(t1), vertex(b1), vertex(t2), vertex(b2), vertex(t3), vertex(b3);
    glEnd();
    glBegin(GL_QUADS);
    vertex(t0), vertex(t1), vertex(t2), vertex(t3), vertex(b0), vertex(b1), vertex(b2), vertex(b3);
    glEnd();
}

void drawSearchBeam(const SearchBeam& beam, float p, float fade) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // the beam points up and sweeps round: end = base + (sin phi, 4.8, cos phi) reach
    const float phi = p * beam.sweepRate;
    const Vector3 end = beam.base + Vector3(sine(phi), 4.8f, cosine(phi)) * beam.reach;
    const Vector3 far[4] = {end + Vector3(-0.15f, 0, -0.15f), end + Vector3(0.15f, 0, -0.15f),
                            end + Vector3(0.15f, 0, 0.15f), end + Vector3(-0.15f, 0, 0.15f)};
    const float a = 0.4f * ramp(p, beam.fadeStart, beam.fadeEnd);
    // bright at the lamp, fading to nothing at the far square
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 4; ++k) {
        glColor4f(1, 1, 1, fade * a);
        vertex(beam.base);
        glColor4f(1, 1, 1, 0);
        vertex(far[k]);
        vertex(far[(k + 1) % 4]);
    }
    glEnd();
    glDepthMask(GL_TRUE);
}

namespace {

// b tilts the view down at the start; a and c swing it right and up and lift
// the camera at the very end.
void placeCamera(float p) {
    const float a = power(p, 53);
    const float b = power(1 - p, 33);
    const float c = power(p, 60);
    const Vector3 lift(0, 40 * c, 0);
    const Vector3 eye = Vector3(4.5f * p, 2.4f * p + 0.35f, 2.4f * p - 6.5f) + lift;
    const Vector3 target = Vector3(10 * a + 2 * (p * p * p), 1.5f * p + 25 * a - b, 0) + lift;
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0);
}

// Hills: every cell with a raised corner, shaded in a 4-step XOR pattern,
// turning from green-grey to grey as p^2 grows.
void drawHills(float p, float fade) {
    const float p2 = p * p;
    const Vector3 tint = Vector3(0.85f, 0.95f, 0.85f) * (1 - p2) + Vector3(0.8f, 0.8f, 0.8f) * p2;
    const auto& v = state.hillGrid;
    glBegin(GL_QUADS);
    for (int i = 0; i < kGridRows - 1; ++i) {
        for (int j = 0; j < kGridColumns - 1; ++j) {
            const auto pattern = (static_cast<unsigned>(i) ^ static_cast<unsigned>(j)) % 4u;
            const float g = 0.7f + 0.3f * static_cast<float>(pattern) / 3;
            setColour(tint * g, fade);
            const Vector3& v00 = v[gridIndex(i, j)];
            const Vector3& v01 = v[gridIndex(i, j + 1)];
            const Vector3& v11 = v[gridIndex(i + 1, j + 1)];
            const Vector3& v10 = v[gridIndex(i + 1, j)];
            if (v00.y > 0 || v01.y > 0 || v11.y > 0 || v10.y > 0) {
                vertex(v00), vertex(v01), vertex(v11), vertex(v10);
            }
        }
    }
    glEnd();
}

// Hill wireframe, stretched 3 % upwards so it shows above the surface.
void drawHillWires(float p, float fade) {
    const auto& v = state.hillGrid;
    glPushMatrix();
    glScalef(1, 1.03f, 1);
    glColor4f(0.13f * p, 0.2f * p, 0.1f * p, 0.7f * fade);
    glBegin(GL_LINES);
    for (int i = 0; i < kGridRows - 1; ++i) {
        for (int j = 0; j < kGridColumns - 1; ++j) {
            const Vector3& v00 = v[gridIndex(i, j)];
            const Vector3& v01 = v[gridIndex(i, j + 1)];
            const Vector3& v10 = v[gridIndex(i + 1, j)];
            if (v00.y > 0 || v01.y > 0 || v10.y > 0) {
                vertex(v00), vertex(v01);
                vertex(v00), vertex(v10);
            }
        }
    }
    glEnd();
    glPopMatrix();
}

// Flat ground grid over the whole area.
void drawGroundGrid(float fade) {
    const auto& f = state.flatGrid;
    glColor4f(0.1f, 0.2f, 0.4f, 0.6f * fade);
    glBegin(GL_LINES);
    for (int i = 0; i < kGridRows - 1; ++i) {
        for (int j = 0; j < kGridColumns - 1; ++j) {
            vertex(f[gridIndex(i, j)]), vertex(f[gridIndex(i, j + 1)]);
            vertex(f[gridIndex(i, j)]), vertex(f[gridIndex(i + 1, j)]);
        }
    }
    glEnd();
}

}  // namespace

void risingCityRender(float p) {
    const float fade = sineWindow(p, 0, 1, 7);
    drawSkyGradient(p);

    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    placeCamera(p);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    // the slab is opaque until 0.6 and gone by 0.62 while the fade is full
    const float sa = 1 - fade * ramp(p, 0.6f, 0.62f);
    if (sa > 0) drawStandingSlab(Vector3(-3, 1, 3), sa, 0.4f);

    drawHills(p, fade);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    for (int k = 0; k < kTowerCount; ++k) drawTower(state.towers[k], p, fade);

    glDepthMask(GL_FALSE);
    drawHillWires(p, fade);
    drawGroundGrid(fade);

    for (int l = 0; l < kCubeCount; ++l) drawFlyingCube(state.flyingCubes[l], p, fade);
    for (int m = 0; m < kBeamCount; ++m) drawSearchBeam(state.searchBeams[m], p, fade);
}

// --------------------------------------------------------------------- free
// Nothing to release: the grids, towers, cubes and beams are part of the state
// and init rewrites them all.
void risingCityFree() {}

