/*
 * Writes a capture under a hidden name in the output's own directory and renames it onto the final
 * name at the end. claim() has to come first: it sets prefix_, takes the lock, sweeps leftovers
 * and creates the work file or directory that commit() later moves. committed_ tells removeWork()
 * whether the work is still there to delete, so an output destroyed without a successful commit()
 * drops its work. Failures come back as false, with errno's text in the error.
 */
#include "runtime/capture/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every name a capture makes beside its output is "." NAME kBesideMark, then
// "lock" or mkstemp's six unique characters.
constexpr const char* kBesideMark = ".nimbus-vale-";
constexpr std::size_t kUniqueSuffix = 6;

// Reads errno, so it has to run before another library call can overwrite it.
std::string reason() { return std::strerror(errno); }

// umask() can only be read by setting it, so the mask is zeroed for a moment and put straight
// back.
mode_t currentUmask() {
    const mode_t m = umask(0);
    umask(m);
    return m;
}

bool isDirectory(const std::string& path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory that cannot be opened gives the same empty list as an empty one. The names are
// gathered before anything is done with them, so callers can delete or rename entries while they
// loop.
std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

// The files a directory capture writes, and so may replace.
bool ownedByDirectoryCapture(const std::string& name) {
    std::int64_t n = 0;
    return name == kSoundtrackFile || name == kPartTagFile || frameFileNumber(name, n);
}

}  // namespace

// Goes one level deep: a subdirectory is not unlinked, and rmdir() then fails and leaves the
// directory standing.
void removeWorkDirectory(const std::string& dir) {
    for (const std::string& name : entriesOf(dir)) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

CaptureOutput::~CaptureOutput() {
    removeWork();
    // The lock file is unlinked while still locked. Closed first, it could be locked by another
    // capture, whose lock name we would then remove.
    if (lockFd_ >= 0) {
        unlink(lock_.c_str());
        close(lockFd_);
    }
}

// One for the leading dot, 13 for the mark and 6 unique characters make 20; "lock" is shorter than
// the six, so it never sets the limit.
std::size_t besideNameExtra() { return 1 + std::strlen(kBesideMark) + kUniqueSuffix; }

bool CaptureOutput::claim(const std::string& out, CaptureKind kind, std::string& error) {
    kind_ = kind;
    // Trailing slashes go, so that "out/" and "out" share one lock and the split below finds a
    // base name; a lone "/" stays.
    final_ = out;
    while (final_.size() > 1 && final_.back() == '/') final_.pop_back();
    struct stat st = {};
    if (lstat(final_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Through a link, as writing to it always went: the target is replaced.
        char resolved[PATH_MAX];
        // A dangling link has no real path: final_ then stays the link itself, and a rename onto
        // it replaces the link.
        if (realpath(final_.c_str(), resolved) != nullptr) final_ = resolved;
    }
    const std::size_t slash = final_.rfind('/');
    // "clip.mp4" gives the directory "." and the prefix "./.clip.mp4.nimbus-vale-"; "/clip" gives
    // "/" and "/.clip.nimbus-vale-", without a doubled slash.
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : final_.substr(0, slash));
    const std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    const std::string hidden = "." + base + kBesideMark;
    prefix_ = (dir == "/" ? "/" : dir + "/") + hidden;
    lock_ = prefix_ + "lock";

    // The lock file may be removed by the capture that held it between our
    // open and our lock: then lock the new one.
    for (;;) {
        // Close-on-exec matters here: a child that inherited the descriptor would keep the flock()
        // held after this process let go.
        lockFd_ = open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) {
            error = "cannot write beside " + out + ": " + reason();
            return false;
        }
        if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            error = busy ? out + ": another capture is writing it" : "cannot lock " + lock_ + ": " + reason();
            close(lockFd_);
            // Back to -1, so that the destructor does not unlink a lock file that another capture
            // holds.
            lockFd_ = -1;
            return false;
        }
        // The lock counts only if the name still leads to the file we locked, the same inode on
        // the same device. Otherwise the loop opens the name again, creating it if it is gone.
        struct stat held = {}, named = {};
        if (fstat(lockFd_, &held) == 0 && stat(lock_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            break;
        }
        close(lockFd_);
        lockFd_ = -1;
    }

    // Ours alone now: what carries our prefix was left by a capture that was killed.
    for (const std::string& name : entriesOf(dir)) {
        // The mark follows the whole name, so sweeping for "a" (".a.nimbus-vale-") does not touch
        // what belongs to "a.b" (".a.b.nimbus-vale-"). The lock just taken is kept.
        if (name.compare(0, hidden.size(), hidden) != 0 || name == hidden + "lock") continue;
        const std::string path = (dir == "/" ? "/" : dir + "/") + name;
        if (isDirectory(path)) {
            removeWorkDirectory(path);
        } else {
            unlink(path.c_str());
        }
    }

    if (kind == CaptureKind::Directory) {
        // An empty directory counts as nothing there, since rename() can replace it whole.
        existed_ = isDirectory(final_) && !entriesOf(final_).empty();
        std::string pattern = prefix_ + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            error = "cannot write beside " + out + ": " + reason();
            return false;
        }
        // The slash lets callers append a file name directly; commit() and removeWork() cut it off
        // again.
        work_ = pattern + "/";
    } else {
        existed_ = lstat(final_.c_str(), &st) == 0;
        std::string pattern = prefix_ + "XXXXXX";
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write beside " + out + ": " + reason();
            return false;
        }
        // The empty file stays behind to hold the name.
        close(fd);
        work_ = pattern;
    }
    return true;
}

