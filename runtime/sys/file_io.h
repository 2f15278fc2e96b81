// Whole reads and writes on descriptors and files. The capture's signal
// handlers do not restart blocking calls (see signals.h), so every read and
// write here carries on after an interrupted call instead of taking it for
// an end or an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes all `size` bytes to `fd`; false with errno set when it cannot
// (ENOSPC for a write that takes nothing).
bool writeAll(int fd, const void* data, std::size_t size);

// Reads `fd` to its end, or until `limit` bytes are read, appending to
// `into`; false with errno set on a read error.
bool readAll(int fd, std::string& into, std::size_t limit = SIZE_MAX);

// Creates (or truncates) `path` and writes all of `bytes` to it. On failure
// `error` reads "PATH: <reason>".
bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

// Writes `bytes` to a fresh file beside `path` and renames it into place once
// whole: `path` holds its old contents or all of the new, never a part.
bool replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);
