// The textures several scenes draw with: two grey portraits unpacked from the
// compiled-in nibble images and two procedural sprite masks (a dot with a
// ring, and the ring alone).
#pragma once

#include "assets/assets.h"
#include "engine/textures.h"

// Width and height of every shared texture at 640 x 480.
constexpr int kSpriteSize = 128;

extern Texture* portraitTextureA;
extern Texture* portraitTextureB;
extern Texture* dotRingTexture;
extern Texture* ringTexture;

// The painting of the portraits a picture `scale` times 640 x 480 needs: the
// smallest at least 128 * scale pixels square, else the largest there is.
const PortraitLevel& portraitLevelFor(float scale);
// Builds and uploads the four shared textures; the portraits as painted for
// frameGeometry.
void buildSharedTextures();
// Releases all four shared textures.
void releaseSharedTextures();
