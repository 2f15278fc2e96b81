/*
 * Draws text panels over a finished frame: the status overlay and the key help. Each is first
 * formatted into fixed-size line buffers, then passed to drawTextPanel, which saves the GL state,
 * draws a dark quad and textured glyph quads in design pixels, and restores the state.
 * uploadOverlayGlyphs must have run before the first panel, since the panels share its texture.
 * FpsMeter stands apart from the drawing and works from clock readings alone.
 */
#include "runtime/play/overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "engine/frame.h"
#include "engine/gl.h"
#include "engine/projection2d.h"
#include "runtime/play/gl_snapshot.h"
#include "runtime/play/keys.h"

namespace {

// 0 until uploadOverlayGlyphs fills it in.
GLuint glyphTexture = 0;

constexpr float kMargin = 6;
constexpr float kPadding = 4;

// Emits four vertices and nothing else, so it must be called between glBegin(GL_QUADS) and glEnd
// with the glyph texture bound. The atlas has 16 cells to a row, indexed by character code: 'A' is
// 65, so column 1 of row 4.
void glyphQuad(char ch, float x, float top) {
    const auto c = static_cast<unsigned char>(ch);
    // Spaces, control characters and codes from 127 up draw nothing. The unsigned cast above keeps
    // bytes over 127 from turning negative and indexing outside the atlas.
    if (c <= ' ' || c >= 127) return;
    // The side of the whole atlas in texels, which scales texel positions to 0..1 texture
    // coordinates.
    const float cell = static_cast<float>(kGlyphAtlasSize);
    const float u0 = static_cast<float>((c % 16) * kGlyphCellWidth) / cell;
    const float u1 = u0 + static_cast<float>(kGlyphCellWidth) / cell;
    // Atlas rows run top to bottom, so the cell's top is the smaller t.
    const float v0 = static_cast<float>((c / 16) * kGlyphCellHeight) / cell;
    const float v1 = v0 + static_cast<float>(kGlyphCellHeight) / cell;
    const float w = static_cast<float>(kGlyphCellWidth);
    const float h = static_cast<float>(kGlyphCellHeight);
    glTexCoord2f(u0, v1);
    glVertex2f(x, top - h);
    glTexCoord2f(u1, v1);
    glVertex2f(x + w, top - h);
    glTexCoord2f(u1, v0);
    glVertex2f(x + w, top);
    glTexCoord2f(u0, v0);
    glVertex2f(x, top);
}

// A dark panel with `count` lines of text on it, its top left corner at
// (left, top) in the picture's 640 x 480 design pixels, so it grows with the
// picture. Leaves the GL state as it found it.
void drawTextPanel(const char* const* lines, int count, float left, float top) {
    std::size_t longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, std::strlen(lines[i]));

    // Taken before enterOverlay2D and put back after leaveOverlay2D, so the caller's matrix mode
    // is restored whatever those two set.
    const GlStateSnapshot saved = readGlState();
    enterOverlay2D(static_cast<float>(kPictureDesignWidth), static_cast<float>(kPictureDesignHeight));
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The panel under the text keeps it legible on any scene.
    const float right = left + 2 * kPadding + static_cast<float>(longest * kGlyphCellWidth);
    // y grows upwards here, so the panel extends down from top, with padding above and below the
    // lines.
    const float bottom = top - 2 * kPadding - static_cast<float>(count * kGlyphCellHeight);
    // Texturing goes off for the panel, or the texture the scene left bound would colour it.
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 0.6f);
    glBegin(GL_QUADS);
    glVertex2f(left, bottom);
    glVertex2f(right, bottom);
    glVertex2f(right, top);
    glVertex2f(left, top);
    glEnd();

    glEnable(GL_TEXTURE_2D);
    // The glyph texture holds alpha alone, so the letters take their white from glColor4f and the
    // atlas decides how much of it covers the panel.
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        const float lineTop = top - kPadding - static_cast<float>(i * kGlyphCellHeight);
        float x = left + kPadding;
        // x advances for characters that glyphQuad skips as well, which is what leaves the gap for
        // a space.
        for (const char* c = lines[i]; *c != '\0'; ++c, x += static_cast<float>(kGlyphCellWidth)) glyphQuad(*c, x, lineTop);
    }
    glEnd();

    leaveOverlay2D();
    restoreGlState(saved);
}

}  // namespace

