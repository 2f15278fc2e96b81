// The shaders: the fragment stage in variants by what a batch uses, each built
// on first use, the buffers a batch is drawn from, and the draw itself.
#include <cstddef>
#include <cstdio>
#include <string>

#include "engine/gl1/state.h"

namespace gl1 {

namespace {

// Draws the waiting batch in one GLES call, with a shader cut down to what that batch uses. A
// variant's key, 0 to 127, is both its set of feature bits and its index in programs, where 0
// marks a variant not built yet. flush forms the key from st.unitsInBatch and batchUses, gets the
// program through programFor, uploads vertices and indices, draws, and empties the batch.
// makeBuffers has to run before the first draw, because flush uploads into whichever buffers are
// bound.
std::array<GLuint, kVariants> programs{};
// The key whose program is current in GLES, which lets flush skip a useProgram. kVariants (128) is
// one past the last key, so it stands for none.
unsigned programInUse = kVariants;
GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;

// Both stages come in the variants below; each passes on only what its variant
// uses, as every attribute and interpolated value costs a software GL per vertex
// and per triangle.
const char* const kVariantDefines = R"(
#define TEXTURES (UNIT0 + UNIT1 + UNIT2 + UNIT3 > 0)
#define SHAPES (DISC + LINE > 0)
#define KINDS (TEXTURES || SHAPES || BLEND_MODES)
)";

// Positions arrive in clip space, so no matrix is applied. The shape and kind are flat because
// they are codes and window coordinates that must reach the fragment stage without interpolation.
// An alpha texture in unit 2, for example, arrives as 1 + 4 + 2 = 7 in kindWidth.z; the fragment
// stage gets the unit back as (7 - 1) % 4 = 2 and knows it for alpha because 7 > 4.
const char* const kVertexShader = R"(
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 color;
out vec4 vColor;
#if TEXTURES
layout(location = 2) in vec2 texCoord;
out vec2 vTexCoord;
#endif
#if SHAPES
layout(location = 3) in vec4 shape;
flat out vec4 vShape;
#endif
#if KINDS
layout(location = 4) in vec4 kindWidth;
flat out vec4 vKindWidth;
#endif
void main() {
    gl_Position = position;
    vColor = color;
#if TEXTURES
    vTexCoord = texCoord;
#endif
#if SHAPES
    vShape = shape;
#endif
#if KINDS
    vKindWidth = kindWidth;
#endif
}
)";

// vKindWidth: kind (1 a smoothed point's disc, 2 a smoothed line's coverage),
// the line's half width, the texture (0 none, 1-4 the colour texture in unit
// 0-3, 5-8 the alpha texture there; GL 1.x's modulate) and the BlendMode. The
// derivatives are taken before the branches that pick the unit. Each variant
// defines UNIT0 ... UNIT3, DISC, LINE and BLEND_MODES to 0 or 1 in front of this.
const char* const kFragmentShader = R"(
precision highp float;
in vec4 vColor;
#if TEXTURES
in vec2 vTexCoord;
#endif
#if SHAPES
flat in vec4 vShape;
#endif
#if KINDS
flat in vec4 vKindWidth;
#endif
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if TEXTURES
    vec2 dx = dFdx(vTexCoord);
    vec2 dy = dFdy(vTexCoord);
    int t = int(vKindWidth.z + 0.5);
    if (t > 0) {
        int unit = (t - 1) % 4;
        vec4 texel = vec4(1.0);
#if UNIT0
        if (unit == 0) texel = textureGrad(texture0, vTexCoord, dx, dy);
#endif
#if UNIT1
        if (unit == 1) texel = textureGrad(texture1, vTexCoord, dx, dy);
#endif
#if UNIT2
        if (unit == 2) texel = textureGrad(texture2, vTexCoord, dx, dy);
#endif
#if UNIT3
        if (unit == 3) texel = textureGrad(texture3, vTexCoord, dx, dy);
#endif
        if (t > 4) c.a *= texel.a;
        else c *= texel;
    }
#endif
#if DISC
    if (vKindWidth.x == 1.0) {
        vec2 d = gl_FragCoord.xy - vShape.xy;
        float d2 = dot(d, d);
        if (d2 >= vShape.z) discard;
        c.a = min(1.0, c.a * max(1.0, (vShape.z - d2) / vShape.w));
    }
#endif
#if LINE
    if (vKindWidth.x == 2.0) {
        vec2 p0 = vShape.xy;
        vec2 axis = vShape.zw - p0;
        float len = length(axis);
        vec2 u = axis / len;
        vec2 d = gl_FragCoord.xy - p0;
        float along = dot(d, u);
        float across = abs(dot(d, vec2(-u.y, u.x)));
        float coverage = clamp(vKindWidth.y + 0.5 - across, 0.0, 1.0) * clamp(0.5 + along, 0.0, 1.0) *
                         clamp(0.5 + len - along, 0.0, 1.0);
        if (coverage <= 0.0) discard;
        c.a *= coverage;
    }
#endif
#if BLEND_MODES
    int blend = int(vKindWidth.w + 0.5);
    if (blend == 1) c = vec4(c.rgb * c.a, c.a);
    else if (blend == 2) c = vec4(c.rgb * c.a, 0.0);
    else if (blend == 3) c.a = 0.0;
    else if (blend == 4) c = vec4(0.0, 0.0, 0.0, c.a);
    else if (blend == 5) c.a = 1.0;
#endif
    fragColor = c;
}
)";

// Returns a shader the caller must delete, or 0 after printing the log, with nothing left to
// delete. The source must end in a null, as no length is passed.
GLuint compile(GLenum type, const char* source) {
    const GLuint s = gles.createShader(type);
    gles.shaderSource(s, 1, &source, nullptr);
    gles.compileShader(s);
    GLint ok = 0;
    gles.getShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = "";
        gles.getShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "gl1: the layer's shader does not compile: %s\n", log);
        gles.deleteShader(s);
        return 0;
    }
    return s;
}


}  // namespace

