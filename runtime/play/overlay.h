// The controls overlay: demo time, the windows drawing and the frame rate in a
// corner, and the key help, the keys of the key table with their effects, in
// another; both lettered from the compiled-in glyph atlas.
#pragma once

#include <cstdint>

#include "runtime/play/timeline.h"

// Uploads the glyph atlas as a texture; the GL state is left as it was.
void uploadOverlayGlyphs();

// Frames per second over the last half second or more of clock readings.
class FpsMeter {
public:
    void frame(std::uint32_t ticks);
    float fps() const { return fps_; }

private:
    bool started_ = false;
    std::uint32_t since_ = 0;
    int frames_ = 0;
    float fps_ = 0;
};

struct OverlayInfo {
    std::int32_t timeMs = 0;
    float fps = 0;
    bool paused = false;
    int loopWindow = -1;  // -1: no loop
    const TimelineEntry* timeline = nullptr;
    int length = 0;
};

constexpr int kOverlayMaxLines = 1 + kTimelineLength;
constexpr int kOverlayLineLength = 48;
// The overlay's text: the time, rate and mode, then one line per window drawing.
int overlayLines(const OverlayInfo& info, char (&lines)[kOverlayMaxLines][kOverlayLineLength]);

// Draws the overlay in the top left corner, over whatever the frame holds,
// and leaves the GL state as it found it.
void drawOverlay(const OverlayInfo& info);

// Draws the key help (keyHelpLines) in the bottom left corner, clear of the
// overlay, and leaves the GL state as it found it.
void drawKeyHelp();
