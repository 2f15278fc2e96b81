// The save and restore of the GL state the scenes hand on from frame to frame:
// the overlay leaves the state as it found it, and a run that jumps puts back
// the state the scenes started from.
#pragma once

// The GL state a frame's scenes inherit from the frame before (the matrix
// stacks aside, which every frame resets or pushes and pops).
struct GlStateSnapshot {
    static constexpr int kCapCount = 5;
    bool enabled[kCapCount] = {};  // in the order of kSnapshotCaps
    int blendSrc = 0, blendDst = 0;
    bool depthMask = true;
    int boundTexture = 0;
    int matrixMode = 0;
    float color[4] = {};
    float texCoord[4] = {};
    float pointSize = 1, lineWidth = 1;
};

// What the GL holds now, read back through the GL's own queries.
GlStateSnapshot readGlState();
// Sets every part of `s` again, each with its own GL call, whatever the GL holds.
void restoreGlState(const GlStateSnapshot& s);
