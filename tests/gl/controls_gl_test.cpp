// The controls on the real libraries: SDL key events as controls, with held
// keys' repeats thinned to one a frame, and the overlay's and the key help's
// lettering on Mesa.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstring>

#include "runtime/play/gl_snapshot.h"
#include "runtime/play/keys.h"
#include "runtime/play/overlay.h"
#include "runtime/platform/sdl_platform.h"
#include "tests/gl/frame_util.h"

namespace {

void push(Uint8 type, SDLKey sym) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Takes one event, as one frame does; returns its control.
ControlKey poll(SdlPlatform& p, InputEvent* result = nullptr) {
    ControlKey key = ControlKey::Home;  // overwritten by every poll
    const InputEvent e = p.pollControlEvent(key);
    if (result != nullptr) *result = e;
    return key;
}

TEST(RealSdlControls, KeysMapToControlsAndEscapeQuits) {
    SdlPlatform p;
    while (poll(p) != ControlKey::None) {
    }
    const std::pair<SDLKey, ControlKey> keys[] = {
        {SDLK_SPACE, ControlKey::Pause},       {SDLK_LEFT, ControlKey::Back1s},
        {SDLK_RIGHT, ControlKey::Forward1s},   {SDLK_DOWN, ControlKey::Back10s},
        {SDLK_UP, ControlKey::Forward10s},     {SDLK_PAGEUP, ControlKey::PrevWindow},
        {SDLK_PAGEDOWN, ControlKey::NextWindow}, {SDLK_HOME, ControlKey::Home},
        {SDLK_l, ControlKey::Loop},            {SDLK_t, ControlKey::Overlay},
        {SDLK_F12, ControlKey::Screenshot},    {SDLK_h, ControlKey::KeyHelp},
        {SDLK_a, ControlKey::None},
    };
    for (const auto& k : keys) {
        push(SDL_KEYDOWN, k.first);
        push(SDL_KEYUP, k.first);
        InputEvent e = InputEvent::None;
        EXPECT_EQ(poll(p, &e), k.second) << k.first;
        EXPECT_EQ(e, InputEvent::Other);
        EXPECT_EQ(poll(p), ControlKey::None);  // the release
    }
    push(SDL_KEYDOWN, SDLK_ESCAPE);
    InputEvent e = InputEvent::None;
    EXPECT_EQ(poll(p, &e), ControlKey::None);
    EXPECT_EQ(e, InputEvent::Quit);
    EXPECT_EQ(poll(p, &e), ControlKey::None);
    EXPECT_EQ(e, InputEvent::None);
}

TEST(RealSdlControls, AHeldKeyActsOnceAFrameWithNoBacklog) {
    SdlPlatform p;
    while (poll(p) != ControlKey::None) {
    }
    // Right held through a slow frame: the press and five repeats are queued,
    // with another key's press among them, then the release and a new press.
    push(SDL_KEYDOWN, SDLK_RIGHT);
    for (int i = 0; i < 3; ++i) push(SDL_KEYDOWN, SDLK_RIGHT);
    push(SDL_KEYDOWN, SDLK_t);
    for (int i = 0; i < 2; ++i) push(SDL_KEYDOWN, SDLK_RIGHT);
    push(SDL_KEYUP, SDLK_RIGHT);
    push(SDL_KEYDOWN, SDLK_RIGHT);
    EXPECT_EQ(poll(p), ControlKey::Forward1s);   // the press
    EXPECT_EQ(poll(p), ControlKey::Forward1s);   // the first repeat; the waiting ones go
    EXPECT_EQ(poll(p), ControlKey::Overlay);     // other keys stay, in order
    EXPECT_EQ(poll(p), ControlKey::None);        // the release
    EXPECT_EQ(poll(p), ControlKey::Forward1s);   // a new press acts
    EXPECT_EQ(poll(p), ControlKey::None);        // nothing left
    push(SDL_KEYUP, SDLK_RIGHT);
    push(SDL_KEYUP, SDLK_t);
    poll(p);
    poll(p);

    // A held toggle acts once: its repeats are dropped, not acted on.
    push(SDL_KEYDOWN, SDLK_SPACE);
    push(SDL_KEYDOWN, SDLK_SPACE);
    push(SDL_KEYDOWN, SDLK_SPACE);
    EXPECT_EQ(poll(p), ControlKey::Pause);
    EXPECT_EQ(poll(p), ControlKey::None);
    EXPECT_EQ(poll(p), ControlKey::None);
    InputEvent e = InputEvent::Other;
    poll(p, &e);
    EXPECT_EQ(e, InputEvent::None);  // the third went with the second
    push(SDL_KEYUP, SDLK_SPACE);
    poll(p);
}

// A panel drawn over a frame, x0 <= x < x1, y0 <= y < y1 counted from the
// bottom row: its dark and light pixels, and the pixels outside it that
// changed from the frame without it.
struct PanelPixels {
    int dark = 0, light = 0, changedOutside = 0;
};

PanelPixels panelPixels(const std::vector<unsigned char>& with, const std::vector<unsigned char>& without, int x0,
                        int y0, int x1, int y1) {
    PanelPixels p;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb c = pixelAt(with, x, y);
            if (x < x0 || x >= x1 || y < y0 || y >= y1) {
                const Rgb b = pixelAt(without, x, y);
                p.changedOutside += c.r != b.r || c.g != b.g || c.b != b.b;
            } else if (c.r < 110 && c.g < 110 && c.b < 110) {
                ++p.dark;
            } else if (c.r > 200 && c.g > 200 && c.b > 200) {
                ++p.light;
            }
        }
    }
    return p;
}

