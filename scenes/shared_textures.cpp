#include "scenes/shared_textures.h"

#include <cmath>

#include "assets/assets.h"
#include "engine/frame.h"

Texture* portraitTextureA = nullptr;
Texture* portraitTextureB = nullptr;
Texture* dotRingTexture = nullptr;
Texture* ringTexture = nullptr;

namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

const PortraitLevel& portraitLevelFor(float scale) {
    int k = 0;
    while (k + 1 < kPortraitLevelCount && static_cast<float>(portraitLevels[k].size) < kSpriteSize * scale) ++k;
    return portraitLevels[k];
}

void buildSharedTextures() {
    constexpr int kTexels = kSpriteSize * kSpriteSize;
    auto* dotRing = new std::uint32_t[kTexels];
    auto* ring = new std::uint32_t[kTexels];
    // The portraits as painted for this frame's size: 128 x 128 at 640 x 480.
    const PortraitLevel& portraits = portraitLevelFor(frameGeometry.scale());
    const int portraitTexels = portraits.size * portraits.size;
    auto* unpacked = new std::uint32_t[portraitTexels];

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

    unpackNibbles(portraits.nibblesA, portraitTexels / 2, unpacked);
    portraitTextureA = makeTexture(portraits.size, portraits.size, unpacked);
    uploadTexture(portraitTextureA);
    unpackNibbles(portraits.nibblesB, portraitTexels / 2, unpacked);
    portraitTextureB = makeTexture(portraits.size, portraits.size, unpacked);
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
