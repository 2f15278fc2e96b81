// nv_text_images: renders the credits and greetings lines into the RGB pictures
// compiled into the demo.
//
//   nv_text_images LINES FONT OUT_BIN OUT_CPP [--ppm DIR]
//
// LINES holds the 24 texts in id order (UTF-8, '#' lines and empty lines
// skipped). OUT_BIN receives the 23 pictures back to back, each as width,
// height, bytes per pixel (little-endian 32-bit words), the RGB rows top to
// bottom and one zero byte. OUT_CPP defines textPictureBlobs, pointing into
// OUT_BIN (included with .incbin), and textImageNames. After them OUT_BIN
// holds every picture drawn again 2 and 3 times larger, each blob compressed
// with zlib, for frames taller than 480 lines (textPictureLargeBlobs). With
// --ppm every picture is also written as DIR/text_NN.ppm (and the larger ones
// as DIR/text_NN_xK.ppm) for inspection.
//
// With --portable OUT_CPP holds the data itself, as a string literal, and the
// larger pictures are stored as they are (packed size equal to size): for
// targets whose assembler has no .incbin into read-only data and whose
// libraries have no zlib, such as WebAssembly. OUT_BIN is written either way.

#include <ft2build.h>
#include <zlib.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kNameCount = 24;
constexpr int kPictureCount = 23;
constexpr int kCreditsCount = 5;
constexpr int kMaxScale = 3;

struct PictureSize {
    int width;
    int height;
};

// Picture sizes by id: the group line, three members, the title, then the greetings.
PictureSize pictureSize(int id) {
    switch (id) {
        case 2: return {204, 50};
        case 3: return {112, 60};
        default: return {304, 50};
    }
}

struct Rgb {
    std::uint8_t r, g, b;
};

// Credits: black lettering on an almost white ground; greetings: near-white on black.
constexpr Rgb kCreditsGround{250, 250, 248};
constexpr Rgb kCreditsInk{0, 0, 0};
constexpr Rgb kGreetingsGround{0, 0, 0};
constexpr Rgb kGreetingsInk{240, 240, 240};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "nv_text_images: " << message << "\n";
    std::exit(1);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    if (lines.size() != kNameCount) {
        fail(path + ": expected " + std::to_string(kNameCount) + " texts, found " +
             std::to_string(lines.size()));
    }
    return lines;
}

std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1Fu;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0Fu;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07u;
            extra = 3;
        } else {
            fail("invalid UTF-8 in \"" + text + "\"");
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) fail("truncated UTF-8 in \"" + text + "\"");
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) fail("invalid UTF-8 in \"" + text + "\"");
            cp = (cp << 6) | (d & 0x3Fu);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// One line laid out at a pixel size: glyph bitmaps are drawn as they are laid out.
class LineRenderer {
public:
    explicit LineRenderer(FT_Face face) : face_(face) {}

    void setSize(int pixels) {
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) != 0) fail("cannot set size");
    }

    // Ink extent of the line, pen starting at 0: [left, right) in pixels.
    void measure(const std::vector<char32_t>& text, int& left, int& right) {
        left = 1 << 30;
        right = -(1 << 30);
        walk(text, 0, 0, [&](const FT_GlyphSlot g, int x, int) {
            if (g->bitmap.width == 0) return;
            left = std::min(left, x + g->bitmap_left);
            right = std::max(right, x + g->bitmap_left + static_cast<int>(g->bitmap.width));
        });
        if (left > right) left = right = 0;
    }

    // Height of a capital letter above the baseline and depth of descenders below it.
    void verticalBand(int& capHeight, int& descent) {
        if (FT_Load_Char(face_, 'H', FT_LOAD_DEFAULT) != 0) fail("no glyph H");
        capHeight = static_cast<int>((face_->glyph->metrics.horiBearingY + 32) >> 6);
        descent = static_cast<int>((-face_->size->metrics.descender + 32) >> 6);
    }

    // Coverage (0..255) of the line drawn with its pen starting at (penX, baseline).
    void draw(const std::vector<char32_t>& text, int penX, int baseline, int width, int height,
              std::vector<std::uint8_t>& coverage) {
        walk(text, penX, baseline, [&](const FT_GlyphSlot g, int x, int y) {
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int py = y - g->bitmap_top + static_cast<int>(row);
                if (py < 0 || py >= height) continue;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int px = x + g->bitmap_left + static_cast<int>(col);
                    if (px < 0 || px >= width) continue;
                    const std::uint8_t v = bm.buffer[static_cast<int>(row) * bm.pitch + static_cast<int>(col)];
                    std::uint8_t& dst = coverage[static_cast<std::size_t>(py * width + px)];
                    dst = std::max(dst, v);
                }
            }
        });
    }

