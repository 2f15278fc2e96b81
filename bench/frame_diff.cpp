// How far two frame directories of one capture grid are apart, per timeline
// window: frames that differ, pixels that differ, the largest difference in
// levels of one channel, pixels more than 2 levels off and the largest share
// of one frame's pixels that differ. A frame of two overlapping windows counts
// for both. With CROP_DIR, writes for every frame with pixels more than 2
// levels off a crop around the one that moved most (writeCrop); with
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

// Pixels lie as tightly packed R, G, B bytes, rows top to bottom, so the pixel at (x, y) starts at
// byte (y * width + x) * 3. The comparing code indexes two images with one offset, which works
// only while both have the same size.
struct Image {
    png_uint_32 width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Goes through libpng's simplified API: the begin call reads the header, and the format set after
// it makes the finish call convert whatever the file holds to 8-bit RGB. False when the file
// cannot be opened or decoded.
bool readPng(const std::string& path, Image& image) {
    png_image p{};
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, path.c_str())) return false;
    p.format = PNG_FORMAT_RGB;
    image.width = p.width;
    image.height = p.height;
    // PNG_IMAGE_SIZE depends on the format, so the buffer can only be sized once p.format is set.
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

// The figures of one table row. The counts add up over frames, while largest and worstShare are
// maxima; worstShare is a fraction from 0 to 1 and becomes a percentage only when printed.
struct Tally {
    int frames = 0, differing = 0;
    long pixels = 0, beyond2 = 0;
    int largest = 0;
    double worstShare = 0;
};

// A crop around the pixel that moved most, 48 pixels square and 4 times
// enlarged: before, after, and after in grey with the pixels more than 2
// levels off in red, side by side.
void writeCrop(const std::string& path, const Image& a, const Image& b) {
    long worstX = 0, worstY = 0;
    // Starting below zero lets the first pixel win even at difference 0, and the strict comparison
    // keeps the first of several equal maxima in row order.
    int worst = -1;
    for (png_uint_32 y = 0; y < a.height; ++y)
        for (png_uint_32 x = 0; x < a.width; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3 + static_cast<std::size_t>(ch);
                if (std::abs(a.rgb[i] - b.rgb[i]) > worst) {
                    worst = std::abs(a.rgb[i] - b.rgb[i]);
                    worstX = x, worstY = y;
                }
            }
    constexpr long kSide = 48, kScale = 4, kGap = 4;
    // Centres the crop on the pixel, then pushes it back inside the picture: at width 640 and
    // worstX 630, 630 - 24 = 606 is limited to 640 - 48 = 592. The clamp needs a picture of at
    // least 48 pixels each way.
    const long left = std::clamp<long>(worstX - kSide / 2, 0, static_cast<long>(a.width) - kSide);
    const long top = std::clamp<long>(worstY - kSide / 2, 0, static_cast<long>(a.height) - kSide);
    Image out;
    // Three panels of 192 pixels with two gaps of 4 make 584 by 192. The buffer starts out white
    // and no panel writes to the gaps, so they stay as white separators.
    out.width = static_cast<png_uint_32>(3 * kSide * kScale + 2 * kGap);
    out.height = static_cast<png_uint_32>(kSide * kScale);
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 255);
    for (int panel = 0; panel < 3; ++panel)
        for (long y = 0; y < kSide * kScale; ++y)
            for (long x = 0; x < kSide * kScale; ++x) {
                // The integer division repeats every source pixel over a 4 by 4 block, which
                // enlarges without blending neighbours.
                const std::size_t s = (static_cast<std::size_t>(top + y / kScale) * a.width +
                                       static_cast<std::size_t>(left + x / kScale)) * 3;
                // Panels start 196 pixels apart, at columns 0, 196 and 392.
                const std::size_t d = (static_cast<std::size_t>(y) * out.width +
                                       static_cast<std::size_t>(x + panel * (kSide * kScale + kGap))) * 3;
                const Image& src = panel == 0 ? a : b;
                int moved = 0;
                // The largest difference over the three channels, the measure main counts by, so
                // the red pixels are the ones in its tally of more than 2 levels.
                for (int ch = 0; ch < 3; ++ch) moved = std::max(moved, std::abs(a.rgb[s + static_cast<std::size_t>(ch)] - b.rgb[s + static_cast<std::size_t>(ch)]));
                for (int ch = 0; ch < 3; ++ch) {
                    const auto k = static_cast<std::size_t>(ch);
                    if (panel < 2) {
                        out.rgb[d + k] = src.rgb[s + k];
                    } else {
                        // Half the mean brightness plus 64 keeps the grey between 64 and 191 (765
                        // / 6 + 64), so it fits a byte and the pure red stands out from it.
                        const int grey = (b.rgb[s] + b.rgb[s + 1] + b.rgb[s + 2]) / 6 + 64;
                        out.rgb[d + k] = static_cast<unsigned char>(moved > 2 ? (ch == 0 ? 255 : 0) : grey);
                    }
                }
            }
    writePng(path, out);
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
    // BEFORE_DIR sets the length: the loop ends at its first number without a readable picture, so
    // frames must be numbered from 0 without gaps. A frame that AFTER_DIR lacks is an error
    // instead.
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
        // Multiplying before dividing keeps the precision, with the rest cut off: frame 3 at 25
        // fps is 120 ms, frame 1 at 60 fps is 16 ms. FPS must not be 0.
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
        // The end counts as outside here, so a frame at 63000 ms belongs to chains and not to
        // atoms. One at 82500 ms goes to chains, helices and cluster.
        for (int w = 0; w < kTimelineLength; ++w)
            if (ms >= kWindowTimes[w].window.start && ms < kWindowTimes[w].window.end) add(tally[static_cast<std::size_t>(w)]);
        if (!cropDir.empty() && beyond > 0) {
            // The frame's file name is no longer needed at this point, so its buffer is reused for
            // the crop's name.
            std::snprintf(name, sizeof name, "/moved_%06ldms.png", ms);
            writeCrop(cropDir + name, a, b);
        }
    }
    std::printf("%-16s %7s %9s %12s %9s %13s %15s\n", "window", "frames", "differ", "pixels", "largest", ">2 levels",
                "most of a frame");
    auto row = [](const char* label, const Tally& t) {
        std::printf("%-16s %7d %9d %12ld %9d %13ld %14.4f%%\n", label, t.frames, t.differing, t.pixels, t.largest, t.beyond2,
                    100 * t.worstShare);
    };
    for (int w = 0; w < kTimelineLength; ++w) row(kWindowTimes[w].name, tally[static_cast<std::size_t>(w)]);
    // Tallied on its own, because adding up the window rows would count frames in overlaps more
    // than once.
    row("whole demo", all);
    // Differences do not affect the exit status; it is 1 only when nothing could be compared.
    return all.frames > 0 ? 0 : 1;
}
