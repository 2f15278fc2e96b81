#include "scenes/shared_textures.h"

#include <cmath>

#include "assets/assets.h"

Texture* portraitTextureA = nullptr;
Texture* portraitTextureB = nullptr;
Texture* dotRingTexture = nullptr;
Texture* ringTexture = nullptr;

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

void buildSharedTextures() {
    constexpr int kTexels = kSpriteSize * kSpriteSize;
    auto* dotRing = new std::uint32_t[kTexels];
    auto* ring = new std::uint32_t[kTexels];
    auto* unpacked = new std::uint32_t[kTexels];

    for (int y = -64; y < 64; ++y) {
        for (int x = -64; x < 64; ++x) {
            const int index = (y + 64) * kSpriteSize + (x + 64);
            const auto d = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
            dotRing[index] = 0;
            ring[index] = 0;
            if (d <= 25.0f) {
                dotRing[index] = kOpaqueBlack;
            } else if (d >= 53.0f && d <= 62.0f) {
                dotRing[index] = kOpaqueBlack;
                ring[index] = kOpaqueBlack;
            }
        }
    }

    unpackNibbleImage(portraitNibblesA, unpacked);
    portraitTextureA = makeTexture(kSpriteSize, kSpriteSize, unpacked);
    uploadTexture(portraitTextureA);
    unpackNibbleImage(portraitNibblesB, unpacked);
    portraitTextureB = makeTexture(kSpriteSize, kSpriteSize, unpacked);
    uploadTexture(portraitTextureB);
    dotRingTexture = makeTexture(kSpriteSize, kSpriteSize, dotRing);
    uploadTexture(dotRingTexture);
    ringTexture = makeTexture(kSpriteSize, kSpriteSize, ring);
    uploadTexture(ringTexture);

    delete[] dotRing;
    delete[] ring;
    delete[] unpacked;
}

void releaseSharedTextures() {
    releaseTexture(dotRingTexture);
    releaseTexture(ringTexture);
    // The portraits are released too, so nothing the demo allocated outlives it.
    releaseTexture(portraitTextureA);
    releaseTexture(portraitTextureB);
    dotRingTexture = ringTexture = portraitTextureA = portraitTextureB = nullptr;
}
