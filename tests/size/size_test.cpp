// The built program at other output sizes, on the real GL (Mesa): shots taken
// with --capture at 640 x 480 and larger, compared as pictures.
//
//   nv_size_tests PROGRAM [gtest options]
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/timeline_table.h"

namespace {

std::string program;
std::string workDir;

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows top to bottom
    double grey(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (p[0] + p[1] + p[2]) / 3.0;
    }
};

Image readPng(const std::string& path) {
    Image image;
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return image;
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) return Image();
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    return image;
}

// Runs the program; returns its exit status.
int run(const std::string& args) {
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + program + "' " + args +
                                " </dev/null >/dev/null 2>" + workDir + "/stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The shot of demo time t at `size` ("" for the default). The history before
// it is played on a 2 fps grid, which keeps a late shot quick; every size
// compared plays the same one.
Image shot(std::int32_t t, const std::string& size) {
    const std::string path = workDir + "/shot.png";
    std::remove(path.c_str());
    const std::string sizeArg = size.empty() ? "" : " --size " + size;
    EXPECT_EQ(run("--capture " + path + " --start " + std::to_string(t) + " --fps 2" + sizeArg), 0) << t << " " << size;
    return readPng(path);
}

// The rectangle [x, x + w) x [y, y + h) of an image.
Image crop(const Image& in, int x, int y, int w, int h) {
    Image out;
    out.width = w;
    out.height = h;
    for (int row = y; row < y + h; ++row) {
        const auto* from = &in.rgb[(static_cast<std::size_t>(row) * in.width + x) * 3];
        out.rgb.insert(out.rgb.end(), from, from + static_cast<std::size_t>(w) * 3);
    }
    return out;
}

// Shrunk to w x h: each pixel the mean of the source pixels whose centres fall in it.
Image shrink(const Image& in, int w, int h) {
    Image out;
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    const double fx = static_cast<double>(in.width) / w, fy = static_cast<double>(in.height) / h;
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(std::ceil(y * fy - 0.5)), y1 = static_cast<int>(std::ceil((y + 1) * fy - 0.5));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(std::ceil(x * fx - 0.5)), x1 = static_cast<int>(std::ceil((x + 1) * fx - 0.5));
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += in.rgb[(static_cast<std::size_t>(sy) * in.width + sx) * 3 + c];
                out.rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                    static_cast<unsigned char>(std::lround(sum / ((y1 - y0) * (x1 - x0))));
            }
        }
    }
    return out;
}

// Scaled up to w x h with bilinear filtering, as a GL texture or a scaler would.
Image enlarge(const Image& in, int w, int h) {
    Image out;
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const double sy = std::clamp((y + 0.5) * in.height / h - 0.5, 0.0, in.height - 1.0);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, in.height - 1);
        const double ty = sy - y0;
        for (int x = 0; x < w; ++x) {
            const double sx = std::clamp((x + 0.5) * in.width / w - 0.5, 0.0, in.width - 1.0);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, in.width - 1);
            const double tx = sx - x0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) { return in.rgb[(static_cast<std::size_t>(py) * in.width + px) * 3 + c]; };
                const double v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) +
                                 (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
                out.rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<unsigned char>(std::lround(v));
            }
        }
    }
    return out;
}

// Mean difference per channel, 0 ... 255.
double meanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return sum / static_cast<double>(a.rgb.size());
}

// Detail: the mean square of the step in grey between neighbouring pixels.
// An edge drawn sharp scores about k times what the same edge spread over k
// pixels by scaling up scores.
double detail(const Image& im) {
    double sum = 0;
    for (int y = 0; y + 1 < im.height; ++y) {
        for (int x = 0; x + 1 < im.width; ++x) {
            const double dx = im.grey(x + 1, y) - im.grey(x, y), dy = im.grey(x, y + 1) - im.grey(x, y);
            sum += dx * dx + dy * dy;
        }
    }
    return sum / (static_cast<double>(im.width - 1) * (im.height - 1));
}

