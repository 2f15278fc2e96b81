#include "runtime/capture/parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "runtime/capture/capture_music.h"
#include "runtime/capture/chapters.h"
#include "runtime/capture/finish.h"
#include "runtime/capture/output.h"
#include "runtime/sys/checksum.h"
#include "runtime/sys/file_io.h"
#include "runtime/sys/process.h"
#include "runtime/sys/signals.h"
#include "runtime/capture/sinks.h"
#include "runtime/platform/frame_image.h"
#include "runtime/audio/soundtrack.h"

namespace {

// Where the concat reader puts the first picture of `path`, in microseconds.
// A container may move the pictures after a sound that starts early (its
// encoder's priming samples), and what the reader counts from differs from
// container to container, so it is asked: the first packet of the file read
// alone, as the join reads it.
bool firstPictureLeadUs(const std::string& ffmpeg, const std::string& scratch, const std::string& path,
                        std::int64_t& leadUs, std::string& why) {
    const std::string listFile = scratch + "/first.txt";
    const std::string list = concatList({{path, 1}}, 1);
    if (!writeWholeFile(listFile, std::vector<unsigned char>(list.begin(), list.end()), why)) return false;
    std::string text;
    if (!readCommandOutput({ffmpeg, "-v", "error", "-nostdin", "-f", "concat", "-safe", "0", "-i", "file:" + listFile,
                            "-map", "0:v:0", "-c", "copy", "-frames:v", "1", "-f", "framecrc", "-"},
                           text, why)) {
        return false;
    }
    // "#tb 0: 1/1000", then "0, DTS, PTS, DURATION, SIZE, CRC".
    long long num = 0, den = 0, dts = 0, pts = 0;
    bool timebase = false, packet = false;
    for (const std::string& line : outputLines(text)) {
        if (std::sscanf(line.c_str(), "#tb 0: %lld/%lld", &num, &den) == 2) timebase = den > 0;
        if (!packet && line[0] != '#' && std::sscanf(line.c_str(), "0, %lld, %lld,", &dts, &pts) == 2) packet = true;
    }
    if (!timebase || !packet) {
        why = "cannot find the first picture of " + path;
        return false;
    }
    leadUs = pts * num * 1000000 / den;
    return true;
}

// True when `line` starts with `key`, in any letter case (containers differ
// in a tag's letter case).
bool startsWithAnyCase(const std::string& line, const std::string& key) {
    if (line.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(key[i]))) {
            return false;
        }
    }
    return true;
}

