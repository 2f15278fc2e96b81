#include "runtime/capture/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// True when a file system (or a bind mount) is mounted at `path`, an existing
// name: nothing can be renamed onto it, so a capture could never put its
// result there.
bool isMountPoint(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    const std::string self = resolved;
    if (self == "/") return true;
    struct statx here = {}, above = {};
    const unsigned mask = STATX_BASIC_STATS | STATX_MNT_ID;
    if (statx(AT_FDCWD, self.c_str(), 0, mask, &here) != 0 ||
        statx(AT_FDCWD, directoryOf(self).c_str(), 0, mask, &above) != 0) {
        return false;
    }
    if ((here.stx_mask & above.stx_mask & STATX_MNT_ID) != 0) return here.stx_mnt_id != above.stx_mnt_id;
    return here.stx_dev_major != above.stx_dev_major || here.stx_dev_minor != above.stx_dev_minor;
}

// Why nothing can be written into `dir`: it is missing, not a directory, on
// a read-only file system, or not ours to write; empty when it can be.
std::string whyNotWritable(const std::string& dir) {
    struct stat st = {};
    if (stat(dir.c_str(), &st) != 0) return shownName(dir) + " does not exist";
    if (!S_ISDIR(st.st_mode)) return shownName(dir) + " is not a directory";
    if (access(dir.c_str(), W_OK | X_OK) == 0) return "";
    if (errno == EROFS) return shownName(dir) + " is on a read-only file system";
    return "no permission to write in " + shownName(dir);
}

