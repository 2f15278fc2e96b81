/*
 * Computes SHA-256 digests with Nettle and spells them as hex text. A block in memory is hashed in
 * one update, a file in chunks read until end of file; hexOf turns both digests into text.
 */
#include "runtime/sys/checksum.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string hexOf(const unsigned char* digest, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // High four bits first, so each byte gives two digits: 0x0a becomes "0a".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

}  // namespace

std::string sha256Hex(const void* data, std::size_t size) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, size, static_cast<const std::uint8_t*>(data));
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return hexOf(digest, sizeof digest);
}

bool fileSha256Hex(const std::string& path, std::string& hex, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    sha256_ctx ctx;
    sha256_init(&ctx);
    // One 64 KiB buffer per thread keeps it off the stack and lets threads hash files side by
    // side.
    static thread_local unsigned char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The reason is taken before close, which may change errno.
            error = path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        sha256_update(&ctx, static_cast<std::size_t>(n), buffer);
    }
    close(fd);
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    hex = hexOf(digest, sizeof digest);
    return true;
}