// The program of one variant, built on first use; 0 when it does not build.
GLuint programFor(unsigned key) {
    if (programs[key] != 0) return programs[key];
    // The text takes 132 characters plus the null, as each flag prints as a single digit. Another
    // define needs this size checked again, since snprintf would cut the text short without an
    // error.
    char defines[160];
    std::snprintf(defines, sizeof defines,
                  "#version 300 es\n#define UNIT0 %d\n#define UNIT1 %d\n#define UNIT2 %d\n#define UNIT3 %d\n"
                  "#define DISC %d\n#define LINE %d\n#define BLEND_MODES %d\n",
                  (key & 1u) != 0, (key & 2u) != 0, (key & 4u) != 0, (key & 8u) != 0, (key & kUsesDisc) != 0,
                  (key & kUsesLine) != 0, (key & kUsesBlendModes) != 0);
    // GLSL ES wants #version before anything else, so the defines lead; kVariantDefines follows
    // because its macros are built from them.
    const std::string head = std::string(defines) + kVariantDefines;
    const GLuint vs = compile(GL_VERTEX_SHADER, (head + kVertexShader).c_str());
    const GLuint fs = compile(GL_FRAGMENT_SHADER, (head + kFragmentShader).c_str());
    // One stage may have compiled while the other failed, so whichever exists is deleted here.
    if (vs == 0 || fs == 0) {
        if (vs != 0) gles.deleteShader(vs);
        if (fs != 0) gles.deleteShader(fs);
        return 0;
    }
    const GLuint program = gles.createProgram();
    gles.attachShader(program, vs);
    gles.attachShader(program, fs);
    gles.linkProgram(program);
    // An attached shader is only marked for deletion, and GLES frees it along with the program.
    gles.deleteShader(vs);
    gles.deleteShader(fs);
    GLint linked = 0;
    gles.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[1024] = "";
        gles.getProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "gl1: the layer's shader does not link: %s\n", log);
        gles.deleteProgram(program);
        return 0;
    }
    // uniform1i writes to the current program, so this one is made current first; programInUse is
    // updated with it so that flush's comparison stays true.
    gles.useProgram(program);
    programInUse = key;
    const char* const samplers[kTextureUnits] = {"texture0", "texture1", "texture2", "texture3"};
    // Sampler settings stay with the program, so once is enough. A sampler the variant does not
    // use has location -1, which GLES ignores.
    for (int u = 0; u < kTextureUnits; ++u) gles.uniform1i(gles.getUniformLocation(program, samplers[u]), u);
    // Stored only after a successful link, so a key that failed is tried again at its next use.
    programs[key] = program;
    return program;
}

// Leaves the vertex array and both buffers bound, which flush depends on.
void makeBuffers() {
    gles.genVertexArrays(1, &vertexArray);
    gles.bindVertexArray(vertexArray);
    gles.genBuffers(1, &vertexBuffer);
    gles.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gles.genBuffers(1, &indexBuffer);
    gles.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);  // part of the vertex array's state
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Floats per attribute, in the order of Vertex's fields and of the shader's locations:
    // position, colour, texture coordinate, shape, then kind, halfWidth, texture and blend as one
    // vec4. The byte offsets come to 0, 16, 32, 40 and 56, with a stride of 72.
    const GLint sizes[] = {4, 4, 2, 4, 4};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        gles.enableVertexAttribArray(i);
        // Each pointer remembers the buffer bound to GL_ARRAY_BUFFER at this moment, so
        // vertexBuffer must be bound before the loop.
        gles.vertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<std::size_t>(sizes[i]) * sizeof(float);
    }
}

// Needs the context that owns these names to be current. Names are zeroed once deleted, so a
// second call does nothing and programFor builds afresh.
void releaseDrawing() {
    for (GLuint& p : programs) {
        if (p != 0) gles.deleteProgram(p);
        p = 0;
    }
    if (vertexBuffer != 0) gles.deleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) gles.deleteBuffers(1, &indexBuffer);
    if (vertexArray != 0) gles.deleteVertexArrays(1, &vertexArray);
    vertexBuffer = indexBuffer = vertexArray = 0;
    programInUse = kVariants;
}

// Has to run before a GLES state change that would affect triangles already in the batch, as they
// are drawn with the state in force now.
void flush() {
    if (indices.empty()) {
        batch.clear();
        return;
    }
    unsigned key = st.unitsInBatch | batchUses;
    // Falls back to key 127, the variant with every feature, which can draw any batch. Its program
    // is read from programs below without being built here, so it must already exist.
    if (programFor(key) == 0) key = kVariants - 1;
    // programFor makes a newly built program current itself, in which case the key already
    // matches.
    if (key != programInUse) {
        gles.useProgram(programs[key]);
        programInUse = key;
    }
    // Replacing the whole store lets the driver hand out new memory instead of waiting for a draw
    // that still reads the old one.
    gles.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(Vertex)), batch.data(),
                    GL_STREAM_DRAW);
    gles.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                    GL_STREAM_DRAW);
    // Indices are 32 bits wide because a batch may pass 65536 vertices. The null pointer means
    // offset 0 in the bound index buffer.
    gles.drawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    ++counts.drawCalls;
    // clear keeps the vectors' capacity, so the next batch fills the same memory.
    batch.clear();
    indices.clear();
    // The feature bits describe the batch just drawn; left set, they would give the next batch a
    // costlier variant and make flushIfSampled draw needlessly.
    st.unitsInBatch = 0;
    batchUses = 0;
}

}  // namespace gl1
