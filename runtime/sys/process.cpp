/*
 * Runs a program and turns its output into an answer or a failure reason. readCommandOutput starts
 * the child on a pipe, reads the pipe to its end, then waits for the exit status; on failure
 * lastMessageLine picks the line that explains it. The other functions prepare command lines, find
 * programs and split output.
 */
#include "runtime/sys/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/sys/file_io.h"
#include "runtime/sys/signals.h"

void appendArguments(std::vector<std::string>& args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
}

// Empty lines within the text are kept, but a final newline adds none: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        lines.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return lines;
}

// Walks backwards a line at a time; end moves to the newline before the line just looked at, so
// blank and repeat-count lines are passed over.
std::string lastMessageLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t begin = end > 1 ? text.rfind('\n', end - 1) : std::string::npos;
        const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
        std::string line = text.substr(from, end - from);
        end = begin == std::string::npos ? 0 : begin;
        const std::size_t first = line.find_first_not_of(" \r\n\t");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \r\n\t") - first + 1);
        if (line.rfind("Last message repeated", 0) == 0) continue;
        return line;
    }
    return "";
}

void readMessages(int fd, std::string& into, std::size_t keep) {
    constexpr std::size_t kChunk = 32768;
    for (;;) {
        std::string chunk;
        const bool more = readAll(fd, chunk, kChunk) && chunk.size() == kChunk;
        into += chunk;
        // Cutting only beyond twice keep spares a shift of the text on every chunk, so up to 2 *
        // keep bytes can remain. keep must be small enough for the doubling not to overflow.
        if (into.size() > 2 * keep) into.erase(0, into.size() - keep);
        if (!more) break;
    }
    close(fd);
}

std::string findOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    // With <= a trailing colon still yields its empty entry, which stands for the current
    // directory.
    while (from <= dirs.size()) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return "";
}

bool readCommandOutput(const std::vector<std::string>& args, std::string& output, std::string& why,
                       std::size_t keep) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    // Standard output and standard error share the pipe, so messages arrive in output too.
    const pid_t pid = spawnCaptureChild(args, {{out[1], 1}, {out[1], 2}}, {}, why);
    // The parent's write end must be closed, or the read below would never see the end of the
    // pipe.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    // Reading comes before waiting: a child blocked on a full pipe would never exit.
    readMessages(out[0], output, keep);
    bool killed = false;
    const int status = waitCaptureChild(pid, false, killed);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = args[0] + " failed (" + describeWaitStatus(status) + ")";
    const std::string line = lastMessageLine(output);
    if (!line.empty()) why += ": " + line;
    return false;
}
