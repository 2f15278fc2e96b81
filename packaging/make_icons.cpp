// make_icons IN.png X Y SIDE OUTDIR SIZE...
// Crops the SIDE x SIDE square at (X, Y) out of a captured frame and writes it,
// reduced by area averaging, as OUTDIR/SIZExSIZE/apps/nimbus-vale.png for each SIZE.
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Channels stay on the 0 to 255 scale as floats, so both averaging passes keep their fractions and
// rounding happens once, in writePng.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // row-major, four channels
};

// Leaves `out` untouched on failure. The format is set before the buffer is sized, because
// PNG_IMAGE_SIZE depends on it; libpng then converts whatever the file holds to 8-bit RGBA.
bool readPng(const char* path, Image& out) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return false;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.assign(bytes.begin(), bytes.end());
    return true;
}

bool writePng(const std::string& path, const Image& in) {
    std::vector<png_byte> bytes(in.rgba.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast truncates, so adding a half first rounds to nearest: 127.6 becomes 128. The
        // clamp catches 255, which would otherwise reach 255.5, and any slight overshoot from
        // summed weights.
        const float v = in.rgba[i] + 0.5f;
        bytes[i] = static_cast<png_byte>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(in.width);
    image.height = static_cast<png_uint_32>(in.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// Weights of source samples [0, from) for each of `to` destination samples: the
// share of each source sample that lies under the destination sample's footprint.
struct Tap {
    int source;
    float weight;
};
std::vector<std::vector<Tap>> areaWeights(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int d = 0; d < to; ++d) {
        const double lo = d * scale, hi = (d + 1) * scale;
        // Starts at the source sample containing lo; the bound on `from` keeps the index valid
        // should hi round to slightly above it.
        for (int s = static_cast<int>(lo); s < from && s < hi; ++s) {
            const double overlap = (s + 1 < hi ? s + 1 : hi) - (s > lo ? s : lo);
            if (overlap > 0.0) taps[static_cast<std::size_t>(d)].push_back({s, static_cast<float>(overlap / scale)});
        }
    }
    return taps;
}

// The square (x, y, side) of `in` reduced to size x size by area averaging.
Image reduce(const Image& in, int x, int y, int side, int size) {
    // Source and result are both square, so one table of weights serves the horizontal and the
    // vertical pass.
    const auto taps = areaWeights(side, size);
    // Columns first: side rows of `size` pixels.
    std::vector<float> rows(static_cast<std::size_t>(side * size * 4), 0.0f);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < size; ++c) {
            for (const Tap& t : taps[static_cast<std::size_t>(c)]) {
                // Tap indices count from the edge of the crop, so x and y are added here to reach
                // the full frame.
                const std::size_t src = static_cast<std::size_t>(((y + r) * in.width + x + t.source) * 4);
                const std::size_t dst = static_cast<std::size_t>((r * size + c) * 4);
                for (int k = 0; k < 4; ++k) rows[dst + k] += t.weight * in.rgba[src + k];
            }
        }
    }
    Image out;
    out.width = out.height = size;
    out.rgba.assign(static_cast<std::size_t>(size * size * 4), 0.0f);
    for (int r = 0; r < size; ++r) {
        for (const Tap& t : taps[static_cast<std::size_t>(r)]) {
            for (int c = 0; c < size; ++c) {
                // The intermediate picture is only `size` pixels wide and already cropped, so the
                // row stride is `size` and no offset is added.
                const std::size_t src = static_cast<std::size_t>((t.source * size + c) * 4);
                const std::size_t dst = static_cast<std::size_t>((r * size + c) * 4);
                for (int k = 0; k < 4; ++k) out.rgba[dst + k] += t.weight * rows[src + k];
            }
        }
    }
    return out;
}

// Creates each leading part in turn, so "a/b/c" makes "a", "a/b" and "a/b/c". Starting at 1 skips
// the empty part before a leading slash, and EEXIST is accepted so that repeated runs and shared
// parents work.
bool makeDirectories(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// Returns -1 for trailing characters, negative values and anything from 100000 up, so "12x" is
// refused. The upper limit also keeps sums such as x + side well within int.
int number(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return (*end == '\0' && v >= 0 && v < 100000) ? static_cast<int>(v) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: make_icons IN.png X Y SIDE OUTDIR SIZE...\n");
        return 2;
    }
    Image frame;
    if (!readPng(argv[1], frame)) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const int x = number(argv[2]), y = number(argv[3]), side = number(argv[4]);
    // Rejected numbers arrive as -1 and fail here too. reduce does no bounds checks of its own, so
    // it relies on this test.
    if (x < 0 || y < 0 || side <= 0 || x + side > frame.width || y + side > frame.height) {
        std::fprintf(stderr, "make_icons: the square %s %s %s is not inside the %dx%d frame\n", argv[2], argv[3],
                     argv[4], frame.width, frame.height);
        return 2;
    }
    for (int i = 6; i < argc; ++i) {
        const int size = number(argv[i]);
        // Sizes above the side are refused, so pictures are never enlarged. Sizes are handled one
        // by one, and icons written before a bad one remain.
        if (size <= 0 || size > side) {
            std::fprintf(stderr, "make_icons: bad size %s\n", argv[i]);
            return 2;
        }
        // The directory name uses the argument's own text, not the parsed number, so "048" goes to
        // 048x048.
        const std::string dir = std::string(argv[5]) + "/" + argv[i] + "x" + argv[i] + "/apps";
        const std::string path = dir + "/nimbus-vale.png";
        if (!makeDirectories(dir) || !writePng(path, reduce(frame, x, y, side, size))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
