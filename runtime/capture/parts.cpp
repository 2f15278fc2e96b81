/*
 * Describes a stretch of captured frames as one line of text, reads that line back, and prepares
 * such parts for joining. The text goes into a video part's metadata through sealVideoPart, or
 * heads a list of file checksums through directoryPartText; the two parsers turn text back into a
 * PartRange. orderParts then compares those ranges and sorts them, and concatList writes the list
 * of pieces with their durations. Writers and parsers share one layout, so a field changed on one
 * side must change on the other.
 */
#include "runtime/capture/parts.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "runtime/capture/ffmpeg.h"
#include "runtime/capture/plan.h"
#include "runtime/sys/process.h"

// orderParts compares this text as a whole, so a difference in any field keeps two parts from
// being joined. parsePartTag scans the same layout, with room for seven letters in the smoothing
// word.
std::string partLook(const Options& o) {
    return std::to_string(o.width) + "x" + std::to_string(o.height) + (o.smoothing ? " smooth" : " sharp") + " msaa" +
           std::to_string(o.msaa) + " v" + NV_VERSION;
}

// Frames 0 to 99 at 30 fps begin "0 99 30 ". The speed field is written only when it is not the
// normal one, and parsePartTag fills in kNormalSpeed when it is missing.
std::string partTagText(const PartRange& range) {
    const std::string speed = range.speed != kNormalSpeed ? "speed:" + speedText(range.speed) + " " : "";
    return std::to_string(range.first) + " " + std::to_string(range.last) + " " + std::to_string(range.fps) + " " +
           speed + range.look + " music:" + range.music;
}