TEST(Size, EveryWindowAt1920x1080HasBlackBarsAroundThe1440x1080Picture) {
    std::vector<std::int32_t> times;
    for (const WindowTimes& w : kWindowTimes) times.push_back(w.viewMs);
    // Where the city's background turns from white through grey to black.
    times.insert(times.end(), {255000, 257000, 259500});
    for (const std::int32_t t : times) {
        SCOPED_TRACE(t);
        const Image wide = shot(t, "1920x1080");
        const Image full = shot(t, "1440x1080");
        ASSERT_EQ(wide.width, 1920);
        ASSERT_EQ(wide.height, 1080);
        ASSERT_EQ(full.width, 1440);
        int lit = 0;
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x) {
                if (x >= 240 && x < 1680) continue;
                const unsigned char* p = &wide.rgb[(static_cast<std::size_t>(y) * 1920 + x) * 3];
                lit += (p[0] | p[1] | p[2]) != 0;
            }
        }
        EXPECT_EQ(lit, 0) << "pixels in the bars";
        // Between the bars, the picture as it is drawn when it fills the frame
        // (Mesa's smoothed lines differ by a shade at another offset).
        const double apart = meanDifference(crop(wide, 240, 0, 1440, 1080), full);
        std::printf("t %d: 1920x1080 picture against 1440x1080: mean difference %.3f\n", t, apart);
        EXPECT_LT(apart, 0.1);
    }
}

// Drawn at more lines, a frame shrunk back to 640 x 480 is the 640 x 480 frame
// (same scene, same places, same weight of points and lines), and it carries
// more detail than the 640 x 480 frame scaled up.
TEST(Size, LargerFramesAreThe640x480FrameWithMoreDetail) {
    const std::int32_t moments[] = {
        5000,    // the credits' text pictures
        30000,   // star burst: points
        90000,   // helices: lines
        175000,  // jellyfish: points and lines
        270000,  // the portraits
        296000,  // the greetings' text pictures
    };
    for (const std::int32_t t : moments) {
        const Image small = shot(t, "");
        for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{1440, 1080}}) {
            SCOPED_TRACE(std::to_string(t) + " at " + std::to_string(w) + "x" + std::to_string(h));
            const Image large = shot(t, std::to_string(w) + "x" + std::to_string(h));
            ASSERT_EQ(large.width, w);
            const double close = meanDifference(shrink(large, 640, 480), small);
            const double sharp = detail(large), soft = detail(enlarge(small, w, h));
            std::printf("t %d %dx%d: difference %.2f, detail %.2f against %.2f scaled up\n", t, w, h, close, sharp,
                        soft);
            EXPECT_LT(close, 6.0);
            EXPECT_GT(sharp, 1.5 * soft);
        }
    }
}

// Bad sizes end the program with one line and status 2 before anything opens
// (the display driver named here does not exist).
TEST(Size, BadValuesAreRefusedBeforeAnythingOpens) {
    for (const char* args : {"--size abc", "--size 0x0", "--size 100000x100000", "--size 640x",
                             "--capture x.mp4 --size 1921x1080", "--capture x.png --size native", "--msaa 3"}) {
        const std::string command = "SDL_VIDEODRIVER=no-such-driver '" + program + "' " + args + " 2>" + workDir +
                                    "/stderr";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
        std::FILE* f = std::fopen((workDir + "/stderr").c_str(), "r");
        ASSERT_NE(f, nullptr);
        int lines = 0;
        char buffer[512];
        std::string first;
        while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
            if (lines++ == 0) first = buffer;
        }
        std::fclose(f);
        EXPECT_EQ(lines, 1) << args;
        EXPECT_EQ(first.rfind("nimbus-vale: --", 0), 0u) << args << ": " << first;
    }
}

// A short 1080p video: the encoder gets the size, and every frame is there.
TEST(Size, A1920x1080VideoHasThatSizeAndEveryFrame) {
    if (std::system("command -v ffprobe >/dev/null") != 0) GTEST_SKIP() << "no ffprobe";
    const std::string out = workDir + "/clip.mp4";
    ASSERT_EQ(run("--capture " + out + " --size 1920x1080 --start 100000 --end 101000 --fps 10 --jobs 2"), 0);
    const std::string probe = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                              "stream=width,height,nb_read_frames -of csv=p=0 '" + out + "' </dev/null";
    std::FILE* p = popen(probe.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128] = "";
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_EQ(std::string(line), "1920,1080,11\n");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: nv_size_tests PROGRAM [gtest options]\n");
        return 2;
    }
    program = argv[1];
    char pattern[] = "/tmp/nv-size-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    workDir = pattern;
    const int status = RUN_ALL_TESTS();
    std::system(("rm -rf '" + workDir + "'").c_str());
    return status;
}
