/*
 * Reads the /proc/self/exe link and cuts it after its last slash: /opt/a/run gives /opt/a/.
 */
#include "runtime/sys/executable.h"

#include <unistd.h>

#include <climits>

std::string executableDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the length must come from n.
    std::string full(path, static_cast<std::size_t>(n));
    const std::size_t slash = full.rfind('/');
    if (slash == std::string::npos) return std::string();
    return full.substr(0, slash + 1);
}