// Needs claim() first, for prefix_. Sharing that prefix also lets a later claim() sweep the
// directory if this process is killed.
bool CaptureOutput::makeScratchDirectory(std::string& dir, std::string& error) {
    std::string pattern = prefix_ + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot write beside " + final_ + ": " + reason();
        return false;
    }
    scratch_ = pattern;
    dir = pattern;
    return true;
}

std::string CaptureOutput::partialName() const {
    if (!existed_) return final_;
    if (kind_ == CaptureKind::Directory) return final_ + ".partial";
    const CaptureFormat* format = captureFormatFor(final_);
    // With the suffix ".mp4", "clip.mp4" is cut at 8 - 4 = 4 and becomes "clip.partial.mp4". A
    // name of no known format gets ".partial" at its end.
    const std::size_t cut = final_.size() - (format != nullptr ? std::strlen(format->suffix) : 0);
    return final_.substr(0, cut) + ".partial" + final_.substr(cut);
}

bool CaptureOutput::commit(const std::string& name, std::string& error) {
    const mode_t mask = currentUmask();
    if (kind_ != CaptureKind::Directory) {
        // mkostemp() made the file 0600; this gives it the mode of an ordinarily created one, 0644
        // under a umask of 022.
        chmod(work_.c_str(), 0666 & ~mask);
        if (rename(work_.c_str(), name.c_str()) != 0) {
            error = "cannot move the capture into place as " + name + ": " + reason();
            return false;
        }
        committed_ = true;
        return true;
    }
    const std::string work = work_.substr(0, work_.size() - 1);
    chmod(work.c_str(), 0777 & ~mask);
    // Succeeds when the name is free or an empty directory. A filled one fails with ENOTEMPTY or
    // EEXIST, as the system chooses, and goes on to the merge below.
    if (rename(work.c_str(), name.c_str()) == 0) {
        committed_ = true;
        return true;
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
        error = "cannot move the capture into place as " + name + ": " + reason();
        return false;
    }
    // A directory that holds other things: replace only the files a capture
    // writes, all or nothing. The old ones go aside (inside it, so on the same
    // file system), the new ones in, and only then are the old ones deleted;
    // on any failure everything goes back where it was.
    std::vector<std::string> old;
    // All entries are checked before the first one moves, so a refusal needs no undoing. lstat()
    // makes a link with a frame's name count as foreign.
    for (const std::string& entry : entriesOf(name)) {
        if (!ownedByDirectoryCapture(entry)) continue;
        struct stat st = {};
        if (lstat((name + "/" + entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = name + "/" + entry + " is not a file a capture wrote; " + name + " is left as it was";
            return false;
        }
        old.push_back(entry);
    }
    std::string aside = name + "/.nimbus-vale-old-XXXXXX";
    if (mkdtemp(aside.data()) == nullptr) {
        error = "cannot make room in " + name + ": " + reason();
        return false;
    }
    std::vector<std::string> asideDone, inDone;
    // The new files must leave first: the old ones return to the same names and would overwrite
    // them. rmdir() removes only an empty directory, so an old file that could not go back stays
    // in it.
    auto putBack = [&] {
        for (const std::string& entry : inDone) rename((name + "/" + entry).c_str(), (work + "/" + entry).c_str());
        for (const std::string& entry : asideDone) rename((aside + "/" + entry).c_str(), (name + "/" + entry).c_str());
        rmdir(aside.c_str());
    };
    for (const std::string& entry : old) {
        if (rename((name + "/" + entry).c_str(), (aside + "/" + entry).c_str()) != 0) {
            // The message is built before putBack(), whose renames can change errno.
            error = "cannot move " + entry + " aside in " + name + ": " + reason();
            putBack();
            return false;
        }
        asideDone.push_back(entry);
    }
    for (const std::string& entry : entriesOf(work)) {
        if (rename((work + "/" + entry).c_str(), (name + "/" + entry).c_str()) != 0) {
            error = "cannot move " + entry + " into " + name + ": " + reason();
            putBack();
            return false;
        }
        inDone.push_back(entry);
    }
    // Every new file is in place by now, so the old ones are no longer needed for putBack().
    removeWorkDirectory(aside);
    rmdir(work.c_str());
    committed_ = true;
    return true;
}

void CaptureOutput::removeWork() {
    if (!work_.empty() && !committed_) {
        if (kind_ == CaptureKind::Directory) {
            removeWorkDirectory(work_.substr(0, work_.size() - 1));
        } else {
            unlink(work_.c_str());
        }
    }
    // Scratch files go even after a commit, as they are never part of the result.
    if (!scratch_.empty()) removeWorkDirectory(scratch_);
    work_.clear();
    scratch_.clear();
}
