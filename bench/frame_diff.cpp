// How far two frame directories of one capture grid are apart, per timeline
// window: frames that differ, pixels that differ, the largest difference in
// levels of one channel, pixels more than 2 levels off and the largest share
// of one frame's pixels that differ. A frame of two overlapping windows counts
// for both. With CROP_DIR, writes for every frame with pixels more than 2
// levels off a crop around them, before above after, 4 times enlarged; with
// FRAME_DIFF_LIST set, lists those frames.
//
//   nv_frame_diff BEFORE_DIR AFTER_DIR FPS [CROP_DIR]
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/timeline_table.h"

namespace {

struct Image {
    png_uint_32 width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool readPng(const std::string& path, Image& image) {
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return false;
    p.format = PNG_FORMAT_RGB;
    image.width = p.width;
    image.height = p.height;
    image.rgb.resize(PNG_IMAGE_SIZE(p));
    return png_image_finish_read(&p, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

bool writePng(const std::string& path, const Image& image) {
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    p.width = image.width;
    p.height = image.height;
    p.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&p, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

struct Tally {
    int frames = 0, differing = 0;
    long pixels = 0, beyond2 = 0;
    int largest = 0;
    double worstShare = 0;
};

// A crop of both sides (before above, after below) around a frame's pixels that differ by more than 2.
void writeCrop(const std::string& dir, const std::string& name, const Image& a, const Image& b) {
    long x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (png_uint_32 y = 0; y < a.height; ++y)
        for (png_uint_32 x = 0; x < a.width; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3 + static_cast<std::size_t>(ch);
                if (std::abs(a.rgb[i] - b.rgb[i]) > 2) {
                    x0 = std::min<long>(x0, x), y0 = std::min<long>(y0, y);
                    x1 = std::max<long>(x1, x), y1 = std::max<long>(y1, y);
                }
            }
    if (x1 < 0) return;
    // Centred on the differences, at least 64 pixels wide, scaled 4x.
    const long cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const long half = std::max<long>(32, std::max(x1 - x0, y1 - y0) / 2 + 8);
    const long left = std::clamp<long>(cx - half, 0, std::max<long>(0, static_cast<long>(a.width) - 2 * half));
    const long top = std::clamp<long>(cy - half, 0, std::max<long>(0, static_cast<long>(a.height) - 2 * half));
    const long w = std::min<long>(2 * half, a.width), h = std::min<long>(2 * half, a.height);
    constexpr long kScale = 4;
    Image out;
    out.width = static_cast<png_uint_32>(w * kScale);
    out.height = static_cast<png_uint_32>(2 * h * kScale + kScale);
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 255);
    for (int side = 0; side < 2; ++side) {
        const Image& src = side == 0 ? a : b;
        for (long y = 0; y < h * kScale; ++y)
            for (long x = 0; x < w * kScale; ++x) {
                // GL's rows are bottom-up in the file already; keep the file's orientation.
                const std::size_t s = (static_cast<std::size_t>(top + y / kScale) * src.width +
                                       static_cast<std::size_t>(left + x / kScale)) * 3;
                const std::size_t d = (static_cast<std::size_t>(y + side * (h * kScale + kScale)) * out.width +
                                       static_cast<std::size_t>(x)) * 3;
                for (int ch = 0; ch < 3; ++ch) out.rgb[d + static_cast<std::size_t>(ch)] = src.rgb[s + static_cast<std::size_t>(ch)];
            }
    }
    writePng(dir + "/" + name, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s BEFORE_DIR AFTER_DIR FPS [CROP_DIR]\n", argv[0]);
        return 2;
    }
    const std::string before = argv[1], after = argv[2];
    const int fps = std::atoi(argv[3]);
    const std::string cropDir = argc == 5 ? argv[4] : "";
    std::vector<Tally> tally(kTimelineLength);
    Tally all;
    char name[64];
    for (int f = 0;; ++f) {
        std::snprintf(name, sizeof name, "frame_%06d.png", f);
        Image a, b;
        if (!readPng(before + "/" + name, a)) break;
        if (!readPng(after + "/" + name, b) || a.rgb.size() != b.rgb.size()) {
            std::fprintf(stderr, "frame_diff: %s missing or of another size in %s\n", name, after.c_str());
            return 1;
        }
        long pixels = 0, beyond = 0;
        int largest = 0;
        for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
            int d = 0;
            for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(a.rgb[i + static_cast<std::size_t>(ch)] - b.rgb[i + static_cast<std::size_t>(ch)]));
            if (d > 0) ++pixels;
            if (d > 2) ++beyond;
            largest = std::max(largest, d);
        }
        const double share = static_cast<double>(pixels) / (static_cast<double>(a.rgb.size()) / 3);
        const long ms = static_cast<long>(f) * 1000 / fps;
        auto add = [&](Tally& t) {
            ++t.frames;
            if (pixels > 0) ++t.differing;
            t.pixels += pixels;
            t.beyond2 += beyond;
            t.worstShare = std::max(t.worstShare, share);
            t.largest = std::max(t.largest, largest);
        };
        if (beyond > 0 && std::getenv("FRAME_DIFF_LIST"))
            std::fprintf(stderr, "%s %ld ms: %ld pixels differ, %ld by more than 2, up to %d\n", name, ms, pixels, beyond, largest);
        add(all);
        for (int w = 0; w < kTimelineLength; ++w)
            if (ms >= kWindowTimes[w].window.start && ms < kWindowTimes[w].window.end) add(tally[static_cast<std::size_t>(w)]);
        if (!cropDir.empty() && beyond > 0) {
            std::snprintf(name, sizeof name, "crop_%06ldms.png", ms);
            writeCrop(cropDir, name, a, b);
        }
    }
    std::printf("%-16s %7s %9s %12s %9s %13s %15s\n", "window", "frames", "differ", "pixels", "largest", ">2 levels",
                "most of a frame");
    auto row = [](const char* label, const Tally& t) {
        std::printf("%-16s %7d %9d %12ld %9d %13ld %14.4f%%\n", label, t.frames, t.differing, t.pixels, t.largest, t.beyond2,
                    100 * t.worstShare);
    };
    for (int w = 0; w < kTimelineLength; ++w) row(kWindowTimes[w].name, tally[static_cast<std::size_t>(w)]);
    row("whole demo", all);
    return all.frames > 0 ? 0 : 1;
}