// What ffprobe says of a video part: its tag, its checksum tag, and what its
// content is (the container and codecs, whatever its name says), which must
// be what `format` writes. The reason when it is not such a part.
std::string probeVideoPart(const std::string& ffprobe, const CaptureFormat& format, const std::string& path,
                           PartRange& range, std::string& sum) {
    std::string text, why;
    if (!readCommandOutput({ffprobe, "-v", "error", "-count_packets", "-show_entries",
                            "format=format_name:format_tags:stream=codec_type,codec_name,nb_read_packets", "-of", "flat",
                            "file:" + path},
                           text, why)) {
        return path + ": not a video ffprobe can read (" + why + ")";
    }
    // Lines of SECTION.NAME="VALUE".
    const std::string tagKey = std::string("format.tags.") + kPartTagName + "=\"";
    const std::string sumKey = std::string("format.tags.") + kPartSumTagName + "=\"";
    bool tagged = false;
    std::string container, videoCodec, audioCodec;
    long long videoPackets = -1;
    sum.clear();
    for (const std::string& line : outputLines(text)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line.size() < eq + 3) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 2, line.size() - eq - 3);
        if (startsWithAnyCase(line, tagKey) && parsePartTag(value, range)) tagged = true;
        if (startsWithAnyCase(line, sumKey)) sum = value;
        if (key == "format.format_name") container = value;
    }
    // Streams come in order; the codec_type lines say which is which.
    for (const std::string& line : outputLines(text)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line.size() < eq + 3) continue;
        const std::string key = line.substr(0, eq);
        if (key.compare(0, 15, "streams.stream.") != 0 || key.size() < 11 ||
            key.compare(key.size() - 11, 11, ".codec_type") != 0) {
            continue;
        }
        const std::string type = line.substr(eq + 2, line.size() - eq - 3);
        const std::string codecKey = key.substr(0, key.size() - 11) + ".codec_name=\"";
        const std::string packetsKey = key.substr(0, key.size() - 11) + ".nb_read_packets=\"";
        for (const std::string& other : outputLines(text)) {
            if (type == "video" && videoPackets < 0 && other.compare(0, packetsKey.size(), packetsKey) == 0) {
                videoPackets = std::atoll(other.c_str() + packetsKey.size());
            }
            if (other.compare(0, codecKey.size(), codecKey) != 0) continue;
            const std::string codec = other.substr(codecKey.size(), other.size() - codecKey.size() - 1);
            if (type == "video" && videoCodec.empty()) videoCodec = codec;
            if (type == "audio" && audioCodec.empty()) audioCodec = codec;
        }
    }
    // "VIDEO AUDIO", or "VIDEO" alone for a file without sound.
    const std::string content = audioCodec.empty() ? videoCodec : videoCodec + " " + audioCodec;
    if (container != format.probedFormat || content != format.probedCodecs) {
        const CaptureFormat* is = captureFormatOfContent(container, content);
        const std::string what = is != nullptr ? std::string("a ") + is->suffix + " video"
                                               : "a " + container + " file of " + videoCodec +
                                                     (audioCodec.empty() ? "" : " and " + audioCodec);
        return path + ": by its content " + what + ", not a part of the " + format.suffix + " the join writes";
    }
    if (!tagged) return path + ": not a part of a capture (make parts with --capture OUT --part K/N)";
    if (videoPackets != range.last - range.first + 1) {
        return path + ": damaged or cut short: holds " + std::to_string(videoPackets < 0 ? 0 : videoPackets) +
               " frames, where its tag says " +
               std::to_string(range.last - range.first + 1);
    }
    return "";
}

// Which streams of a video differ between two checksums of it, as
// streamChecksum gives them ("0,v,SHA256=... 1,a,SHA256=..."): "its pictures",
// "its sound", or both.
std::string differingStreams(const std::string& made, const std::string& now) {
    auto streamOf = [](const std::string& sums, char kind) {
        const std::string mark = std::string(",") + kind + ",";
        const std::size_t at = sums.find(mark);
        if (at == std::string::npos) return std::string();
        const std::size_t end = sums.find(' ', at);
        return sums.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const bool pictures = streamOf(made, 'v') != streamOf(now, 'v');
    const bool sound = streamOf(made, 'a') != streamOf(now, 'a');
    if (pictures && sound) return "its pictures and its sound";
    if (sound) return "its sound";
    return "its pictures";
}

// A join's summary line: what it joined, or that it stopped.
OutputSummary joinSummary(const std::string& out, const CaptureOutput& output, std::size_t count,
                          const std::string& range) {
    return [out, &output, count, range](CaptureEnd end, std::int64_t, const std::string&) {
        if (end == CaptureEnd::Complete) {
            std::fprintf(stderr, "nimbus-vale: joined %zu part%s, %s, to %s\n", count, count == 1 ? "" : "s", range.c_str(),
                         out.c_str());
        } else if (end == CaptureEnd::Stopped) {
            std::fprintf(stderr, "nimbus-vale: join stopped; %s\n",
                         output.existed() ? (out + " is left as it was").c_str() : "nothing was written");
        }
    };
}

// True when the output names the same file or directory as a part, however
// either is spelled (links followed): the join would write over its input.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa = {}, sb = {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The reason when the output is one of the parts; empty when none.
std::string outputIsAPart(const Options& o) {
    for (const std::string& part : o.joinParts) {
        if (sameFile(o.joinOut, part)) return "--join " + part + ": the output is also a part";
    }
    return "";
}

std::string withSlash(std::string dir) {
    if (dir.back() != '/') dir += '/';
    return dir;
}

// A hard link where the file system allows one, a copy otherwise.
bool linkOrCopy(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV && errno != EPERM && errno != EMLINK) return false;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool ok = in >= 0 && out >= 0;
    while (ok) {
        std::string chunk;
        ok = readAll(in, chunk, 1 << 20) && writeAll(out, chunk.data(), chunk.size());
        if (chunk.empty()) break;
    }
    if (in >= 0) close(in);
    if (out >= 0 && close(out) != 0) ok = false;
    return ok;
}

