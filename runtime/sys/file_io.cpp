/*
 * Moves whole buffers through read and write, which may each handle only part of what is asked.
 * writeWholeFile builds on writeAll, and replaceFile on writeWholeFile, with failure reasons
 * passed up as text. replaceFile creates a temporary file, fills it, sets its mode and only then
 * renames it; a failure after the creation removes the temporary file.
 */
#include "runtime/sys/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, and callers build their message from it.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string& into, std::size_t limit) {
    char buffer[1 << 16];
    std::size_t got = 0;
    while (got < limit) {
        // Asking for no more than is left of the limit leaves any further bytes unread in the
        // descriptor.
        const ssize_t n = read(fd, buffer, std::min(sizeof(buffer), limit - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        into.append(buffer, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!writeAll(fd, bytes.data(), bytes.size())) {
        error = path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    // A full disk may only show at the close (on NFS, for one).
    if (close(fd) != 0 && errno != EINTR) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    const std::size_t slash = path.rfind('/');
    // The temporary name stays in the same directory, since rename cannot cross file systems:
    // out/a.bin gives out/.a.bin.XXXXXX, and mkostemp fills in the X's.
    std::string beside = slash == std::string::npos ? "." + path : path.substr(0, slash + 1) + "." + path.substr(slash + 1);
    beside += ".XXXXXX";
    const int fd = mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    // The mask can only be read by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    if (!writeWholeFile(beside, bytes, error)) {
        // The hidden name means nothing to the user: the reason goes with the file asked for.
        error = path + error.substr(beside.size());
        unlink(beside.c_str());
        return false;
    }
    // mkostemp creates the file with mode 0600; this gives it the mode of an ordinarily created
    // file, 0644 under a mask of 022.
    if (chmod(beside.c_str(), 0666 & ~mask) != 0 || rename(beside.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        unlink(beside.c_str());
        return false;
    }
    return true;
}
