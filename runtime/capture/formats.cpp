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
    {".mp4", CaptureKind::Video, "mp4", kX264, kAac, kUpright, kOwnTags, SizeRule::Even, true, true, kIsoMedia,
     "h264 aac", "", 160, 9.5},
    {".mkv", CaptureKind::Video, "matroska", kX264, kAac, kUpright, "", SizeRule::Even, true, true, kMatroska,
     "h264 aac", "", 160, 9.5},
    {".webm", CaptureKind::Video, "webm",
     "-c:v libvpx-vp9 -crf 30 -b:v 0 -deadline realtime -cpu-used 8 -row-mt 1 -pix_fmt yuv420p",
     "-c:a libopus -b:a 128k", kUpright, "", SizeRule::Even, true, true, kMatroska, "vp9 opus", "", 140, 1},
    // For editing: ProRes 422 is intra-only (any frame a cut point), 10 bits,
    // and the sound stays lossless PCM. At an odd width prores_ks encodes the
    // last 4:2:2 chroma samples wrong (the rightmost columns turn green), so
    // there the frames go as ProRes 4444, which subsamples nothing.
    {".mov", CaptureKind::Video, "mov", "-c:v prores_ks -profile:v 2 -vendor apl0 -pix_fmt yuv422p10le",
     "-c:a pcm_s16le", kUpright, kOwnTags, SizeRule::Any, true, true, kIsoMedia, "prores pcm_s16le",
     "-c:v prores_ks -profile:v 4 -vendor apl0 -pix_fmt yuv444p10le", 60, 1},
    {".png", CaptureKind::Shot, "", "", "", "", "", SizeRule::Any, false, false, "", "", "", 0, 0},
};
const int kCaptureFormatCount = static_cast<int>(sizeof(kCaptureFormats) / sizeof(kCaptureFormats[0]));

bool endsWithIgnoringCase(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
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

std::string captureSuffixList(CaptureKind kind) {
    std::vector<const char*> suffixes;
    for (const CaptureFormat& f : kCaptureFormats) {
        if (kind == CaptureKind::None || f.kind == kind) suffixes.push_back(f.suffix);
    }
    std::string list;
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (i > 0) list += i + 1 == suffixes.size() ? " or " : ", ";
        list += suffixes[i];
    }
    return list;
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
    if (name.size() != 16 || name.compare(0, 6, "frame_") != 0 || name.compare(12, 4, ".png") != 0) return false;
    std::int64_t value = 0;
    for (std::size_t i = 6; i < 12; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = value * 10 + (name[i] - '0');
    }
    n = value;
    return true;
}
