// The memory this process may still take: what the kernel counts as available
// (MemAvailable), or less where the process's cgroup has a limit.
#pragma once

#include <cstdint>
#include <string>

// Bytes available to this process now; 0 when nothing can be read (no /proc).
std::uint64_t availableMemoryBytes();

// The pieces of availableMemoryBytes(), for tests: the MemAvailable line of a
// /proc/meminfo text (0 when absent), and what a cgroup's limit text
// ("max" or bytes) leaves beside its usage text (UINT64_MAX when unlimited).
std::uint64_t memAvailableFromMeminfo(const std::string& meminfo);
std::uint64_t cgroupRoomBytes(const std::string& limit, const std::string& usage);