private:
    template <typename Visit>
    void walk(const std::vector<char32_t>& text, int penX, int baseline, Visit visit) {
        FT_Pos pen = static_cast<FT_Pos>(penX) * 64;
        FT_UInt previous = 0;
        const bool kerning = FT_HAS_KERNING(face_);
        for (const char32_t cp : text) {
            const FT_UInt index = FT_Get_Char_Index(face_, cp);
            if (index == 0) fail("font has no glyph for U+" + std::to_string(static_cast<unsigned>(cp)));
            if (kerning && previous != 0) {
                FT_Vector delta;
                FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &delta);
                pen += delta.x;
            }
            if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) fail("cannot render glyph");
            visit(face_->glyph, static_cast<int>((pen + 32) >> 6), baseline);
            pen += face_->glyph->advance.x;
            previous = index;
        }
    }

    FT_Face face_;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};


// The picture of text `id`, `scale` times its size in each direction, with
// margins and lettering to match: the lettering starts from `scale` times the
// size the picture at scale 1 chose, so the line keeps its proportions.
Picture renderPicture(LineRenderer& renderer, const std::string& text, int id, int scale = 1, int* chosen = nullptr) {
    const PictureSize nominal = pictureSize(id);
    const PictureSize size{nominal.width * scale, nominal.height * scale};
    const bool credits = id < kCreditsCount;
    const std::vector<char32_t> codepoints = decodeUtf8(text);

    // Largest size up to the nominal one whose ink fits inside the margins.
    const int marginX = (nominal.width >= 200 ? 12 : 8) * scale;
    const int marginY = 6 * scale;
    int pixels = scale == 1 || chosen == nullptr ? size.height * 3 / 5 : *chosen * scale;
    int left = 0, right = 0, capHeight = 0, descent = 0;
    for (;; --pixels) {
        if (pixels < 6) fail("\"" + text + "\" does not fit its picture");
        renderer.setSize(pixels);
        renderer.measure(codepoints, left, right);
        renderer.verticalBand(capHeight, descent);
        if (right - left <= size.width - 2 * marginX && capHeight + descent <= size.height - 2 * marginY) break;
    }

    if (scale == 1 && chosen != nullptr) *chosen = pixels;

    // Centre the ink horizontally and the band from cap height to descent vertically.
    const int penX = (size.width - (right - left)) / 2 - left;
    const int baseline = (size.height - (capHeight + descent)) / 2 + capHeight;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(size.width * size.height), 0);
    renderer.draw(codepoints, penX, baseline, size.width, size.height, coverage);

    const Rgb ground = credits ? kCreditsGround : kGreetingsGround;
    const Rgb ink = credits ? kCreditsInk : kGreetingsInk;
    auto mix = [](std::uint8_t a, std::uint8_t b, unsigned t) {
        return static_cast<std::uint8_t>((a * (255u - t) + b * t + 127u) / 255u);
    };
    Picture picture;
    picture.width = size.width;
    picture.height = size.height;
    picture.rgb.reserve(coverage.size() * 3);
    for (const std::uint8_t c : coverage) {
        picture.rgb.push_back(mix(ground.r, ink.r, c));
        picture.rgb.push_back(mix(ground.g, ink.g, c));
        picture.rgb.push_back(mix(ground.b, ink.b, c));
    }
    return picture;
}

void putWord(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFFu));
}

// A C++ string literal for UTF-8 text: octal escapes for everything outside printable ASCII.
std::string cppLiteral(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string asmString(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        if (ch == '"' || ch == '\\') out += "\\\\\\";
        out += ch;
    }
    return out;
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) fail("cannot write " + path);
}

void writePpm(const std::string& path, const Picture& picture) {
    std::string data = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    data.append(picture.rgb.begin(), picture.rgb.end());
    writeFile(path, data);
}

}  // namespace

