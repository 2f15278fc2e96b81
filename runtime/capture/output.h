// Where a capture writes: never into the final name. Frames and files go to a
// fresh name beside it (same directory, a name no one else uses) and are moved
// into place only when whole and checked, so a failure or a stop leaves the
// file or directory already there as it was. A lock beside the name keeps a
// second capture to the same name from starting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/capture/formats.h"
#include "runtime/options/options.h"

// How many characters longer than the output's own name the longest name is
// that a capture makes beside it (its working file or directory): the output's
// name must leave that much room under the file system's limit.
std::size_t besideNameExtra();

// What the option parser asks of the file system about an output name: what
// a capture could only find out at its end (the name too long for the one it
// writes beside, a mount point, no permission) is refused before anything opens.
extern const OutputProbe kOutputProbe;

class CaptureOutput {
public:
    CaptureOutput() = default;
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    // Removes whatever was not moved into place, and the lock.
    ~CaptureOutput();

    // Locks the name `out` and makes the fresh file (or directory, for kind
    // Directory) to write. Clears what an earlier capture to that name left
    // when it was killed. False with `error` when the name is taken by a
    // running capture or nothing can be made beside it.
    bool claim(const std::string& out, CaptureKind kind, std::string& error);

    // The fresh file or directory (with a trailing slash) to write.
    const std::string& work() const { return work_; }
    // A fresh name beside the output for more working files, made on demand:
    // a directory that is removed with the rest.
    bool makeScratchDirectory(std::string& dir, std::string& error);

    // The final name, symbolic links followed.
    const std::string& finalName() const { return final_; }
    // True when the final name already holds something.
    bool existed() const { return existed_; }
    // Where an interrupted capture's result goes: the final name, unless that
    // already holds something, then NAME.partial.EXT (or NAME.partial/).
    std::string partialName() const;

    // Moves the work into place at `name` (the final name, or partialName()).
    bool commit(const std::string& name, std::string& error);

private:
    void removeWork();

    std::string final_;    // the name as given, symbolic links followed
    std::string prefix_;   // DIR/.NAME.nimbus-vale- : every working name starts so
    std::string lock_;
    std::string work_;
    std::string scratch_;
    CaptureKind kind_ = CaptureKind::None;
    int lockFd_ = -1;
    bool existed_ = false;
    bool committed_ = false;
};

// The numbers of the frame_NNNNNN.png files in a directory, in order.
std::vector<std::int64_t> frameNumbersIn(const std::string& dir);

// Removes a directory of plain files made by the capture, and the directory.
void removeWorkDirectory(const std::string& dir);
