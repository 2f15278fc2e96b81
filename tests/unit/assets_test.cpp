// Checks on the generated pictures: blob layout and sizes, the colours of the
// credits and greetings lines, the texts, and that the portraits are pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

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
