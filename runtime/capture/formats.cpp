#include "runtime/capture/formats.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kX264 = "-c:v libx264 -preset veryfast -crf 18 -pix_fmt yuv420p";
constexpr const char* kAac = "-c:a aac -b:a 192k";
// GL reads the rows bottom-up.
constexpr const char* kUpright = "vflip";
// mp4 and QuickTime keep a tag of their own name only when asked to.
constexpr const char* kOwnTags = "-movflags +use_metadata_tags";
constexpr const char* kIsoMedia = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char* kMatroska = "matroska,webm";
// GIF holds 256 colours a picture. One palette for the whole output would
// need every frame before the first is written (ffmpeg holds them all) and
// serves fourteen scenes of other colours badly; a palette made for each
// frame streams, in a memory that does not grow with the length, and keeps
// more of each picture (4 s of the jellyfish at 25 fps: 48.2 dB against the
// PNG frames, where one palette for the 4 s gave 46.5 dB).
constexpr const char* kOwnPalette = "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1";
// A frame decoded from such a GIF holds at most 255 colours, so its palette
// comes back exact and no pixel needs dithering: a quarter less time.
constexpr const char* kSamePalette =
    "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=none";
// The shortest delay browsers keep: they show one of 0 or 1 hundredths as a tenth.
constexpr int kMinGifDelay = 2;
// What ffmpeg holds for a .gif beside a frame directory's capture, per pixel
// (bench/encoder_memory.sh, 2027-01-03): 48 at 2048x2048, 31 at 4096x4096.
// Its palettes and encoder run on one thread, so nothing grows with threads.
constexpr double kGifBytesPerPixel = 50;

}  // namespace

// The encoders' memory (the last two numbers of a video row, bytes a pixel
// whatever the threads and for each of ffmpeg's frame threads, one and a half
// a core alone): bench/encoder_memory.sh, the peak resident memory of a
// one-process capture of 150-154 s at 10 fps over a directory capture's, on
// 15 shared cores under load (2027-01-03). Per pixel, at 2048x2048 with 3 and
// 12 threads, and at 4096x4096 with 22: x264 151, 231, 268 (its row keeps the
// earlier, higher 160 + 9.5 a thread, measured up to 341 at 15 cores); VP9 173,
// 178, 135; ProRes 75, 104, 76. The rows are fitted to the large sizes, where
// the plan refuses or limits stretches; at small sizes ffmpeg's own few tens
// of MB are inside the program's share.
const CaptureFormat kCaptureFormats[] = {
    {".mp4", CaptureKind::Video, "mp4", kX264, kAac, kUpright, "", "", kOwnTags, SizeRule::Even, RateRule::Any, true,
     PieceJoin::StreamCopy, true, kIsoMedia, "h264 aac", "", 160, 9.5},
    {".mkv", CaptureKind::Video, "matroska", kX264, kAac, kUpright, "", "", "", SizeRule::Even, RateRule::Any, true,
     PieceJoin::StreamCopy, true, kMatroska, "h264 aac", "", 160, 9.5},
    {".webm", CaptureKind::Video, "webm",
     "-c:v libvpx-vp9 -crf 30 -b:v 0 -deadline realtime -cpu-used 8 -row-mt 1 -pix_fmt yuv420p",
     "-c:a libopus -b:a 128k", kUpright, "", "", "", SizeRule::Even, RateRule::Any, true, PieceJoin::StreamCopy, true,
     kMatroska, "vp9 opus", "", 140, 1},
    // For editing: ProRes 422 is intra-only (any frame a cut point), 10 bits,
    // and the sound stays lossless PCM. At an odd width prores_ks encodes the
    // last 4:2:2 chroma samples wrong (the rightmost columns turn green), so
    // there the frames go as ProRes 4444, which subsamples nothing.
    {".mov", CaptureKind::Video, "mov", "-c:v prores_ks -profile:v 2 -vendor apl0 -pix_fmt yuv422p10le",
     "-c:a pcm_s16le", kUpright, "", "", kOwnTags, SizeRule::Any, RateRule::Any, true, PieceJoin::StreamCopy, true,
     kIsoMedia, "prores pcm_s16le", "-c:v prores_ks -profile:v 4 -vendor apl0 -pix_fmt yuv444p10le", 60, 1},
    // A looping picture for a web page or a chat: no sound, no chapters, each
    // frame with 256 colours of its own (kOwnPalette). Its delays are whole
    // hundredths of a second, so only some rates are kept. It holds no tag,
    // so it makes no parts; its pieces, each with palettes of their own, are
    // encoded again as one, which gives back each frame's colours exactly.
    {".gif", CaptureKind::Video, "gif", "-c:v gif -loop 0", "", kUpright, kOwnPalette, kSamePalette, "", SizeRule::Any,
     RateRule::WholeHundredths, false, PieceJoin::Reencode, false, "gif", "gif", "", kGifBytesPerPixel, 0},
    {".png", CaptureKind::Shot, "", "", "", "", "", "", "", SizeRule::Any, RateRule::Any, false, PieceJoin::None, false,
     "", "", "", 0, 0},
};
// The header declares the array without its length, so code outside needs this count to walk it.
const int kCaptureFormatCount = static_cast<int>(sizeof(kCaptureFormats) / sizeof(kCaptureFormats[0]));