void uploadOverlayGlyphs() {
    const GlStateSnapshot saved = readGlState();
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &glyphTexture);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    // At 640 x 480 cells map one texel to one pixel: no filtering. A larger
    // picture draws the overlay larger too, smoothly.
    const GLint filter = frameGeometry.scale() == 1.0f ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA, kGlyphAtlasSize, kGlyphAtlasSize, GL_ALPHA, GL_UNSIGNED_BYTE,
                      overlayGlyphAtlas);
    restoreGlState(saved);
}

// The first call just starts the clock, so frames_ counts the intervals between calls. 30
// intervals in 500 ms give 30 * 1000 / 500 = 60 fps; until the first half second has passed, fps()
// stays 0.
void FpsMeter::frame(std::uint32_t ticks) {
    if (!started_) {
        started_ = true;
        since_ = ticks;
        frames_ = 0;
        return;
    }
    ++frames_;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms.
    const std::uint32_t elapsed = ticks - since_;
    if (elapsed >= 500) {
        fps_ = static_cast<float>(frames_) * 1000.0f / static_cast<float>(elapsed);
        since_ = ticks;
        frames_ = 0;
    }
}

int overlayLines(const OverlayInfo& info, char (&lines)[kOverlayMaxLines][kOverlayLineLength]) {
    const std::int32_t t = info.timeMs;
    char mode[24] = "";
    if (info.paused) std::strcat(mode, "  paused");
    // Appends after "  paused" when that is already there, with the size reduced to the room left
    // in mode.
    if (info.loopWindow >= 0) std::snprintf(mode + std::strlen(mode), sizeof(mode) - std::strlen(mode), "  loop %d",
                                            info.loopWindow);
    // Milliseconds are padded with zeros, so 75005 reads " 75.005 s" and not 75.5.
    std::snprintf(lines[0], kOverlayLineLength, "%3d.%03d s  %5.1f fps%s", t / 1000, t % 1000,
                  static_cast<double>(info.fps), mode);
    int count = 1;
    // Windows may overlap, so several lines can follow; i is the window's index in the timeline,
    // counted from 0.
    for (int i = 0; i < info.length && count < kOverlayMaxLines; ++i) {
        const SceneWindow& w = info.timeline[i].window;
        if (!windowContains(t, w)) continue;
        std::snprintf(lines[count++], kOverlayLineLength, "window %2d  %5.1f%%", i,
                      static_cast<double>(windowProgress(t, w) * 100.0f));
    }
    return count;
}

void drawOverlay(const OverlayInfo& info) {
    char lines[kOverlayMaxLines][kOverlayLineLength];
    const int count = overlayLines(info, lines);
    // drawTextPanel takes an array of pointers, which a two-dimensional char array doesn't convert
    // to, so each row's address is collected first.
    const char* text[kOverlayMaxLines];
    for (int i = 0; i < count; ++i) text[i] = lines[i];
    drawTextPanel(text, count, kMargin, static_cast<float>(kPictureDesignHeight) - kMargin);
}

void drawKeyHelp() {
    char lines[kKeyHelpMaxLines][kKeyHelpLineLength];
    const int count = keyHelpLines(lines);
    const char* text[kKeyHelpMaxLines];
    // The top is worked out from the same padding and line heights drawTextPanel subtracts, so the
    // panel's bottom edge lands on kMargin however many lines there are.
    for (int i = 0; i < count; ++i) text[i] = lines[i];
    // The overlay holds the top left corner; the help stands on the bottom.
    drawTextPanel(text, count, kMargin, kMargin + 2 * kPadding + static_cast<float>(count * kGlyphCellHeight));
}