TEST(RealGlOverlay, LetteringShowsLightOnADarkPanelAndTheFrameBelowIsKept) {
    uploadOverlayGlyphs();
    frameAt(5000);
    const auto without = readFrame();
    OverlayInfo info;
    info.timeMs = 5000;
    info.fps = 60;
    info.timeline = kTimeline;
    info.length = kTimelineLength;
    drawOverlay(info);
    const auto with = readFrame();
    // The panel: top left, two lines of at most 20 characters of 8 x 16 pixels.
    const PanelPixels panel = panelPixels(with, without, 6, 480 - 6 - 8 - 32, 6 + 8 + 20 * 8, 480 - 6);
    EXPECT_EQ(panel.changedOutside, 0);
    EXPECT_GT(panel.dark, 2000);
    EXPECT_GT(panel.light, 150);  // the ink of about thirty glyphs
}

// The key help in the bottom left corner, its lines and its panel as long as
// keyHelpLines gives them, with the frame around it and Mesa's state kept.
TEST(RealGlOverlay, KeyHelpShowsInTheBottomLeftCornerAndLeavesTheStateAsItFoundIt) {
    uploadOverlayGlyphs();
    frameAt(5000);
    const auto without = readFrame();
    char lines[kKeyHelpMaxLines][kKeyHelpLineLength];
    const int count = keyHelpLines(lines);
    int longest = 0, inked = 0;
    for (int i = 0; i < count; ++i) {
        longest = std::max(longest, static_cast<int>(std::strlen(lines[i])));
        for (const char* c = lines[i]; *c != '\0'; ++c) inked += *c != ' ';
    }
    const GlStateSnapshot before = readGlState();
    drawKeyHelp();
    const GlStateSnapshot after = readGlState();
    const auto with = readFrame();

    for (int i = 0; i < GlStateSnapshot::kCapCount; ++i) EXPECT_EQ(after.enabled[i], before.enabled[i]) << "capability " << i;
    EXPECT_EQ(after.blendSrc, before.blendSrc);
    EXPECT_EQ(after.blendDst, before.blendDst);
    EXPECT_EQ(after.depthMask, before.depthMask);
    EXPECT_EQ(after.boundTexture, before.boundTexture);
    EXPECT_EQ(after.matrixMode, before.matrixMode);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after.color[i], before.color[i]) << "colour " << i;

    // Rows count from the bottom: the panel stands 6 pixels above it and in from the left.
    const int x1 = 6 + 8 + longest * 8, y1 = 6 + 8 + count * 16;
    const PanelPixels panel = panelPixels(with, without, 6, 6, x1, y1);
    EXPECT_EQ(panel.changedOutside, 0);
    EXPECT_GT(panel.dark, (x1 - 6) * (y1 - 6) / 2);
    EXPECT_GT(panel.light, 4 * inked);  // a few pixels of ink for every character
}

}  // namespace
