#include "runtime/sys/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where this process's cgroup keeps its memory limit and usage: the memory
// controller's own hierarchy (v1, "N:memory:/path") if there is one, else the
// unified one (v2, "0::/path").
struct CgroupFiles {
    std::string root, dir, limit, usage;
};
CgroupFiles ownCgroup() {
    std::istringstream lines(readText("/proc/self/cgroup"));
    std::string line;
    CgroupFiles files;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        const std::string rest = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (rest.rfind("memory:", 0) == 0) {
            return {"/sys/fs/cgroup/memory", "/sys/fs/cgroup/memory" + rest.substr(7), "memory.limit_in_bytes",
                    "memory.usage_in_bytes"};
        }
        if (line.rfind("0::", 0) == 0) files = {"/sys/fs/cgroup", "/sys/fs/cgroup" + line.substr(3), "memory.max", "memory.current"};
    }
    return files;
}

}  // namespace

std::uint64_t memAvailableFromMeminfo(const std::string& meminfo) {
    const char* at = std::strstr(meminfo.c_str(), "MemAvailable:");
    unsigned long long kib = 0;
    if (at == nullptr || std::sscanf(at, "MemAvailable: %llu kB", &kib) != 1) return 0;
    return static_cast<std::uint64_t>(kib) * 1024;
}

std::uint64_t cgroupRoomBytes(const std::string& limit, const std::string& usage) {
    constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();
    char* end = nullptr;
    const unsigned long long max = std::strtoull(limit.c_str(), &end, 10);
    if (end == limit.c_str()) return kUnlimited;  // "max", or nothing to read
    const unsigned long long used = std::strtoull(usage.c_str(), nullptr, 10);
    return max > used ? static_cast<std::uint64_t>(max - used) : 0;
}

std::uint64_t availableMemoryBytes() {
    std::uint64_t room = memAvailableFromMeminfo(readText("/proc/meminfo"));
    // A container's limit may be far below what the machine has free. Walk
    // up the cgroup tree: any level's limit binds.
    const CgroupFiles cgroup = ownCgroup();
    for (std::string dir = cgroup.dir; dir.size() > cgroup.root.size(); dir = dir.substr(0, dir.rfind('/'))) {
        const std::string limit = readText(dir + "/" + cgroup.limit);
        if (limit.empty()) continue;
        const std::uint64_t left = cgroupRoomBytes(limit, readText(dir + "/" + cgroup.usage));
        if (room == 0 || left < room) room = left;
    }
    return room;
}
