/*
 * Joins videos that each hold a part of one capture into a single video. runJoin has readPartTag
 * ask ffprobe for each part's frame range, lets orderParts arrange or refuse the set, and hands
 * the paths to FfmpegSink with a soundtrack and chapters made for the whole range. It returns 2
 * for a problem found before joining, 1 when the join fails and 0 on success.
 */
#include "runtime/capture_parts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "runtime/capture_chapters.h"
#include "runtime/capture_sinks.h"
#include "runtime/fast_forward.h"
#include "runtime/soundtrack.h"

namespace {

// The part tag of a video, read by ffprobe; the reason when there is none.
std::string readPartTag(const std::string& ffprobe, const std::string& path, PartRange& range) {
    int out[2];
    if (pipe(out) != 0) return "cannot start ffprobe";
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return "cannot start ffprobe";
    }
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // The prefix makes ffprobe take the rest as a local file name, even when it contains a
        // colon or starts with a dash.
        const std::string file = "file:" + path;
        execl(ffprobe.c_str(), ffprobe.c_str(), "-v", "error", "-show_entries", "format_tags", "-of", "default=nw=1",
              file.c_str(), static_cast<char*>(nullptr));
        // _exit leaves the stdio buffers copied from the parent unflushed; the parent sees 127 as
        // a failed probe.
        _exit(127);
    }
    // While the parent held this end, the read loop below would never see the end of the output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    // The output is drained before waitpid: ffprobe could block on a full pipe and never exit.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return path + ": not a video ffprobe can read";
    // Lines of TAG:NAME=VALUE; containers differ in the name's letter case.
    const std::string key = std::string("TAG:") + kPartTagName + "=";
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        if (line.size() < key.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i) {
            same = std::toupper(static_cast<unsigned char>(line[i])) == key[i];
        }
        // A matching name whose value does not parse does not end the search; later lines are
        // still tried.
        if (same && parsePartTag(line.substr(key.size()), range)) return "";
    }
    return path + ": not a part of a capture (make parts with --capture OUT --part K/N)";
}

}  // namespace

int runJoin(const Options& o) {
    // Writing to an ffmpeg that has already quit then fails with EPIPE instead of ending this
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string ffmpeg = findOnPath("ffmpeg");
    const std::string ffprobe = findOnPath("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty()) {
        std::fprintf(stderr, "nimbus-vale: ffmpeg and ffprobe are needed on PATH to join parts "
                             "(Debian: apt install ffmpeg)\n");
        return 2;
    }
    std::vector<PartRange> parts(o.joinParts.size());
    std::vector<std::string> paths = o.joinParts;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] == o.joinOut) {
            std::fprintf(stderr, "nimbus-vale: --join %s: the output is also a part\n", paths[i].c_str());
            return 2;
        }
        const std::string error = readPartTag(ffprobe, paths[i], parts[i]);
        if (!error.empty()) {
            std::fprintf(stderr, "nimbus-vale: --join %s\n", error.c_str());
            return 2;
        }
    }
    const std::string error = orderParts(parts, paths);
    if (!error.empty()) {
        std::fprintf(stderr, "nimbus-vale: --join: %s\n", error.c_str());
        return 2;
    }
    // Relies on the order set by orderParts: parts 0 to 299 and 300 to 599 give 0 to 599.
    const PartRange whole = {parts.front().first, parts.back().last, parts.front().fps};
    const std::int32_t startMs = gridFrameTime(whole.first, whole.fps);
    const std::int32_t endMs = gridFrameTime(whole.last + 1, whole.fps);

    // The soundtrack and chapters of the whole range, as one capture of it has.
    const std::vector<unsigned char> wav = wavBytes(captureSoundtrack(startMs, endMs));
    FfmpegSink sink;
    sink.chapters = chapterMetadata(captureChapters(startMs, endMs));
    // The result carries a tag for its whole range, the same kind readPartTag looks for in an
    // input.
    sink.partTag = partTagText(whole);
    const bool ok = sink.join(ffmpeg, *captureFormatFor(o.joinOut), paths, o.joinOut, &wav) && sink.finish();
    if (!ok) {
        std::fprintf(stderr, "nimbus-vale: %s\n", sink.error.empty() ? "cannot join the parts" : sink.error.c_str());
        return 1;
    }
    std::fprintf(stderr, "nimbus-vale: joined %zu parts, frames %lld to %lld at %d fps (%d to %d ms), to %s\n",
                 paths.size(), static_cast<long long>(whole.first), static_cast<long long>(whole.last), whole.fps,
                 startMs, endMs, o.joinOut.c_str());
    return 0;
}
