// The textures several scenes draw with: two grey portraits unpacked from the
// compiled-in nibble images and two procedural sprite masks (a dot with a
// ring, and the ring alone).
#pragma once

#include "engine/textures.h"

// Width and height of every shared texture.
constexpr int kSpriteSize = 128;

extern Texture* portraitTextureA;
extern Texture* portraitTextureB;
extern Texture* dotRingTexture;
extern Texture* ringTexture;

// Builds and uploads the four shared textures.
void buildSharedTextures();
// Releases all four shared textures.
void releaseSharedTextures();
