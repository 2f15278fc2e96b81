// Checks on the generated pictures: blob layout and sizes, the colours of the
// credits and greetings lines, the texts, and that the portraits are pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "assets/assets.h"

namespace {

std::uint32_t readWord(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Blob {
    std::uint32_t width, height, bytesPerPixel;
    const unsigned char* pixels;
    // Mean of R, G and B at (x, y).
    int grey(std::uint32_t x, std::uint32_t y) const {
        const unsigned char* p = pixels + (y * width + x) * 3;
        return (p[0] + p[1] + p[2]) / 3;
    }
};

Blob blob(int id) {
    const unsigned char* b = textPictureBlobs[id];
    return {readWord(b), readWord(b + 4), readWord(b + 8), b + 12};
}

std::vector<int> unpack(const unsigned char* nibbles) {
    std::vector<int> out;
    for (int i = 0; i < 8192; ++i) {
        out.push_back(nibbles[i] >> 4);
        out.push_back(nibbles[i] & 15);
    }
    return out;
}

// Mean darkness (nibble value) of the rectangle [x0, x1) x [y0, y1).
double meanDarkness(const std::vector<int>& px, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += px[static_cast<std::size_t>(y * 128 + x)];
    return sum / ((x1 - x0) * (y1 - y0));
}

}  // namespace

TEST(TextPictures, HeadersSizesAndTerminator) {
    struct Size {
        std::uint32_t w, h;
    };
    for (int id = 0; id < kTextPictureCount; ++id) {
        SCOPED_TRACE(id);
        const Size expected = id == 2 ? Size{204, 50} : id == 3 ? Size{112, 60} : Size{304, 50};
        const Blob b = blob(id);
        EXPECT_EQ(b.width, expected.w);
        EXPECT_EQ(b.height, expected.h);
        EXPECT_EQ(b.bytesPerPixel, 3u);
        EXPECT_EQ(b.pixels[b.width * b.height * 3], 0);
    }
}

// Credits: black lettering on an almost white ground; greetings: near-white on black.
// The border is ground only, the lettering reaches full ink, and it is anti-aliased.
TEST(TextPictures, LetteringAndGroundColours) {
    for (int id = 0; id < kTextPictureCount; ++id) {
        SCOPED_TRACE(id);
        const bool credits = id < 5;
        const Blob b = blob(id);
        int border = 0, extreme = credits ? 255 : 0, inkPixels = 0, midTones = 0;
        for (std::uint32_t y = 0; y < b.height; ++y) {
            for (std::uint32_t x = 0; x < b.width; ++x) {
                const int g = b.grey(x, y);
                const bool edge = x < 2 || y < 2 || x + 2 >= b.width || y + 2 >= b.height;
                if (edge) border = credits ? std::max(border, 255 - g) : std::max(border, g);
                extreme = credits ? std::min(extreme, g) : std::max(extreme, g);
                if (credits ? g < 128 : g > 128) ++inkPixels;
                if (g > 40 && g < 200) ++midTones;
            }
        }
        const auto area = static_cast<int>(b.width * b.height);
        EXPECT_LE(border, 8) << "ground must fill the edges";
        if (credits) {
            EXPECT_LE(extreme, 10);
        } else {
            EXPECT_GE(extreme, 220);
        }
        EXPECT_GT(inkPixels, area / 30) << "too little lettering";
        EXPECT_LT(inkPixels, area / 2) << "lettering must not flood the picture";
        EXPECT_GT(midTones, 20) << "edges are not anti-aliased";
    }
}

// Lines are centred: the ink's bounding box sits in the middle of the picture.
TEST(TextPictures, LetteringIsCentred) {
    for (int id = 0; id < kTextPictureCount; ++id) {
        SCOPED_TRACE(id);
        const bool credits = id < 5;
        const Blob b = blob(id);
        std::uint32_t left = b.width, right = 0;
        for (std::uint32_t y = 0; y < b.height; ++y) {
            for (std::uint32_t x = 0; x < b.width; ++x) {
                const int g = b.grey(x, y);
                if (credits ? g < 128 : g > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        const int slack = static_cast<int>(left) - static_cast<int>(b.width - 1 - right);
        EXPECT_LE(std::abs(slack), 3);
    }
}

TEST(TextNames, DistinctNonEmptyAndTitleQuoted) {
    std::set<std::string> seen;
    for (int id = 0; id < kTextNameCount; ++id) {
        ASSERT_NE(textImageNames[id], nullptr);
        EXPECT_GT(std::strlen(textImageNames[id]), 0u) << id;
        EXPECT_TRUE(seen.insert(textImageNames[id]).second) << "duplicate text " << textImageNames[id];
    }
    const std::string title = textImageNames[4];
    const std::size_t at = title.find("Nimbus Vale");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, 0u) << "the title is quoted";
    EXPECT_LT(at + 11, title.size()) << "the title is quoted";
}

TEST(Portraits, DifferentPeople) {
    const std::vector<int> a = unpack(portraitNibblesA);
    const std::vector<int> b = unpack(portraitNibblesB);
    double diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff += std::abs(a[i] - b[i]);
    EXPECT_GT(diff / static_cast<double>(a.size()), 1.0);
}

// A head-and-shoulders figure on a pale ground: light corners at the top, a
// darker figure in the middle, shoulders across the bottom; smooth shading
// rather than noise, and detail (the features) inside the face.
TEST(Portraits, HeadAndShouldersOnPaleGround) {
    for (const unsigned char* nibbles : {portraitNibblesA, portraitNibblesB}) {
        const std::vector<int> px = unpack(nibbles);
        const double topCorners = (meanDarkness(px, 0, 0, 16, 16) + meanDarkness(px, 112, 0, 128, 16)) / 2;
        const double head = meanDarkness(px, 48, 30, 80, 80);
        const double shoulders = meanDarkness(px, 8, 116, 120, 128);
        EXPECT_LT(topCorners, 4.0);
        EXPECT_GT(head, topCorners + 2.0);
        EXPECT_GT(shoulders, topCorners + 2.0);

        // Neighbouring pixels mostly agree (dither moves them by one level),
        // while the picture as a whole spans many levels.
        double step = 0;
        int lo = 15, hi = 0;
        for (int y = 0; y < 128; ++y) {
            for (int x = 1; x < 128; ++x) {
                step += std::abs(px[static_cast<std::size_t>(y * 128 + x)] - px[static_cast<std::size_t>(y * 128 + x - 1)]);
                lo = std::min(lo, px[static_cast<std::size_t>(y * 128 + x)]);
                hi = std::max(hi, px[static_cast<std::size_t>(y * 128 + x)]);
            }
        }
        EXPECT_LT(step / (128.0 * 127.0), 1.2);
        EXPECT_GE(hi - lo, 12);

        // The eye band inside the face varies far more than the ground does.
        auto variance = [&](int x0, int y0, int x1, int y1) {
            const double m = meanDarkness(px, x0, y0, x1, y1);
            double v = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) v += std::pow(px[static_cast<std::size_t>(y * 128 + x)] - m, 2);
            return v / ((x1 - x0) * (y1 - y0));
        };
        EXPECT_GT(variance(46, 48, 82, 60), 4.0 * variance(0, 0, 24, 24) + 1.0);
    }
}

namespace {

// Blob `id` drawn `scale` times larger, unpacked.
std::vector<unsigned char> largeBlob(int scale, int id) {
    const PackedTextPicture& p = textPictureLargeBlobs[scale - 2][id];
    std::vector<unsigned char> out(p.size);
    uLongf size = p.size;
    EXPECT_EQ(uncompress(out.data(), &size, p.data, p.packedSize), Z_OK);
    EXPECT_EQ(size, p.size);
    return out;
}

}  // namespace

// Where the ink of a picture lies, in its own pixels, and how much of it there is.
struct Ink {
    double left = 1e9, right = -1, top = 1e9, bottom = -1, amount = 0;
};
Ink inkOf(const Blob& b, bool credits) {
    Ink ink;
    for (std::uint32_t y = 0; y < b.height; ++y) {
        for (std::uint32_t x = 0; x < b.width; ++x) {
            const int g = b.grey(x, y);
            const int v = credits ? 255 - g : g;
            ink.amount += v / 255.0;
            if (v < 128) continue;
            ink.left = std::min(ink.left, static_cast<double>(x));
            ink.right = std::max(ink.right, static_cast<double>(x + 1));
            ink.top = std::min(ink.top, static_cast<double>(y));
            ink.bottom = std::max(ink.bottom, static_cast<double>(y + 1));
        }
    }
    return ink;
}

// The larger pictures are the same lines: k times the size, the same ground,
// and the lettering over the same area (within the few pixels by which the
// font's hinting at the small size moves it) with as much ink for its area.
TEST(TextPictures, LargerPicturesAreTheSameLinesDrawnLarger) {
    for (int scale = 2; scale <= kTextPictureMaxScale; ++scale) {
        for (int id = 0; id < kTextPictureCount; ++id) {
            SCOPED_TRACE(std::to_string(scale) + "x picture " + std::to_string(id));
            const bool credits = id < 5;
            const Blob small = blob(id);
            const std::vector<unsigned char> bytes = largeBlob(scale, id);
            const Blob large{readWord(bytes.data()), readWord(bytes.data() + 4), readWord(bytes.data() + 8),
                             bytes.data() + 12};
            ASSERT_EQ(large.width, small.width * static_cast<std::uint32_t>(scale));
            ASSERT_EQ(large.height, small.height * static_cast<std::uint32_t>(scale));
            ASSERT_EQ(bytes.size(), large.width * large.height * 3 + 13);
            EXPECT_EQ(large.grey(0, 0), small.grey(0, 0));
            const Ink a = inkOf(small, credits), b = inkOf(large, credits);
            const double k = scale;
            EXPECT_NEAR(b.left / k, a.left, 4.0);
            EXPECT_NEAR(b.right / k, a.right, 4.0);
            EXPECT_NEAR(b.top / k, a.top, 2.0);
            EXPECT_NEAR(b.bottom / k, a.bottom, 2.0);
            EXPECT_NEAR(b.amount / (k * k), a.amount, 0.2 * a.amount);
        }
    }
}

// Each painting of the portraits is the same picture: boxed down to 128 x 128
// it matches the 128 x 128 one.
TEST(Portraits, LargerPaintingsMatchTheSmallOne) {
    ASSERT_EQ(portraitLevels[0].nibblesA, portraitNibblesA);
    for (int level = 1; level < kPortraitLevelCount; ++level) {
        const PortraitLevel& l = portraitLevels[level];
        ASSERT_EQ(l.size, 128 << level);
        const int k = l.size / 128;
        for (const auto& pair : {std::make_pair(portraitNibblesA, l.nibblesA), std::make_pair(portraitNibblesB, l.nibblesB)}) {
            const std::vector<int> small = unpack(pair.first);
            double diff = 0;
            for (int y = 0; y < 128; ++y) {
                for (int x = 0; x < 128; ++x) {
                    int sum = 0;
                    for (int dy = 0; dy < k; ++dy) {
                        for (int dx = 0; dx < k; ++dx) {
                            const int i = (y * k + dy) * l.size + x * k + dx;
                            sum += (i % 2 == 0) ? pair.second[i / 2] >> 4 : pair.second[i / 2] & 15;
                        }
                    }
                    diff += std::abs(static_cast<double>(sum) / (k * k) - small[static_cast<std::size_t>(y * 128 + x)]);
                }
            }
            EXPECT_LT(diff / (128 * 128), 0.8) << l.size;
        }
    }
}
