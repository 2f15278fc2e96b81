#include "geometry/geometry.h"

#include "engine/gl.h"

Vector3 lerpVector(const Vector3& a, const Vector3& b, float t) {
    const float w = 1.0f - t;
    return a * w + b * t;
}

void getViewAxes(Vector3& right, Vector3& up, Vector3& back) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    right = Vector3(m[0], m[4], m[8]);
    up = Vector3(m[1], m[5], m[9]);
    back = Vector3(m[2], m[6], m[10]);
}

void drawStandingSlab(const Vector3& base, float alpha, float s) {
    const float hw = s * 0.4f * 0.5f;  // half width
    const float ht = s * 0.1f * 0.5f;  // half thickness
    const float h = s * 0.9f;          // height
    // Corner at level y (0 or h) and signs sx, sz of the x and z offsets.
    auto corner = [&](float y, float sx, float sz) {
        glVertex3f(base.x + sx * hw, base.y + y, base.z + sz * ht);
    };
    glBegin(GL_QUADS);
    glColor4f(0.25f, 0.25f, 0.25f, alpha);
    // bottom, then top
    corner(0, -1, -1), corner(0, 1, -1), corner(0, 1, 1), corner(0, -1, 1);
    corner(h, -1, -1), corner(h, 1, -1), corner(h, 1, 1), corner(h, -1, 1);
    glColor4f(0.14f, 0.14f, 0.14f, alpha);
    // sides at x = -0.2 s and x = +0.2 s
    corner(0, -1, -1), corner(0, -1, 1), corner(h, -1, 1), corner(h, -1, -1);
    corner(0, 1, -1), corner(0, 1, 1), corner(h, 1, 1), corner(h, 1, -1);
    glColor4f(0.2f, 0.2f, 0.2f, alpha);
    // faces at z = -0.05 s and z = +0.05 s
    corner(h, -1, -1), corner(0, -1, -1), corner(0, 1, -1), corner(h, 1, -1);
    corner(h, -1, 1), corner(0, -1, 1), corner(0, 1, 1), corner(h, 1, 1);
    glEnd();
}

namespace {

// Circle vertices; the last one repeats the first.
constexpr int kCircleVertices = 48;

void emitCircle(GLenum primitive, const Vector3& centre, float radius) {
    glBegin(primitive);
    for (int i = 0; i < kCircleVertices; ++i) {
        // theta = i 2 pi / 47
        const float theta = static_cast<float>(i) * kTwoPi / static_cast<float>(kCircleVertices - 1);
        const Vector3 offset = Vector3(sine(theta), cosine(theta), 0.0f) * radius;
        const Vector3 v = centre + offset;
        vertex(v);
    }
    glEnd();
}

}  // namespace

void drawCircleOutline(const Vector3& centre, float radius) { emitCircle(GL_LINE_STRIP, centre, radius); }

void drawDisc(const Vector3& centre, float radius) { emitCircle(GL_POLYGON, centre, radius); }

void drawBillboardQuad(const Vector3& c, const Vector3& R, const Vector3& U, float h) {
    const Vector3 r = R * h;
    const Vector3 u = U * h;
    const Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        glTexCoord2f(st[k][0], st[k][1]);
        vertex(corners[k]);
    }
    glEnd();
}