int main(int argc, char** argv) {
    std::string ppmDir;
    bool portable = false;
    bool usable = argc >= 5;
    for (int i = 5; usable && i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--ppm" && i + 1 < argc) {
            ppmDir = argv[++i];
        } else if (option == "--portable") {
            portable = true;
        } else {
            usable = false;
        }
    }
    if (!usable) {
        std::cerr << "usage: nv_text_images LINES FONT OUT_BIN OUT_CPP [--ppm DIR] [--portable]\n";
        return 2;
    }
    const std::vector<std::string> lines = readLines(argv[1]);
    const std::string binPath = argv[3];

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) fail("cannot start FreeType");
    FT_Face face;
    if (FT_New_Face(library, argv[2], 0, &face) != 0) fail(std::string("cannot open font ") + argv[2]);
    LineRenderer renderer(face);

    auto blobOf = [](const Picture& picture) {
        std::string blob;
        putWord(blob, static_cast<std::uint32_t>(picture.width));
        putWord(blob, static_cast<std::uint32_t>(picture.height));
        putWord(blob, 3);
        blob.append(picture.rgb.begin(), picture.rgb.end());
        blob.push_back('\0');
        return blob;
    };
    std::string blobs;
    std::vector<std::size_t> offsets;
    std::vector<int> letterSizes(kPictureCount);
    for (int id = 0; id < kPictureCount; ++id) {
        const Picture picture =
            renderPicture(renderer, lines[static_cast<std::size_t>(id)], id, 1, &letterSizes[static_cast<std::size_t>(id)]);
        offsets.push_back(blobs.size());
        blobs += blobOf(picture);
        if (!ppmDir.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/text_%02d.ppm", id);
            writePpm(ppmDir + name, picture);
        }
    }
    struct Packed {
        std::size_t offset, packedSize, size;
    };
    std::vector<Packed> packed;
    for (int scale = 2; scale <= kMaxScale; ++scale) {
        for (int id = 0; id < kPictureCount; ++id) {
            const Picture picture = renderPicture(renderer, lines[static_cast<std::size_t>(id)], id, scale,
                                                  &letterSizes[static_cast<std::size_t>(id)]);
            const std::string blob = blobOf(picture);
            uLongf length = compressBound(blob.size());
            std::string out(length, '\0');
            if (portable) {
                out = blob;
                length = blob.size();
            } else if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                                 reinterpret_cast<const Bytef*>(blob.data()), blob.size(), Z_BEST_COMPRESSION) != Z_OK) {
                fail("cannot compress a picture");
            }
            packed.push_back({blobs.size(), length, blob.size()});
            blobs.append(out.data(), length);
            if (!ppmDir.empty()) {
                char name[40];
                std::snprintf(name, sizeof name, "/text_%02d_x%d.ppm", id, scale);
                writePpm(ppmDir + name, picture);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    writeFile(binPath, blobs);

    std::ostringstream cpp;
    cpp << "// Generated by nv_text_images; edit assets/text_lines.txt instead.\n"
        << "#include \"assets/assets.h\"\n\n";
    if (portable) {
        // One literal, far longer than the least a compiler must take, in
        // short lines of adjacent pieces.
        cpp << "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n"
            << "alignas(16) static const unsigned char nvTextPictureData[] =\n";
        constexpr std::size_t kPiece = 64;
        for (std::size_t at = 0; at < blobs.size(); at += kPiece) cpp << "    " << cppLiteral(blobs.substr(at, kPiece)) << "\n";
        cpp << "    ;\n\n";
    } else {
        cpp << "extern \"C\" const unsigned char nvTextPictureData[];\n\n"
            << "asm(\".section .rodata\\n\"\n"
            << "    \".balign 16\\n\"\n"
            << "    \".globl nvTextPictureData\\n\"\n"
            << "    \".type nvTextPictureData, @object\\n\"\n"
            << "    \"nvTextPictureData:\\n\"\n"
            << "    \".incbin \\\"" << asmString(binPath) << "\\\"\\n\"\n"
            << "    \".size nvTextPictureData, " << blobs.size() << "\\n\"\n"
            << "    \".previous\\n\");\n\n";
    }
    cpp << "const unsigned char* const textPictureBlobs[kTextPictureCount] = {\n";
    for (const std::size_t offset : offsets) cpp << "    nvTextPictureData + " << offset << ",\n";
    cpp << "};\n\nconst PackedTextPicture textPictureLargeBlobs[kTextPictureMaxScale - 1][kTextPictureCount] = {\n";
    for (std::size_t i = 0; i < packed.size(); ++i) {
        if (i % kPictureCount == 0) cpp << "  {\n";
        cpp << "    {nvTextPictureData + " << packed[i].offset << ", " << packed[i].packedSize << ", "
            << packed[i].size << "},\n";
        if (i % kPictureCount == kPictureCount - 1) cpp << "  },\n";
    }
    cpp << "};\n\nconst char* const textImageNames[kTextNameCount] = {\n";
    for (const std::string& line : lines) cpp << "    " << cppLiteral(line) << ",\n";
    cpp << "};\n";
    writeFile(argv[4], cpp.str());
    return 0;
}
