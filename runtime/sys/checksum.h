// SHA-256 checksums (Nettle's), as lower-case hex: what a part of a capture
// carries to prove its frames, its soundtrack and its music.
#pragma once

#include <cstddef>
#include <string>

std::string sha256Hex(const void* data, std::size_t size);
// The checksum of a whole file; false with "PATH: <reason>".
bool fileSha256Hex(const std::string& path, std::string& hex, std::string& error);