// A directory part's tag, checked against what the directory holds: every
// frame of its range and no other, each a PNG file with the checksum the part
// was made with, and a soundtrack of exactly their length and its checksum.
// The reason when it is not such a part.
std::string readDirectoryPart(const std::string& path, PartRange& part) {
    const std::string dir = withSlash(path);
    std::string tag;
    // A line of some 80 bytes for each frame, at most 1000 fps for 300 s.
    const int fd = open((dir + kPartTagFile).c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && readAll(fd, tag, 64u << 20);
    if (fd >= 0) close(fd);
    FileSums sums;
    if (!read || tag.empty()) {
        return std::string("not a part of a capture (no ") + kPartTagFile + "; make parts with --capture DIR/ --part K/N)";
    }
    if (!parseDirectoryPart(tag, part, sums) || sums.empty()) {
        return std::string(kPartTagFile) +
               " is not the tag of a part made by this version (make the part again with --capture DIR/ --part K/N)";
    }
    const std::vector<std::int64_t> numbers = frameNumbersIn(dir);
    const std::int64_t count = part.last - part.first + 1;
    if (numbers.empty() || static_cast<std::int64_t>(numbers.size()) != count ||
        numbers.back() - numbers.front() + 1 != count) {
        return "holds " + std::to_string(numbers.size()) + " frames in " +
               (numbers.empty() ? std::string("no run") : "frames " + std::to_string(numbers.front()) + " to " +
                                                          std::to_string(numbers.back())) +
               ", where its tag says " + std::to_string(count);
    }
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (std::int64_t n : numbers) {
        const std::string name = frameFileName(n);
        const int f = open((dir + name).c_str(), O_RDONLY | O_CLOEXEC);
        std::string head;
        const bool ok = f >= 0 && readAll(f, head, sizeof(kPngSignature)) &&
                        head.compare(0, std::string::npos, reinterpret_cast<const char*>(kPngSignature),
                                     sizeof(kPngSignature)) == 0;
        if (f >= 0) close(f);
        if (!ok) return name + " is not a PNG picture";
    }
    // Every file the tag names, and every frame and the soundtrack named in it.
    std::size_t frameSums = 0;
    bool soundtrackSum = false;
    for (const auto& [name, sum] : sums) {
        std::int64_t n = 0;
        if (frameFileNumber(name, n)) {
            ++frameSums;
        } else if (name == kSoundtrackFile) {
            soundtrackSum = true;
        } else {
            return std::string(kPartTagFile) + " names " + name + ", which no part holds";
        }
        std::string now, error;
        if (!fileSha256Hex(dir + name, now, error)) return error;
        if (now != sum) return name + " differs from the checksum the part was made with";
    }
    if (frameSums != numbers.size() || !soundtrackSum) {
        return std::string(kPartTagFile) + " holds checksums of " + std::to_string(frameSums) + " frames" +
               (soundtrackSum ? "" : " and none of the soundtrack") + ", where the part holds " +
               std::to_string(numbers.size());
    }
    RenderedAudio audio;
    std::string error;
    if (!readWav(dir + kSoundtrackFile, audio, error)) return error;
    const std::size_t want = captureSoundtrackFrames(partTiming(part), audio.rate);
    if (audio.frames.size() != want * kAudioChannels) {
        return std::string(kSoundtrackFile) + " holds " + std::to_string(audio.frames.size() / kAudioChannels) +
               " sample frames, where its frames take " + std::to_string(want);
    }
    return "";
}

// Directory parts: their frames, numbered from their place in the whole,
// gathered into one directory, and their soundtracks one after the other
// (each holds exactly the samples of its frames, so together they are the
// soundtrack of the whole range).
int joinDirectories(const Options& o) {
    const std::string clash = outputIsAPart(o);
    if (!clash.empty()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", clash.c_str());
        return 2;
    }
    std::vector<PartRange> parts(o.joinParts.size());
    std::vector<std::string> paths = o.joinParts;
    std::int64_t numberOffset = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string why = readDirectoryPart(paths[i], parts[i]);
        if (!why.empty()) {
            std::fprintf(stderr, "nimbus-vale: --join %s: %s\n", paths[i].c_str(), why.c_str());
            return 2;
        }
        // Frame files are numbered from the capture's first frame: parts of
        // one capture agree on where that was.
        const std::int64_t offset = frameNumbersIn(paths[i]).front() - parts[i].first;
        if (i > 0 && parts[i].fps == parts[0].fps && offset != numberOffset) {
            std::fprintf(stderr, "nimbus-vale: --join %s: a part of a capture of another range than %s\n",
                         paths[i].c_str(), paths[0].c_str());
            return 2;
        }
        numberOffset = offset;
    }
    const std::string error = orderParts(parts, paths);
    if (!error.empty()) {
        std::fprintf(stderr, "nimbus-vale: --join: %s\n", error.c_str());
        return 2;
    }
    RenderedAudio whole;
    for (const std::string& part : paths) {
        RenderedAudio audio;
        std::string wavError;
        if (!readWav(withSlash(part) + kSoundtrackFile, audio, wavError)) {
            std::fprintf(stderr, "nimbus-vale: --join %s\n", wavError.c_str());
            return 2;
        }
        if (whole.rate != 0 && audio.rate != whole.rate) {
            std::fprintf(stderr, "nimbus-vale: --join %s: its soundtrack has another sample rate\n", part.c_str());
            return 2;
        }
        whole.rate = audio.rate;
        whole.frames.insert(whole.frames.end(), audio.frames.begin(), audio.frames.end());
    }
    CaptureOutput output;
    std::string claimError;
    if (!output.claim(o.joinOut, CaptureKind::Directory, claimError)) {
        std::fprintf(stderr, "nimbus-vale: %s\n", claimError.c_str());
        return 1;
    }
    const std::string out = withSlash(output.work());
    OutputEnd end;
    end.total = parts.back().last - parts.front().first + 1;
    for (const PartRange& p : parts) {
        const std::string& dir = paths[static_cast<std::size_t>(&p - parts.data())];
        for (std::int64_t n = p.first + numberOffset; n <= p.last + numberOffset && !end.failed && !end.stopped; ++n) {
            const std::string name = frameFileName(n);
            if (captureStopRequested()) {
                end.stopped = true;
            } else if (!linkOrCopy(withSlash(dir) + name, out + name)) {
                end.failed = true;
                end.error = "cannot write " + name + " into " + o.joinOut + ": " + std::strerror(errno);
            }
        }
    }
    // A join is whole or nothing: a stop keeps no frame of it.
    if (end.stopped) end.kept = 0;
    else end.kept = end.total;
    end.soundtrack = &whole;
    end.timing = partTiming(parts.front()).holding(parts.front().first, parts.back().last);
    return finishOutput(&output, end,
                        joinSummary(o.joinOut, output, paths.size(),
                                    "frames " + std::to_string(parts.front().first + numberOffset) + " to " +
                                        std::to_string(parts.back().last + numberOffset)));
}

}  // namespace

