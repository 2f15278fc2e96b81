#include "runtime/capture/piece_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "runtime/sys/file_io.h"
#include "runtime/sys/process.h"

namespace {

// The frames decoded at each piece's start: its keyframe and the two after it
// (in decode order), enough to reach the frames that refer back to it.
constexpr int kFramesAtEachStart = 3;
// Decoders side by side for those frames (59 pieces: 0.33 s in one).
constexpr std::size_t kStartDecoders = 4;

// The value of `key=` in a line of ffprobe's compact output, "" when absent.
std::string field(const std::string& line, const char* key) {
    const std::string wanted = std::string("|") + key + "=";
    const std::size_t at = line.find(wanted);
    if (at == std::string::npos) return "";
    const std::size_t from = at + wanted.size();
    const std::size_t to = line.find('|', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool parseInteger(const std::string& text, std::int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// a / b rounded towards plus infinity, for b > 0.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return a / b + (a % b > 0 ? 1 : 0); }

std::string pieceName(std::size_t piece) { return "piece " + std::to_string(piece + 1); }

}  // namespace

bool parseVideoPackets(const std::string& text, VideoPackets& video, std::string& why) {
    video = {};
    bool stream = false;
    for (const std::string& line : outputLines(text)) {
        if (line.empty()) continue;
        if (line.rfind("packet|", 0) == 0) {
            std::int64_t pts = 0;
            const std::string size = field(line, "size"), flags = field(line, "flags"), hash = field(line, "data_hash");
            if (!parseInteger(field(line, "pts"), pts) || size.empty() || flags.empty() || hash.empty()) {
                why = "a picture packet without its time, size or checksum: " + line;
                return false;
            }
            video.packets.push_back(size + " " + flags + " " + hash);
            video.pts.push_back(pts);
        } else if (line.rfind("stream|", 0) == 0) {
            const std::string base = field(line, "time_base");
            long long num = 0, den = 0;
            if (std::sscanf(base.c_str(), "%lld/%lld", &num, &den) != 2 || num <= 0 || den <= 0) {
                why = "no time base: " + line;
                return false;
            }
            video.timeBaseNum = num;
            video.timeBaseDen = den;
            video.setup = field(line, "extradata_hash");
            stream = true;
        } else {
            why = line;
            return false;
        }
    }
    if (!stream) why = "no picture stream";
    return stream;
}

bool listVideoPackets(const std::string& ffprobe, const std::string& path, VideoPackets& video, std::string& why) {
    // The listing (about 80 bytes a packet) goes to a file beside the video:
    // what comes back through the pipe is only ffprobe's messages, kept to
    // their end.
    const std::string listing = path + ".packets";
    std::string messages;
    // MurmurHash3 (128 bits) finds a changed byte as surely as MD5 for a copy
    // that went wrong, and reads the joined whole demo in 0.15 s, not 0.4.
    bool ok = readCommandOutput({ffprobe, "-v", "error", "-select_streams", "v:0", "-show_data_hash", "murmur3",
                                 "-show_entries", "stream=time_base,extradata_hash:packet=pts,size,flags,data_hash",
                                 "-of", "compact", "-o", "file:" + listing, "file:" + path},
                                messages, why);
    if (ok && !messages.empty()) {
        why = outputLines(messages).front();
        ok = false;
    }
    std::string text;
    const int fd = ok ? open(listing.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (ok && (fd < 0 || !readAll(fd, text))) {
        why = "cannot read the list of its packets: " + std::string(std::strerror(errno));
        ok = false;
    }
    if (fd >= 0) close(fd);
    unlink(listing.c_str());
    return ok && parseVideoPackets(text, video, why);
}

std::string compareWithPieces(const VideoPackets& joined, const std::vector<VideoPackets>& pieces,
                              std::vector<std::size_t>& firstPackets) {
    firstPackets.clear();
    std::size_t n = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const VideoPackets& piece = pieces[p];
        if (piece.packets.empty()) return pieceName(p) + " holds no picture";
        if (piece.setup != joined.setup) return "the codec set-up of " + pieceName(p) + " is not the joined video's";
        firstPackets.push_back(n);
        for (std::size_t j = 0; j < piece.packets.size(); ++j, ++n) {
            if (n >= joined.packets.size()) {
                return "the joined video ends in " + pieceName(p) + ", at its packet " + std::to_string(j + 1) + " of " +
                       std::to_string(piece.packets.size());
            }
            if (joined.packets[n] != piece.packets[j]) {
                return "packet " + std::to_string(n + 1) + " of the joined video is not packet " + std::to_string(j + 1) +
                       " of " + pieceName(p);
            }
        }
    }
    if (n != joined.packets.size()) {
        return "the joined video holds " + std::to_string(joined.packets.size()) + " picture packets, its pieces " +
               std::to_string(n);
    }
    return "";
}

std::string intervalsFrom(const VideoPackets& video, const std::vector<std::size_t>& packets, int count) {
    std::string text;
    for (std::size_t index : packets) {
        if (!text.empty()) text += ",";
        // The file's first packet: from the start, whatever time it has.
        if (index > 0) {
            const std::int64_t us =
                ceilDiv(video.pts[index] * video.timeBaseNum * 1000000, video.timeBaseDen);
            const long long magnitude = us < 0 ? -us : us;
            char start[48];
            std::snprintf(start, sizeof start, "%s%lld.%06lld", us < 0 ? "-" : "", magnitude / 1000000,
                          magnitude % 1000000);
            text += start;
        }
        text += "%+#" + std::to_string(count);
    }
    return text;
}

bool checkJoinedVideo(const std::string& ffprobe, const std::string& path, const VideoPackets& joined,
                      const std::vector<VideoPackets>& pieces, std::string& why) {
    std::vector<std::size_t> starts;
    const std::string difference = compareWithPieces(joined, pieces, starts);
    if (!difference.empty()) {
        why = difference;
        return false;
    }
    // The frames where each piece begins, decoded in the joined file: they
    // are the ones a copy could have given the wrong codec set-up or cut.
    // The capture's cores are idle by now: a few decoders share the pieces.
    const std::size_t decoders = std::min<std::size_t>(kStartDecoders, starts.size());
    std::vector<std::string> decoded(decoders), whyNot(decoders);
    std::vector<char> ok(decoders, 0);
    std::vector<std::thread> running;
    const auto startOf = [&](std::size_t d) {
        return starts.begin() + static_cast<std::ptrdiff_t>(starts.size() * d / decoders);
    };
    for (std::size_t d = 0; d < decoders; ++d) {
        const std::vector<std::size_t> some(startOf(d), startOf(d + 1));
        running.emplace_back([&, d, some] {
            ok[d] = readCommandOutput({ffprobe, "-v", "error", "-threads", "1", "-select_streams", "v:0",
                                       "-read_intervals", intervalsFrom(joined, some, kFramesAtEachStart),
                                       "-show_entries", "frame=pts", "-of", "compact", "file:" + path},
                                      decoded[d], whyNot[d]);
        });
    }
    for (std::thread& t : running) t.join();
    for (std::size_t d = 0; d < decoders; ++d) {
        if (!ok[d]) {
            why = "the joined video does not decode: " + whyNot[d];
            return false;
        }
    }
    std::set<std::int64_t> shown;
    for (const std::string& text : decoded) {
        for (const std::string& line : outputLines(text)) {
            if (line.empty()) continue;
            std::int64_t pts = 0;
            if (line.rfind("frame|", 0) != 0 || !parseInteger(field(line, "pts"), pts)) {
                why = "the joined video does not decode cleanly: " + line;
                return false;
            }
            shown.insert(pts);
        }
    }
    for (std::size_t p = 0; p < starts.size(); ++p) {
        if (shown.count(joined.pts[starts[p]]) == 0) {
            why = "the first frame of " + pieceName(p) + " does not decode in the joined video";
            return false;
        }
    }
    return true;
}