// Everything a capture would only find out at its end, asked before anything opens.
std::string outputProblem(const std::string& path, CaptureKind kind) {
    const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const std::string parent = directoryOf(path);
    struct stat st = {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (kind == CaptureKind::Directory) {
        if (exists && !S_ISDIR(st.st_mode)) return shownName(path) + " is a file, not a directory";
        if (exists && access(path.c_str(), W_OK | X_OK) != 0) return "directory is not writable";
        const std::string why = whyNotWritable(parent);
        if (!why.empty()) return (exists ? "cannot write beside it: " : "cannot create the directory: ") + why;
    } else {
        if (exists && S_ISDIR(st.st_mode)) return "is a directory";
        const std::string why = whyNotWritable(parent);
        if (!why.empty()) return "cannot write there: " + why;
        // The capture replaces the file when done: never a device or a pipe.
        if (exists && !S_ISREG(st.st_mode)) return "is not a regular file";
        if (exists && access(path.c_str(), W_OK) != 0) return "file is not writable";
    }
    const long nameMax = pathconf(parent.c_str(), _PC_NAME_MAX);
    const std::size_t longest = base.size() + besideNameExtra();
    if ((nameMax > 0 && longest > static_cast<std::size_t>(nameMax)) || path.size() + besideNameExtra() + 64 > PATH_MAX) {
        return "the name is too long: a capture writes beside it under a name " + std::to_string(besideNameExtra()) +
               " characters longer, and names there have at most " + std::to_string(nameMax > 0 ? nameMax : NAME_MAX) +
               " (the whole path " + std::to_string(PATH_MAX) + ")";
    }
    if (exists && isMountPoint(path)) return "is a mount point, which a capture cannot replace; give a name inside it";
    return "";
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

// Every hidden name of a capture to another name in `dir` whose owner is gone:
// its lock is free (a running capture holds its lock from before it makes its
// first working name until after it removes its last). Each is renamed to
// carry `ours` (the caller clears those), and the free lock is removed while
// held, so a capture that starts on that name meanwhile locks a fresh one.
void takeOverStaleWork(const std::string& dir, const std::string& ours) {
    const std::vector<std::string> names = entriesOf(dir);
    const std::string lockEnd = std::string(kBesideMark) + "lock";
    int taken = 0;
    for (const std::string& lockName : names) {
        // ".NAME.nimbus-vale-lock"
        if (lockName.size() <= lockEnd.size() + 1 || lockName[0] != '.' ||
            lockName.compare(lockName.size() - lockEnd.size(), lockEnd.size(), lockEnd) != 0) {
            continue;
        }
        const std::string prefix = lockName.substr(0, lockName.size() - 4);  // ".NAME.nimbus-vale-"
        if (prefix == ours) continue;
        const std::string lockPath = dir + lockName;
        const int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat held = {}, named = {};
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || lstat(lockPath.c_str(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            close(fd);
            continue;
        }
        for (const std::string& name : names) {
            if (name == lockName || name.compare(0, prefix.size(), prefix) != 0) continue;
            rename((dir + name).c_str(), (dir + ours + "stale" + std::to_string(taken++)).c_str());
        }
        unlink(lockPath.c_str());
        close(fd);
    }
}

}  // namespace

std::vector<std::int64_t> frameNumbersIn(const std::string& dir) {
    std::vector<std::int64_t> numbers;
    for (const std::string& name : entriesOf(dir)) {
        std::int64_t n = 0;
        if (frameFileNumber(name, n)) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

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

const OutputProbe kOutputProbe = {isDirectory, outputProblem};

bool CaptureOutput::claim(const std::string& out, CaptureKind kind, std::string& error) {
    kind_ = kind;
    final_ = out;
    while (final_.size() > 1 && final_.back() == '/') final_.pop_back();
    struct stat st = {};
    if (lstat(final_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Through a link, as writing to it always went: the target is replaced.
        char resolved[PATH_MAX];
        if (realpath(final_.c_str(), resolved) != nullptr) final_ = resolved;
    }
    const std::size_t slash = final_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : final_.substr(0, slash));
    const std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    const std::string hidden = "." + base + kBesideMark;
    prefix_ = (dir == "/" ? "/" : dir + "/") + hidden;
    lock_ = prefix_ + "lock";

    // The lock file may be removed by the capture that held it between our
    // open and our lock: then lock the new one.
    for (;;) {
        lockFd_ = open(lock_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) {
            error = "cannot write beside " + out + ": " + reason();
            return false;
        }
        // A capture clearing what a killed one left holds a free lock for a
        // moment: a busy lock is tried again a few times before it counts.
        bool locked = false;
        int lockErrno = 0;
        for (int tries = 0; tries < 10 && !locked; ++tries) {
            locked = flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
            lockErrno = errno;
            if (!locked && lockErrno != EWOULDBLOCK) break;
            if (!locked) usleep(20000);
        }
        if (!locked) {
            errno = lockErrno;
            const bool busy = lockErrno == EWOULDBLOCK;
            error = busy ? out + ": another capture is writing it" : "cannot lock " + lock_ + ": " + reason();
            close(lockFd_);
            lockFd_ = -1;
            return false;
        }
        struct stat held = {}, named = {};
        if (fstat(lockFd_, &held) == 0 && stat(lock_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            break;
        }
        close(lockFd_);
        lockFd_ = -1;
    }

    const std::string dirSlash = dir == "/" ? "/" : dir + "/";
    // What a killed capture to another name in this directory left: taken
    // over under our own prefix, and cleared with what carries it.
    takeOverStaleWork(dirSlash, hidden);
    // Ours alone now: what carries our prefix was left by a capture that was killed.
    for (const std::string& name : entriesOf(dir)) {
        if (name.compare(0, hidden.size(), hidden) != 0 || name == hidden + "lock") continue;
        const std::string path = dirSlash + name;
        if (isDirectory(path)) {
            removeWorkDirectory(path);
        } else {
            unlink(path.c_str());
        }
    }

    if (kind == CaptureKind::Directory) {
        existed_ = isDirectory(final_) && !entriesOf(final_).empty();
        std::string pattern = prefix_ + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            error = "cannot write beside " + out + ": " + reason();
            return false;
        }
        work_ = pattern + "/";
    } else {
        existed_ = lstat(final_.c_str(), &st) == 0;
        std::string pattern = prefix_ + "XXXXXX";
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write beside " + out + ": " + reason();
            return false;
        }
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