bool hasSound(const CaptureFormat& format) { return *format.audioCodec != '\0'; }

namespace {

// True when `format` keeps `fps` exactly.
bool keepsRate(const CaptureFormat& format, int fps) {
    if (format.rate == RateRule::Any) return true;
    return fps >= 1 && 100 % fps == 0 && 100 / fps >= kMinGifDelay;
}

}  // namespace

int captureRate(const CaptureFormat& format, int fps) {
    int rate = fps;
    while (rate > 1 && !keepsRate(format, rate)) --rate;
    return rate;
}

std::string rateRuleRates(const CaptureFormat& format) {
    if (format.rate == RateRule::Any) return "";
    std::vector<std::string> rates;
    for (int fps = 1; fps <= 100; ++fps) {
        if (keepsRate(format, fps)) rates.push_back(std::to_string(fps));
    }
    return listed(rates) + " fps";
}

std::string rateChangeNote(const CaptureFormat& format, int asked, int made) {
    return std::string("capturing at ") + std::to_string(made) + " fps, not " + std::to_string(asked) + ": a " +
           format.suffix + " times each frame in whole hundredths of a second, so it keeps " + rateRuleRates(format);
}

bool endsWithIgnoringCase(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    // Without this test the unsigned subtraction below would wrap for a name shorter than the
    // suffix.
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char a = s[s.size() - n + i];
        const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
        if (lower != suffix[i]) return false;
    }
    return true;
}

const CaptureFormat* captureFormatFor(const std::string& out) {
    for (const CaptureFormat& f : kCaptureFormats) {
        if (endsWithIgnoringCase(out, f.suffix)) return &f;
    }
    return nullptr;
}

const char* videoCodecFor(const CaptureFormat& format, int width) {
    return width % 2 != 0 && *format.videoCodecOddWidth != '\0' ? format.videoCodecOddWidth : format.videoCodec;
}

const CaptureFormat* captureFormatOfContent(const std::string& probedFormat, const std::string& codecs) {
    for (const CaptureFormat& f : kCaptureFormats) {
        if (f.kind == CaptureKind::Video && probedFormat == f.probedFormat && codecs == f.probedCodecs) return &f;
    }
    return nullptr;
}

std::string sizeRuleError(const CaptureFormat& format, int width, int height) {
    if (format.size == SizeRule::Even && (width % 2 != 0 || height % 2 != 0)) {
        return std::string("a ") + format.suffix + " video needs an even width and height";
    }
    return "";
}

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

std::string captureSuffixList(CaptureKind kind) {
    std::vector<std::string> suffixes;
    for (const CaptureFormat& f : kCaptureFormats) {
        if (kind == CaptureKind::None || f.kind == kind) suffixes.push_back(f.suffix);
    }
    return listed(suffixes);
}

std::string partSuffixList() {
    std::vector<std::string> suffixes;
    for (const CaptureFormat& f : kCaptureFormats) {
        if (f.parts) suffixes.push_back(f.suffix);
    }
    return listed(suffixes);
}

std::string shownName(const std::string& name) {
    std::string text;
    for (const char c : name) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

std::vector<std::string> splitArguments(const char* text) {
    std::vector<std::string> args;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ' ') {
            // A run of spaces yields no empty argument. There is no quoting, so no argument can
            // hold a space.
            if (!current.empty()) args.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) args.push_back(current);
    return args;
}

std::string frameFileName(std::int64_t n) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06lld.png", static_cast<long long>(n));
    return name;
}

bool frameFileNumber(const std::string& name, std::int64_t& n) {
    // Six characters of prefix, six digits and four of suffix make 16, so the fixed positions read
    // below exist.
    if (name.size() != 16 || name.compare(0, 6, "frame_") != 0 || name.compare(12, 4, ".png") != 0) return false;
    std::int64_t value = 0;
    for (std::size_t i = 6; i < 12; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + (name[i] - '0');
    }
    // Set only on success: frame_000120.png gives 120, while a refused name leaves the caller's
    // value untouched.
    n = value;
    return true;
}