int runJoin(const Options& o) {
    installCaptureSignals();
    std::signal(SIGPIPE, SIG_IGN);
    if (captureFormatFor(o.joinOut) == nullptr) return joinDirectories(o);
    const std::string ffmpeg = findOnPath("ffmpeg");
    const std::string ffprobe = findOnPath("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty()) {
        std::fprintf(stderr, "nimbus-vale: ffmpeg and ffprobe are needed on PATH to join parts "
                             "(Debian: apt install ffmpeg)\n");
        return 2;
    }
    const std::string clash = outputIsAPart(o);
    if (!clash.empty()) {
        std::fprintf(stderr, "nimbus-vale: %s\n", clash.c_str());
        return 2;
    }
    const CaptureFormat& format = *captureFormatFor(o.joinOut);
    std::vector<PartRange> parts(o.joinParts.size());
    std::vector<std::string> paths = o.joinParts;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string sum;
        std::string error = probeVideoPart(ffprobe, format, paths[i], parts[i], sum);
        // The packets as they were made: a part damaged since is not joined.
        std::string now, why;
        if (error.empty() && sum.empty()) error = paths[i] + ": a part without the checksum of its streams";
        if (error.empty() && !streamChecksum(ffmpeg, paths[i], now, why)) {
            error = paths[i] + ": damaged: its streams cannot be read (" + why + ")";
        } else if (error.empty() && now != sum) {
            error = paths[i] + ": damaged: " + differingStreams(sum, now) + " differ from the checksum it was made with";
        }
        if (!error.empty()) {
            std::fprintf(stderr, "nimbus-vale: --join %s\n", error.c_str());
            return 2;
        }
    }
    const std::string order = orderParts(parts, paths);
    if (!order.empty()) {
        std::fprintf(stderr, "nimbus-vale: --join: %s\n", order.c_str());
        return 2;
    }
    const PartRange whole = {parts.front().first, parts.back().last, parts.front().fps, parts.front().look,
                             parts.front().music, parts.front().speed};
    // The join mixes the soundtrack of the whole again: from the music the
    // parts were made with, or not at all.
    CaptureMusic music;
    {
        std::string why;
        if (!loadCaptureMusic(whole.music != kNoMusic, music, why)) {
            std::fprintf(stderr, "nimbus-vale: --join: %s\n", why.c_str());
            return 1;
        }
        music.ffmpeg = ffmpeg;
        if (music.id != whole.music) {
            std::fprintf(stderr, "nimbus-vale: --join: the parts were made with another music.xm than %smusic.xm\n",
                         executableDirectory().c_str());
            return 2;
        }
    }
    const FrameTiming timing = partTiming(whole);
    const std::int32_t startMs = timing.startDemoMs();
    const std::int32_t endMs = timing.endDemoMs();

    // The soundtrack and chapters of the whole range, as one capture of it has.
    CaptureOutput output;
    std::string error, scratch;
    if (!output.claim(o.joinOut, CaptureKind::Video, error) || !output.makeScratchDirectory(scratch, error)) {
        std::fprintf(stderr, "nimbus-vale: %s\n", error.c_str());
        return 1;
    }
    std::int64_t leadUs = 0;
    if (!firstPictureLeadUs(ffmpeg, scratch, paths.front(), leadUs, error)) {
        std::fprintf(stderr, "nimbus-vale: cannot read the first part: %s\n", error.c_str());
        return 1;
    }
    std::vector<JoinPiece> pieces;
    for (std::size_t i = 0; i < parts.size(); ++i) pieces.push_back({paths[i], parts[i].last - parts[i].first + 1});
    const std::string list = concatList(pieces, whole.fps);
    const std::string listFile = scratch + "/parts.txt";
    if (!writeWholeFile(listFile, std::vector<unsigned char>(list.begin(), list.end()), error)) {
        std::fprintf(stderr, "nimbus-vale: cannot write the list of parts to join: %s\n", error.c_str());
        return 1;
    }
    RenderedAudio soundtrack;
    if (!captureSoundtrack(music, timing, soundtrack, error)) {
        std::fprintf(stderr, "nimbus-vale: --join: %s\n", error.c_str());
        return 1;
    }
    const std::vector<unsigned char> wav = wavBytes(soundtrack);
    OutputEnd end;
    end.total = whole.last - whole.first + 1;
    FfmpegSink sink;
    if (captureStopRequested()) {
        end.stopped = true;
    } else {
        sink.chapters = chapterMetadata(captureChapters(timing));
        sink.partTag = partTagText(whole);
        if (sink.join(ffmpeg, format, listFile, output.work(), end.total, whole.fps, &wav, leadUs)) {
            end.sink = &sink;
            end.kept = end.total;

        } else {
            end.failed = true;
            end.error = sink.error;
        }
    }
    const std::string range = "frames " + std::to_string(whole.first) + " to " + std::to_string(whole.last) + " at " +
                              std::to_string(whole.fps) + " fps (" + std::to_string(startMs) + " to " +
                              std::to_string(endMs) + " ms)";
    return finishOutput(&output, end, joinSummary(o.joinOut, output, paths.size(), range));
}
