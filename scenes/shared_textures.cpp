/*
 * Paints two masks texel by texel, unpacks two portraits at a size picked from the frame scale,
 * and leaves all four uploaded behind global pointers. The build reads frameGeometry, so that must
 * be set first; a later change of scale has no effect on portraits already built. Building again
 * overwrites the pointers, so release comes before a rebuild.
 */
#include "scenes/shared_textures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    // Relies on levels stored in ascending size. Scale 1.5 needs 192 texels, so smaller levels are
    // passed over; the count check stops at the last one.
    int k = 0;
    while (k + 1 < kPortraitLevelCount && static_cast<float>(portraitLevels[k].size) < kSpriteSize * scale) ++k;
    return portraitLevels[k];
}

void buildSharedTextures() {
    constexpr int kTexels = kSpriteSize * kSpriteSize;
    // Every texel starts transparent.
    std::vector<std::uint32_t> dotRing(kTexels, 0);
    std::vector<std::uint32_t> ring(kTexels, 0);
    // The portraits as painted for this frame's size: 128 x 128 at 640 x 480.
    const PortraitLevel& portraits = portraitLevelFor(frameGeometry.scale());
    const int portraitTexels = portraits.size * portraits.size;
    std::vector<std::uint32_t> unpacked(static_cast<std::size_t>(portraitTexels));

    for (int y = -64; y < 64; ++y) {
        for (int x = -64; x < 64; ++x) {
            // Shifts centred coordinates to a row-major index: (-64, -64) gives 0, the centre (0,
            // 0) gives 64 * 128 + 64 = 8256.
            const int index = (y + 64) * kSpriteSize + (x + 64);
            const auto d = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
            // Distances between 25 and 53 stay transparent, separating dot from ring. The ring
            // ends at 62, leaving a clear texel at every edge.
            if (d <= 25.0f) {
                dotRing[index] = kOpaqueBlack;
            } else if (d >= 53.0f && d <= 62.0f) {
                dotRing[index] = kOpaqueBlack;
                ring[index] = kOpaqueBlack;
            }
        }
    }

    // Two texels share a byte, hence half the count. Both portraits use this one buffer, so A is
    // uploaded before B overwrites it.
    unpackNibbles(portraits.nibblesA, portraitTexels / 2, unpacked.data());
    portraitTextureA = makeTexture(portraits.size, portraits.size, unpacked.data());
    uploadTexture(portraitTextureA);
    unpackNibbles(portraits.nibblesB, portraitTexels / 2, unpacked.data());
    portraitTextureB = makeTexture(portraits.size, portraits.size, unpacked.data());
    uploadTexture(portraitTextureB);
    dotRingTexture = makeTexture(kSpriteSize, kSpriteSize, dotRing.data());
    uploadTexture(dotRingTexture);
    ringTexture = makeTexture(kSpriteSize, kSpriteSize, ring.data());
    uploadTexture(ringTexture);
}


void releaseSharedTextures() {
    releaseTexture(dotRingTexture);
    releaseTexture(ringTexture);
    // The portraits are released too, so nothing the demo allocated outlives it.
    releaseTexture(portraitTextureA);
    releaseTexture(portraitTextureB);
    dotRingTexture = ringTexture = portraitTextureA = portraitTextureB = nullptr;
}