namespace {

// Either the no-music word or 64 lower-case hex digits, the length of a SHA-256 sum; upper-case
// digits are refused.
bool isMusicField(const std::string& music) {
    if (music == kNoMusic) return true;
    if (music.size() != 64) return false;
    for (char c : music) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A music field as a message names it: the start of its checksum.
std::string shownMusic(const std::string& music) {
    return music == kNoMusic ? "without music (--no-music)" : "with music.xm " + music.substr(0, 12) + "...";
}

}  // namespace

// Strict on purpose: leftover text or a value out of range refuses the whole tag. `range` is
// assigned only at the end, so a refused tag leaves it untouched.
bool parsePartTag(const std::string& text, PartRange& range) {
    long long first = 0, last = 0;
    int fps = 0, used = 0;
    // %n is not counted in the result, so three means the three numbers were read. `used` is then
    // the offset of the first character after them and their blanks; zero means the scan never got
    // that far.
    if (std::sscanf(text.c_str(), "%lld %lld %d %n", &first, &last, &fps, &used) != 3 || used == 0) return false;
    if (first < 0 || last < first || fps < 1 || fps > 1000) return false;
    int speed = kNormalSpeed;
    if (text.compare(static_cast<std::size_t>(used), 6, "speed:") == 0) {
        const std::size_t end = text.find(' ', static_cast<std::size_t>(used));
        if (end == std::string::npos) return false;
        const std::string value = text.substr(static_cast<std::size_t>(used) + 6, end - static_cast<std::size_t>(used) - 6);
        long n = 0;
        if (!optionRowFor("--speed")->value->read(value.c_str(), n)) return false;
        speed = static_cast<int>(n);
        used = static_cast<int>(end + 1);
    }
    const std::size_t musicAt = text.rfind(" music:");
    // With no look, as in "0 9 30 music:", the scan has already eaten the blank: `used` is 7 and
    // musicAt 6. Without the second test the length of the look would wrap around to a huge
    // number.
    if (musicAt == std::string::npos || musicAt < static_cast<std::size_t>(used)) return false;
    const std::string music = text.substr(musicAt + 7);
    if (!isMusicField(music)) return false;
    const std::string look = text.substr(static_cast<std::size_t>(used), musicAt - static_cast<std::size_t>(used));
    // WIDTHxHEIGHT smooth|sharp msaaN vVERSION, nothing more.
    int width = 0, height = 0, msaa = -1, lookUsed = 0;
    char smooth[8] = {}, version[32] = {};
    // The widths leave room for the closing zero in both buffers. A version longer than 31
    // characters, or text after it, makes lookUsed fall short of the look's size and is refused.
    if (std::sscanf(look.c_str(), "%dx%d %7s msaa%d v%31s%n", &width, &height, smooth, &msaa, version, &lookUsed) != 5 ||
        static_cast<std::size_t>(lookUsed) != look.size() || width < 1 || height < 1 || msaa < 0 ||
        (std::strcmp(smooth, "smooth") != 0 && std::strcmp(smooth, "sharp") != 0)) {
        return false;
    }
    range = {first, last, fps, look, music, speed};
    return true;
}

std::string directoryPartText(const PartRange& range, const FileSums& sums) {
    std::string text = partTagText(range) + "\n";
    for (const auto& [name, sum] : sums) text += name + " " + sum + "\n";
    return text;
}

// False for empty text, since the tag line is required. `sums` is cleared at the start and may be
// partly filled when a later line is refused, so use it only after true.
bool parseDirectoryPart(const std::string& text, PartRange& range, FileSums& sums) {
    sums.clear();
    std::size_t from = 0;
    bool first = true;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        if (first) {
            if (!parsePartTag(line, range)) return false;
            first = false;
            continue;
        }
        const std::size_t space = line.find(' ');
        // 65 is the blank plus 64 characters of checksum. The name ends at the first blank, so a
        // name that holds one is refused, as is an empty line.
        if (space == std::string::npos || space == 0 || line.size() != space + 65) return false;
        sums.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    return !first;
}

// Returns the reason the parts do not fit together, or an empty string. Both vectors run in
// parallel, and are replaced by their sorted forms only on success, so messages before the sort
// follow the order given.
std::string orderParts(std::vector<PartRange>& parts, std::vector<std::string>& paths) {
    // What the parts were made with first: a part of another rate or size
    // has frame numbers of another grid, which would read as a gap.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const PartRange& a = parts[0];
        const PartRange& b = parts[i];
        if (b.fps != a.fps) {
            return paths[i] + " is at " + std::to_string(b.fps) + " fps, " + paths[0] + " at " + std::to_string(a.fps);
        }
        if (b.speed != a.speed) {
            return paths[i] + " is at --speed " + speedText(b.speed) + ", " + paths[0] + " at " + speedText(a.speed);
        }
        if (b.music != a.music) {
            return paths[i] + " was made " + shownMusic(b.music) + ", " + paths[0] + " " + shownMusic(a.music);
        }
        if (b.look != a.look) {
            return paths[i] + " was made with other options or another version (" + b.look + ") than " + paths[0] +
                   " (" + a.look + ")";
        }
    }
    std::vector<std::size_t> order(parts.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices keeps each part with its path. Parts that start on the same frame stay in
    // the order given, and the overlap test below then reports them.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts[a].first < parts[b].first; });
    std::vector<PartRange> sortedParts;
    std::vector<std::string> sortedPaths;
    for (std::size_t i : order) {
        sortedParts.push_back(parts[i]);
        sortedPaths.push_back(paths[i]);
    }
    for (std::size_t i = 1; i < sortedParts.size(); ++i) {
        const PartRange& a = sortedParts[i - 1];
        const PartRange& b = sortedParts[i];
        // After a part that ends at frame 99 the next must start at 100: 99 is an overlap, and 105
        // reports frames 100 to 104 as missing.
        if (b.first <= a.last) return sortedPaths[i] + " holds frames that " + sortedPaths[i - 1] + " holds too";
        if (b.first > a.last + 1) {
            return "frames " + std::to_string(a.last + 1) + " to " + std::to_string(b.first - 1) + " are in no part (between " +
                   sortedPaths[i - 1] + " and " + sortedPaths[i] + ")";
        }
    }
    parts = std::move(sortedParts);
    paths = std::move(sortedPaths);
    return "";
}

bool partOfCapture(const FrameTiming& timing, int index, int count, PartRange& part) {
    const std::vector<std::int64_t> starts = splitByCost(timing, count);
    // `index` counts from 1. The split may give fewer starts than asked for, and then no part is
    // handed out at all, not even the ones that exist.
    if (index < 1 || index > static_cast<int>(starts.size()) || static_cast<int>(starts.size()) < count) return false;
    const std::size_t i = static_cast<std::size_t>(index - 1);
    // A part ends just before the next one starts: with starts 0, 100 and 250, part 2 is 100 to
    // 249. The last runs to the timing's end. Look and music stay empty here.
    part = {starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : timing.last(), timing.fps(), "", "", timing.speed()};
    return true;
}

FrameTiming partTiming(const PartRange& part) {
    return FrameTiming(part.fps, part.speed).holding(part.first, part.last);
}

std::string concatList(const std::vector<JoinPiece>& pieces, int fps) {
    std::string list;
    for (const JoinPiece& piece : pieces) {
        list += "file 'file:";
        // Nothing can be escaped inside single quotes, so a quote in the path closes the string,
        // adds an escaped quote and opens it again.
        for (char c : piece.path) list += c == '\'' ? std::string("'\\''") : std::string(1, c);
        // In microseconds, the reader's own unit: the error stays below 1 us a part.
        const long long us = static_cast<long long>(piece.frames * 1000000 / fps);
        char duration[48];
        // The six-digit padding matters: one frame at 60 fps is 16666 us and must read 0.016666,
        // not 0.16666.
        std::snprintf(duration, sizeof(duration), "'\nduration %lld.%06lld\n", us / 1000000, us % 1000000);
        list += duration;
    }
    return list;
}

// Hashes the packets as stored, without decoding them. The question mark in the audio map lets a
// part without sound pass.
bool streamChecksum(const std::string& ffmpeg, const std::string& path, std::string& sum, std::string& why) {
    std::string text;
    if (!readCommandOutput({ffmpeg, "-v", "error", "-nostdin", "-i", "file:" + path, "-map", "0:v", "-map", "0:a?", "-c",
                            "copy", "-f", "streamhash", "-hash", "sha256", "-"},
                           text, why)) {
        return false;
    }
    sum.clear();
    for (const std::string& line : outputLines(text)) {
        if (line.find("SHA256=") == std::string::npos) continue;
        // One line per stream, joined by blanks into a single line, so the sum also tells apart
        // files with a different number or order of streams.
        sum += (sum.empty() ? "" : " ") + line;
    }
    if (sum.empty()) why = "no packets to check";
    return !sum.empty();
}

// Writes a tagged copy beside the part and renames it over the part only once its packets hash the
// same as before. On failure the part at `path` stays as it was and the copy is removed.
bool sealVideoPart(const std::string& ffmpeg, const CaptureFormat& format, const std::string& path,
                   const std::string& partTag, std::string& why) {
    std::string sum;
    if (!streamChecksum(ffmpeg, path, sum, why)) {
        why = "cannot take the part's checksum: " + why;
        return false;
    }
    const std::string sealed = path + ".sealed";
    std::vector<std::string> args = ffmpegCommand(ffmpeg);
    appendArguments(args, {"-i", "file:" + path, "-map", "0:v", "-map", "0:a?", "-c", "copy", "-map_chapters", "0"});
    appendArguments(args, splitArguments(format.muxerFlags));
    appendArguments(args, {"-metadata", std::string(kPartTagName) + "=" + partTag, "-metadata",
                  std::string(kPartSumTagName) + "=" + sum, "-f", format.muxer, "file:" + sealed});
    std::string output, again;
    // The second checksum is read from the finished copy, so it covers what the muxer really
    // wrote.
    bool ok = readCommandOutput(args, output, why) && streamChecksum(ffmpeg, sealed, again, why);
    if (ok && again != sum) {
        why = "the copy changed the packets";
        ok = false;
    }
    if (ok && rename(sealed.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(sealed.c_str());
        why = "cannot add the checksum to the part: " + why;
    }
    return ok;
}
