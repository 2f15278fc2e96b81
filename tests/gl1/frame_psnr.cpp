// Compares the frames of the GL 1.x layer with Mesa's: for every window's view
// moment, PSNR over the RGB channels as drawn and after a 1-pixel blur (3 x 3
// box) of both, which forgives an edge a pixel off; and each layer frame
// against the reference frame of the next window, a wrong time, which must
// score below the threshold. Prints the table; exits 1 when a frame misses.
//
//   frame_psnr REFERENCE_DIR LAYER_DIR MIN_DB MIN_BLURRED_DB
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/timeline_table.h"

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool readPpm(const std::string& path, Image& image) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    int maxValue = 0;
    const bool header = std::fscanf(f, "P6 %d %d %d", &image.width, &image.height, &maxValue) == 3 && maxValue == 255;
    std::fgetc(f);
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    const bool body = header && std::fread(image.rgb.data(), 1, image.rgb.size(), f) == image.rgb.size();
    std::fclose(f);
    return body;
}

// The mean of every pixel's 3 x 3 neighbourhood (the edge pixels' own part of it).
Image blurred(const Image& in) {
    Image out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= in.width || v >= in.height) continue;
                        sum += in.rgb[(static_cast<std::size_t>(v) * static_cast<std::size_t>(in.width) +
                                       static_cast<std::size_t>(u)) * 3 + static_cast<std::size_t>(c)];
                        ++n;
                    }
                }
                out.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(in.width) + static_cast<std::size_t>(x)) * 3 +
                        static_cast<std::size_t>(c)] = static_cast<unsigned char>((sum + n / 2) / n);
            }
        }
    }
    return out;
}

// Identical frames score 99 dB rather than infinity, so the table stays numeric.
double psnr(const Image& a, const Image& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = static_cast<double>(a.rgb[i]) - static_cast<double>(b.rgb[i]);
        squares += d * d;
    }
    const double mse = squares / static_cast<double>(a.rgb.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s REFERENCE_DIR LAYER_DIR MIN_DB MIN_BLURRED_DB\n", argv[0]);
        return 2;
    }
    const std::string refDir = argv[1], layerDir = argv[2];
    const double minDb = std::atof(argv[3]), minBlurredDb = std::atof(argv[4]);
    std::vector<Image> ref(kTimelineLength), layer(kTimelineLength);
    for (int i = 0; i < kTimelineLength; ++i) {
        const std::string name = std::to_string(kWindowTimes[i].viewMs) + ".ppm";
        if (!readPpm(refDir + "/" + name, ref[static_cast<std::size_t>(i)]) ||
            !readPpm(layerDir + "/" + name, layer[static_cast<std::size_t>(i)]) ||
            ref[static_cast<std::size_t>(i)].rgb.size() != layer[static_cast<std::size_t>(i)].rgb.size()) {
            std::fprintf(stderr, "frame_psnr: %s missing, unreadable or of another size\n", name.c_str());
            return 1;
        }
    }
    std::printf("%-16s %8s %10s %8s %12s\n", "window", "view ms", "PSNR dB", "blurred", "wrong time");
    int misses = 0;
    for (int i = 0; i < kTimelineLength; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto other = static_cast<std::size_t>((i + 1) % kTimelineLength);
        const double raw = psnr(ref[k], layer[k]);
        const double soft = psnr(blurred(ref[k]), blurred(layer[k]));
        const double wrong = psnr(ref[other], layer[k]);
        const bool ok = raw >= minDb && soft >= minBlurredDb && wrong < minDb;
        std::printf("%-16s %8d %10.1f %8.1f %12.1f%s\n", kWindowTimes[i].name, kWindowTimes[i].viewMs, raw, soft, wrong,
                    ok ? "" : "  <- below the threshold or matches another time");
        if (!ok) ++misses;
    }
    if (misses > 0) {
        std::printf("%d of %d windows missed: at least %.0f dB (%.0f dB blurred) against their own time, below %.0f dB "
                    "against another\n", misses, kTimelineLength, minDb, minBlurredDb, minDb);
        return 1;
    }
    std::printf("all %d windows within %.0f dB (%.0f dB blurred) of Mesa's frames, and none matches another time\n",
                kTimelineLength, minDb, minBlurredDb);
    return 0;
}
